#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between numbers and the texts that are shown and read, in UTF-8. Rejected
// texts and arithmetic faults throw CoreError with the message the user sees.
//
// The decimal separator is the user's, passed in as its UTF-8 text ("," or "." or, for
// some locales, a character beyond ASCII such as "٫"); an empty one stands for ".".
namespace vexmoor::core {

// "-4000", "0", "2050": an optional "-" and the decimal digits, nothing else.
std::string IntToStr(std::int64_t value);

// Seconds as "%3d:%02d:%02d" with every field padded by spaces, never zeros:
// 3725 gives "  1: 2: 5", -1 gives "  0: 0:-1". Division truncates toward zero.
std::string timeText(std::int32_t seconds);

// The value rounded to 15 significant digits, without trailing zeros or grouping;
// a whole number has no separator ("12"), otherwise the digits are split by
// decimalSeparator ("12,5"). Values from 1E15 up or below 1E-5 use an exponent ("1E20",
// "1,5E-7"); infinities and NaN give "INF", "-INF" and "NAN".
std::string FloatToStr(long double value, std::string_view decimalSeparator);

// A double as the report writes it (Qt's 'g' form with the precision
// QLocale::FloatingPointShortest): the shortest digits that read back as the value, in
// plain decimal ("0.1", "1200000") or with an exponent of at least two digits ("1e+05",
// "1.5e-07"), whichever is shorter, plain decimal when both are as long; "nan", "inf" and
// "-inf". Always with a decimal point, whatever the locale.
std::string realText(double value);

// Leading spaces; then an optional sign and decimal digits in the 32-bit range, or a
// hexadecimal 32-bit pattern after "$", "x", "X", "0x" or "0X"; nothing after.
// Throws "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// Leading and trailing spaces, optional sign, digits, optionally decimalSeparator and
// digits, optionally an exponent; the value must lie within the extended real's range.
// Throws "'<text>' is not a valid floating point value".
long double StrToFloat(std::string_view text, std::string_view decimalSeparator);

// Rounds to the nearest integer, halves to even (2.5 gives 2, 3.5 gives 4).
// Throws "Invalid floating point operation" when the result does not fit in 64 bits.
std::int64_t roundHalfEven(long double value);

// Arithmetic of the reload control: the result, or "Floating point overflow" when it
// leaves the range of the extended real; "Invalid floating point operation" for a NaN
// result or a zero divisor.
long double checkedMultiply(long double a, long double b);
long double checkedDivide(long double a, long double b);

}  // namespace vexmoor::core
