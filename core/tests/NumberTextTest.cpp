#include "core/util/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/util/CoreError.h"

using namespace vexmoor::core;

namespace {

constexpr std::string_view comma = ",";
constexpr std::string_view point = ".";
// The Arabic decimal separator, two bytes in UTF-8.
constexpr std::string_view arabic = "\xd9\xab";

// The message of the CoreError that call throws, or nothing when it returns.
template <typename Call>
std::optional<std::string> errorOf(Call call) {
    try {
        call();
    } catch (const CoreError& e) {
        return e.message();
    }
    return std::nullopt;
}

}  // namespace

TEST(IntToStr, WritesSignAndDigitsOnly) {
    EXPECT_EQ(IntToStr(-4000), "-4000");
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(2050), "2050");
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(TimeText, PadsEveryFieldWithSpaces) {
    const struct {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {0, "  0: 0: 0"},
        {3725, "  1: 2: 5"},
        {3599, "  0:59:59"},
        {2147483, "596:31:23"},
        {-1, "  0: 0:-1"},
        {-3725, " -1:-2:-5"},
        {360000, "100: 0: 0"},
        {std::numeric_limits<std::int32_t>::max(), "596523:14: 7"},
        {std::numeric_limits<std::int32_t>::min(), "-596523:-14:-8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeText(c.seconds), c.text) << c.seconds;
}

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
    const struct {
        std::string text;
        std::optional<std::int32_t> value;  // nothing: rejected
    } cases[] = {
        {"30", 30},
        {"  -4000", -4000},
        {"+7", 7},
        {"-0", 0},
        {"0000000000002147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$1E", 30},
        {"x1E", 30},
        {"X1e", 30},
        {"0x1E", 30},
        {"0X1e", 30},
        {" $ff", 255},
        {"$FFFFFFFF", -1},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$000000000001", 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"$100000000", std::nullopt},
        {"-$1", std::nullopt},
        {"+0x1", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G", std::nullopt},
        {"30 ", std::nullopt},
        {"3 0", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"\t5", std::nullopt},
        {"\xef\xbc\x95", std::nullopt},  // full-width digit five
    };
    for (const auto& c : cases) {
        std::int32_t value = 0;
        const auto error = errorOf([&] { value = StrToInt(c.text); });
        if (c.value) {
            EXPECT_EQ(error, std::nullopt) << c.text;
            EXPECT_EQ(value, *c.value) << c.text;
        } else {
            EXPECT_EQ(error, "'" + c.text + "' is not a valid integer value") << c.text;
        }
    }
}

TEST(StrToInt, ShowsTheTextLiterally) {
    EXPECT_EQ(errorOf([] { StrToInt("30 "); }), "'30 ' is not a valid integer value");
    EXPECT_EQ(errorOf([] { StrToInt(""); }), "'' is not a valid integer value");
    EXPECT_EQ(errorOf([] { StrToInt("%1 %s %%"); }), "'%1 %s %%' is not a valid integer value");
}

TEST(StrToFloat, AcceptsTheRealForms) {
    const long double none = std::numeric_limits<long double>::quiet_NaN();  // rejected
    const struct {
        std::string text;
        std::string_view separator;
        long double value;
    } cases[] = {
        {" 2 ", comma, 2.0L},
        {"1,5", comma, 1.5L},
        {"1.5", point, 1.5L},
        {"1.5", comma, none},
        {"1,5", point, none},
        {",", comma, 0.0L},
        {"-,", comma, -0.0L},
        {",5", comma, 0.5L},
        {"5,", comma, 5.0L},
        {"+1,85", comma, 1.85L},
        {"-6,2", comma, -6.2L},
        {"0,1", comma, 0.1L},
        {"1e3", point, 1000.0L},
        {"1E+3", point, 1000.0L},
        {"2,5e-3 ", comma, 0.0025L},
        {"1e0000000000005", point, 1e5L},
        {"1e500", point, 1e500L},
        {"1e4931", point, 1e4931L},
        {"1,18e4932", comma, 1.18e4932L},
        {"1e4933", point, none},
        {"1,19e4932", comma, none},
        {"1e4999", point, none},  // exponent read in full, then out of range
        {"1e5000", point, none},  // the exponent stops at 500, a digit is left
        {"0e5000", point, none},
        {"0e4999", point, 0.0L},
        {"1e-4999", point, 0.0L},  // underflow reads as zero
        {"1e-4950", point, 1e-4950L},
        {"0,000000000000000000000000000001e30", comma, 1.0L},
        {"123456789012345678901234567890", point, 123456789012345678901234567890.0L},
        {"1 000", comma, none},
        {"1.000,5", comma, none},
        {"1e", point, none},
        {"1e+", point, none},
        {"e5", point, none},
        {",e5", comma, 0.0L},
        {"1e5 x", point, none},
        {"1 e5", point, none},
        {"+", point, none},
        {"--1", point, none},
        {"", comma, none},
        {"   ", comma, none},
        {"abc", comma, none},
        {"inf", point, none},
        {"nan", point, none},
        {"0x10", point, none},
        {"1\xd9\xab"
         "5",
         arabic, 1.5L},
        {"\xd9\xab"
         "5",
         arabic, 0.5L},
        {"1,5", arabic, none},
        {"1\xd9"
         "5",
         arabic, none},     // half of the separator
        {"1.5", "", 1.5L},  // no separator given: the point
    };
    for (const auto& c : cases) {
        const std::string where = c.text + " with " + std::string(c.separator);
        long double value = 0;
        const auto error = errorOf([&] { value = StrToFloat(c.text, c.separator); });
        if (std::isnan(c.value)) {
            EXPECT_EQ(error, "'" + c.text + "' is not a valid floating point value") << where;
        } else {
            EXPECT_EQ(error, std::nullopt) << where;
            EXPECT_EQ(value, c.value) << where;
            EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << where;
        }
    }
}

TEST(StrToFloat, RoundsLongTextsOnceToNearest) {
    // 1 + 2^-64 lies halfway between 1 and the next extended value and goes to the even
    // one; any later non-zero digit, even past the 12,000th, tips it upwards.
    const std::string half = "1.0000000000000000000542101086242752217003726400434970855712890625";
    const std::string zeros(13000, '0');
    EXPECT_EQ(StrToFloat(half, point), 1.0L);
    EXPECT_EQ(StrToFloat(half + zeros, point), 1.0L);
    EXPECT_EQ(StrToFloat(half + zeros + "1", point), 1.0L + LDBL_EPSILON);
    EXPECT_EQ(StrToFloat("0." + std::string(4000, '0') + "1", point), 1e-4001L);
    EXPECT_TRUE(errorOf([&] { StrToFloat("1" + zeros + "e-500", point); }));
}

TEST(StrToFloat, ShowsTheTextLiterally) {
    EXPECT_EQ(errorOf([] { StrToFloat("1.5", comma); }),
              "'1.5' is not a valid floating point value");
    EXPECT_EQ(errorOf([] { StrToFloat("", comma); }), "'' is not a valid floating point value");
    EXPECT_EQ(errorOf([] { StrToFloat("%1%2", point); }),
              "'%1%2' is not a valid floating point value");
}

TEST(FloatToStr, WritesFifteenSignificantDigits) {
    const struct {
        long double value;
        std::string_view separator;
        const char* text;
    } cases[] = {
        {0.0L, comma, "0"},
        {-0.0L, comma, "0"},
        {12.0L, comma, "12"},
        {12.5L, comma, "12,5"},
        {12.5L, point, "12.5"},
        {12.5L, arabic,
         "12\xd9\xab"
         "5"},
        {1.5e-7L, arabic,
         "1\xd9\xab"
         "5E-7"},
        {-12.5L, comma, "-12,5"},
        {0.2L, comma, "0,2"},
        {6.2L, comma, "6,2"},
        {1.85L, comma, "1,85"},
        {103.4L, comma, "103,4"},
        {1.0L / 3, comma, "0,333333333333333"},
        {-2.0L / 3, comma, "-0,666666666666667"},
        {123456789012344.5L, comma, "123456789012345"},  // exact tie: rounds up, not to even
        {-123456789012344.5L, comma, "-123456789012345"},
        {123456789012344.49L, comma, "123456789012344"},
        {0.1L + 0.2L, comma, "0,3"},
        {100000000000000.0L, comma, "100000000000000"},
        {999999999999999.0L, comma, "999999999999999"},
        {999999999999999.5L, comma, "1E15"},
        {1e15L, comma, "1E15"},
        {1.5e15L, point, "1.5E15"},
        {-2.5e20L, comma, "-2,5E20"},
        {0.00001L, comma, "0,00001"},
        {0.0000123L, comma, "0,0000123"},
        {0.0000099L, comma, "9,9E-6"},
        {1.5e-7L, comma, "1,5E-7"},
        {LDBL_MAX, comma, "1,18973149535723E4932"},
        {LDBL_TRUE_MIN, comma, "3,64519953188247E-4951"},
        {std::numeric_limits<long double>::infinity(), comma, "INF"},
        {-std::numeric_limits<long double>::infinity(), comma, "-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), comma, "NAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(c.value, c.separator), c.text) << c.text;
    }
}

TEST(FloatToStr, ReadsBackToTheSameText) {
    for (long double value : {1.85L, 2.0L / 3, 1e-4950L, LDBL_MAX, LDBL_TRUE_MIN, 6.02e23L}) {
        const std::string text = FloatToStr(value, comma);
        EXPECT_EQ(FloatToStr(StrToFloat(text, comma), comma), text);
    }
}

TEST(RoundHalfEven, SendsHalvesToTheEvenNeighbour) {
    const struct {
        long double value;
        std::int64_t rounded;
    } cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {-3.5L, -4},
        {2.0000001L, 2},
        {2.4999999L, 2},
        {2.5000001L, 3},
        {-0.4L, 0},
        {45.0L, 45},
        {-9223372036854775808.0L, std::numeric_limits<std::int64_t>::min()},
        {9223372036854775807.0L, std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.rounded;
}

TEST(RoundHalfEven, RefusesWhatDoesNotFitIn64Bits) {
    const std::string invalid = "Invalid floating point operation";
    for (long double value :
         {9223372036854775808.0L, 9223372036854775807.5L, -9223372036854775809.0L, 1e30L,
          std::numeric_limits<long double>::infinity(),
          std::numeric_limits<long double>::quiet_NaN()}) {
        EXPECT_EQ(errorOf([&] { roundHalfEven(value); }), invalid) << static_cast<double>(value);
    }
}

TEST(CheckedArithmetic, ReportsOverflowAndInvalidOperations) {
    EXPECT_EQ(checkedMultiply(30, 1.5L), 45.0L);
    EXPECT_EQ(checkedDivide(3725, 1800), 3725.0L / 1800);
    EXPECT_EQ(checkedDivide(1e-4940L, 1e30L), 0.0L);  // underflow is no error
    const std::string overflow = "Floating point overflow";
    const std::string invalid = "Invalid floating point operation";
    EXPECT_EQ(errorOf([] { checkedMultiply(2147483647, 1e4931L); }), overflow);
    EXPECT_EQ(errorOf([] { checkedMultiply(-1e4000L, 1e4000L); }), overflow);
    EXPECT_EQ(errorOf([] { checkedDivide(1e4931L, 1e-100L); }), overflow);
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(errorOf([&] { checkedMultiply(0, inf); }), invalid);
    EXPECT_EQ(errorOf([] { checkedDivide(0, 0); }), invalid);
    EXPECT_EQ(errorOf([] { checkedDivide(1, 0); }), invalid);
}
