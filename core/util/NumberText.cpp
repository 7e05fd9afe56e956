#include "core/util/NumberText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/util/CoreError.h"

namespace vexmoor::core {

namespace {

constexpr int kRealDigits = 15;

std::string_view separatorOrPoint(std::string_view separator) {
    return separator.empty() ? std::string_view(".") : separator;
}

[[noreturn]] void rejectInteger(std::string_view text) {
    // Concatenated, never formatted: the text may hold '%' and must show as typed.
    throw CoreError("'" + std::string(text) + "' is not a valid integer value");
}

[[noreturn]] void rejectReal(std::string_view text) {
    throw CoreError("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void invalidOperation() {
    throw CoreError("Invalid floating point operation");
}

[[noreturn]] void overflow() {
    throw CoreError("Floating point overflow");
}

int digitValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isAt(std::string_view text, std::size_t pos, char c) {
    return pos < text.size() && text[pos] == c;
}

std::size_t skipSpaces(std::string_view text, std::size_t pos) {
    while (isAt(text, pos, ' '))
        ++pos;
    return pos;
}

// The x87 extended format has an explicit integer bit, so some bit patterns are not
// values the FPU produces: pseudo-denormals (exponent 0, integer bit set) stand for the
// normal number with exponent 1, and unnormals, pseudo-infinities and pseudo-NaNs
// (exponent non-zero, integer bit clear) are invalid operands. Arithmetic never makes
// them, but the text form is total: the first is rewritten to its normal twin, the
// others read as NaN. Other long double formats have no such patterns.
long double canonical(long double value) {
    if constexpr (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && sizeof(long double) >= 10) {
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &value, sizeof bytes);
        std::uint64_t mantissa = 0;
        std::uint16_t signExponent = 0;
        std::memcpy(&mantissa, bytes, 8);
        std::memcpy(&signExponent, bytes + 8, 2);
        const bool integerBit = (mantissa >> 63) != 0;
        const int exponent = signExponent & 0x7fff;
        if (exponent != 0 && !integerBit) return NAN;
        if (exponent == 0 && integerBit) {
            signExponent = static_cast<std::uint16_t>(signExponent | 1);
            std::memcpy(bytes + 8, &signExponent, 2);
            std::memcpy(&value, bytes, sizeof bytes);
        }
    }
    return value;
}

// Writes value as "d.ddd...e[+-]x" with the given number of digits after the point.
std::string scientific(long double value, int fractionDigits) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*Le", fractionDigits, value);
    if (length < int(sizeof buffer)) return std::string(buffer, std::size_t(length));
    std::string text(std::size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*Le", fractionDigits, value);
    text.pop_back();
    return text;
}

// Decimal places of the exact expansion of a finite non-zero value: one for every binary
// place below the point down to its lowest set bit.
int exactDecimalPlaces(long double value) {
    int exponent = 0;
    long double significand = std::ldexp(std::frexp(value, &exponent), LDBL_MANT_DIG);
    exponent -= LDBL_MANT_DIG;  // value = significand * 2^exponent, significand whole
    while (std::fmod(significand, 2.0L) == 0) {
        significand /= 2;
        ++exponent;
    }
    return exponent < 0 ? -exponent : 0;
}

// The first 16 significant decimal digits of a positive finite value, cut (not rounded),
// and the decimal exponent of the first one: value = d0.d1d2... * 10^exponent.
void leadingDigits(long double value, char (&digits)[16], int& exponent) {
    // printf rounds to nearest. With 40 digits the first 16 differ from the cut ones only
    // when a carry ran through digits 17 to 40, which leaves them all '0'; then the value
    // is written again with all the digits of its exact expansion, which rounds nothing.
    constexpr int kProbeDigits = 40;
    std::string text = scientific(value, kProbeDigits - 1);
    const std::size_t e = text.find('e');
    if (text.find_first_not_of('0', 17) == e) {
        const int firstDigit = std::atoi(text.c_str() + e + 1);
        text = scientific(value, std::max(15, firstDigit + exactDecimalPlaces(value)));
    }
    // text is "d.ddddddddddddddd...e[+-]x"
    digits[0] = text[0];
    std::memcpy(digits + 1, text.data() + 2, 15);
    exponent = std::atoi(text.c_str() + text.find('e') + 1);
}

// The fewest significant digits of a positive finite value that read back as that double,
// and the decimal exponent of the first one: value = d0.d1d2... x 10^exponent.
std::string shortestDigits(double value, int& exponent) {
    std::string digits;
    for (int fractionDigits = 0;; ++fractionDigits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", fractionDigits, value);
        // "d.ddde+x" with the locale's decimal separator, which is no digit and no 'e'.
        const char* const e = std::strchr(text, 'e');
        digits.clear();
        for (const char* c = text; c < e; ++c)
            if (*c >= '0' && *c <= '9') digits += *c;
        exponent = std::atoi(e + 1);
        // Digits and a decimal exponent only, without a point: the locale plays no part.
        const std::string probe = digits + 'e' + std::to_string(exponent - fractionDigits);
        if (fractionDigits >= 16 || std::strtod(probe.c_str(), nullptr) == value) return digits;
    }
}

}  // namespace

std::string IntToStr(std::int64_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string timeText(std::int32_t seconds) {
    // Fields as "%3d:%02d:%02d" would show them with spaces in place of the zero padding.
    const auto field = [](std::int32_t value, std::size_t width) {
        std::string text = IntToStr(value);
        if (text.size() < width) text.insert(0, width - text.size(), ' ');
        return text;
    };
    const std::int32_t minutes = seconds / 60;
    return field(minutes / 60, 3) + ':' + field(minutes % 60, 2) + ':' + field(seconds % 60, 2);
}

std::string FloatToStr(long double value, std::string_view decimalSeparator) {
    const std::string_view separator = separatorOrPoint(decimalSeparator);
    value = canonical(value);
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";

    char digits[16];
    int exponent = 0;
    leadingDigits(std::fabs(value), digits, exponent);

    // Round to 15 digits, a 16th digit of 5 or more rounding up.
    int count = kRealDigits;
    if (digits[kRealDigits] >= '5') {
        int i = kRealDigits - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    std::string text;
    if (std::signbit(value)) text += '-';
    if (exponent >= kRealDigits || exponent < -5) {
        text += digits[0];
        if (count > 1) {
            text += separator;
            text.append(digits + 1, std::size_t(count - 1));
        }
        text += 'E';
        text += IntToStr(exponent);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i)
            text += i < count ? digits[i] : '0';
        if (count > whole) {
            text += separator;
            text.append(digits + whole, std::size_t(count - whole));
        }
    } else {
        text += '0';
        text += separator;
        text.append(std::size_t(-exponent - 1), '0');
        text.append(digits, std::size_t(count));
    }
    return text;
}

std::int32_t StrToInt(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t pos = skipSpaces(text, 0);

    int base = 10;
    bool negative = false;
    if (isAt(text, pos, '+') || isAt(text, pos, '-')) {
        negative = text[pos] == '-';
        ++pos;
    } else if (isAt(text, pos, '$') || isAt(text, pos, 'x') || isAt(text, pos, 'X')) {
        base = 16;
        ++pos;
    } else if (isAt(text, pos, '0') && (isAt(text, pos + 1, 'x') || isAt(text, pos + 1, 'X'))) {
        base = 16;
        pos += 2;
    }

    // Decimal: at most 2147483648 (the magnitude of the lowest value); hexadecimal: 32 bits.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    std::uint64_t value = 0;
    const std::size_t first = pos;
    for (; pos < size; ++pos) {
        const int digit = base == 16 ? hexDigitValue(text[pos]) : digitValue(text[pos]);
        if (digit < 0) break;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > limit) rejectInteger(text);
    }
    if (pos == first || pos != size) rejectInteger(text);

    if (base == 16) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                    : static_cast<std::int32_t>(value);
}

long double StrToFloat(std::string_view text, std::string_view decimalSeparator) {
    // Significant digits kept in full; a halfway point between two extended values has
    // at most about 11,520 of them, so cutting later digits to one sticky non-zero digit
    // never changes the rounding.
    constexpr std::size_t kKeptDigits = 12000;
    const std::string_view separator = separatorOrPoint(decimalSeparator);

    const std::size_t size = text.size();
    std::size_t pos = skipSpaces(text, 0);
    bool negative = false;
    if (isAt(text, pos, '+') || isAt(text, pos, '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    // The value is significand * 10^scale with the significand's leading zeros dropped.
    std::string significand;
    bool sticky = false;
    std::int64_t scale = 0;
    const auto readDigits = [&](bool fraction) {
        for (int digit; pos < size && (digit = digitValue(text[pos])) >= 0; ++pos) {
            if (fraction) --scale;
            if (digit == 0 && significand.empty()) continue;
            if (significand.size() < kKeptDigits) {
                significand += static_cast<char>('0' + digit);
            } else {
                ++scale;
                sticky = sticky || digit != 0;
            }
        }
    };

    const std::size_t mantissaStart = pos;
    readDigits(false);
    if (text.substr(pos).starts_with(separator)) {
        pos += separator.size();
        readDigits(true);
    }
    if (pos == mantissaStart) rejectReal(text);

    if (isAt(text, pos, 'E') || isAt(text, pos, 'e')) {
        ++pos;
        bool negativeExponent = false;
        if (isAt(text, pos, '+') || isAt(text, pos, '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        // Digits are taken while the exponent is below 500; a digit left over is rejected
        // below as trailing text.
        const std::size_t exponentStart = pos;
        int exponent = 0;
        for (int digit; exponent < 500 && pos < size && (digit = digitValue(text[pos])) >= 0;
             ++pos) {
            exponent = exponent * 10 + digit;
        }
        if (pos == exponentStart) rejectReal(text);
        scale += negativeExponent ? -exponent : exponent;
    }
    pos = skipSpaces(text, pos);
    if (pos != size) rejectReal(text);

    const long double zero = negative ? -0.0L : 0.0L;
    while (!significand.empty() && significand.back() == '0') {
        significand.pop_back();
        ++scale;
    }
    if (significand.empty()) return zero;
    if (sticky) {
        significand += '1';
        --scale;
    }

    // The value lies in [10^(magnitude-1), 10^magnitude); the extended range ends near
    // 1.19E4932 and its smallest step is about 3.6E-4951.
    const std::int64_t magnitude = scale + static_cast<std::int64_t>(significand.size());
    if (magnitude > 4933) rejectReal(text);
    if (magnitude < -4960) return zero;

    // Digits and a decimal exponent only: no decimal point, so the C locale's settings
    // play no part, and strtold rounds the exact value once, to nearest.
    significand += 'e';
    significand += std::to_string(scale);
    const long double value = std::strtold(significand.c_str(), nullptr);
    if (std::isinf(value)) rejectReal(text);
    return negative ? -value : value;
}

std::int64_t roundHalfEven(long double value) {
    // 2^63 is exact in the extended format; NaN fails both comparisons.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (!(value >= -kLimit && value < kLimit)) invalidOperation();
    long double rounded = std::floor(value);
    const long double fraction = value - rounded;  // exact below 2^63
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(rounded, 2.0L) != 0)) rounded += 1;
    if (rounded >= kLimit) invalidOperation();
    return static_cast<std::int64_t>(rounded);
}

long double checkedMultiply(long double a, long double b) {
    const long double result = a * b;
    if (std::isnan(result)) invalidOperation();
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) overflow();
    return result;
}

long double checkedDivide(long double a, long double b) {
    // A zero divisor is refused like 0/0: the reload control never divides by zero.
    if (b == 0) invalidOperation();
    const long double result = a / b;
    if (std::isnan(result)) invalidOperation();
    if (std::isinf(result) && std::isfinite(a)) overflow();
    return result;
}

std::string realText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return "0";
    int exponent = 0;
    const std::string digits = shortestDigits(std::fabs(value), exponent);
    const int count = int(digits.size());

    // Built by appending: GCC 12 at -O2 sees a possible overlap (-Wrestrict) in
    // `"literal" + std::string&&`, which inserts at the front.
    std::string decimal;
    if (exponent < 0) {
        decimal.append("0.").append(std::size_t(-exponent - 1), '0').append(digits);
    } else if (exponent + 1 >= count) {
        decimal.append(digits).append(std::size_t(exponent + 1 - count), '0');
    } else {
        decimal.append(digits, 0, std::size_t(exponent + 1))
            .append(1, '.')
            .append(digits, std::size_t(exponent + 1));
    }
    const std::string power = std::to_string(std::abs(exponent));
    std::string scientific(1, digits[0]);
    if (count > 1) scientific.append(1, '.').append(digits, 1);
    scientific.append(exponent < 0 ? "e-" : "e+")
        .append(2 - std::min<std::size_t>(power.size(), 2), '0');
    scientific.append(power);
    std::string text = value < 0 ? "-" : "";
    return text.append(scientific.size() < decimal.size() ? scientific : decimal);
}

}  // namespace vexmoor::core
