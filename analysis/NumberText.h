#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

// Conversions between numbers and the texts the window shows and reads. Rejected texts
// and arithmetic faults throw AppError with the message the user sees.
namespace vexmoor {

// "-4000", "0", "2050": an optional "-" and the decimal digits, nothing else.
QString IntToStr(std::int64_t value);

// Seconds as "%3d:%02d:%02d" with every field padded by spaces, never zeros:
// 3725 gives "  1: 2: 5", -1 gives "  0: 0:-1". Division truncates toward zero.
QString timeText(std::int32_t seconds);

// The value rounded to 15 significant digits, without trailing zeros or grouping;
// a whole number has no separator ("12"), otherwise the digits are split by
// decimalSeparator ("12,5"). Values from 1E15 up or below 1E-5 use an exponent ("1E20",
// "1,5E-7"); infinities and NaN give "INF", "-INF" and "NAN".
QString FloatToStr(long double value, QChar decimalSeparator);

// Leading spaces; then an optional sign and decimal digits in the 32-bit range, or a
// hexadecimal 32-bit pattern after "$", "x", "X", "0x" or "0X"; nothing after.
// Throws "'<text>' is not a valid integer value".
std::int32_t StrToInt(const QString& text);

// Leading and trailing spaces, optional sign, digits, optionally decimalSeparator and
// digits, optionally an exponent; the value must lie within the extended real's range.
// Throws "'<text>' is not a valid floating point value".
long double StrToFloat(const QString& text, QChar decimalSeparator);

// Rounds to the nearest integer, halves to even (2.5 gives 2, 3.5 gives 4).
// Throws "Invalid floating point operation" when the result does not fit in 64 bits.
std::int64_t roundHalfEven(long double value);

// Arithmetic of the reload control: the result, or "Floating point overflow" when it
// leaves the range of the extended real; "Invalid floating point operation" for a NaN
// result or a zero divisor.
long double checkedMultiply(long double a, long double b);
long double checkedDivide(long double a, long double b);

}  // namespace vexmoor
