#include "core/judge/ReloadControl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/util/CoreError.h"

namespace vexmoor::core {
namespace {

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

TEST(ReloadControlTest, AllowanceAndLight) {
    struct Case {
        const char* name;
        std::int32_t playSeconds;
        std::int32_t reloads;
        const char* days;
        const char* sessionsPerDay;  // with a comma; a point separator swaps it
        const char* minMinutes;
        bool edited;
        std::int64_t allowance;
        Light light;
    };
    using enum Light;
    const Case cases[] = {
        {"4 allowed, 0 reloads", 14400, 0, "30", "1,5", "60", false, 4, Green},
        {"4 allowed, 2 reloads", 14400, 2, "30", "1,5", "60", false, 4, Green},
        {"lower threshold 3 is yellow", 14400, 3, "30", "1,5", "60", false, 4, Yellow},
        {"4 allowed, 4 reloads", 14400, 4, "30", "1,5", "60", false, 4, Yellow},
        {"upper threshold 5 is red", 14400, 5, "30", "1,5", "60", false, 4, Red},
        {"2.5 rounds to 2", 150, 0, "30", "1,5", "1", false, 2, Green},
        {"1.5 rounds to 2", 90, 0, "30", "1,5", "1", false, 2, Green},
        {"3.5 rounds to 4", 210, 0, "30", "1,5", "1", false, 4, Green},
        {"0.5 rounds to 0, shown as 1", 30, 0, "30", "1,5", "1", false, 1, Green},
        {"no playing time: the sessions", 0, 0, "30", "1,5", "30", false, 45, Green},
        {"3725 s, 2 reloads", 3725, 2, "30", "1,5", "30", false, 2, Yellow},
        {"0 minutes taken as 1, capped", 3725, 0, "30", "1,5", "0", false, 45, Green},
        {"-5 minutes taken as 1, capped", 3725, 0, "30", "1,5", "-5", false, 45, Green},
        {"one session allowed", 36000, 2, "1", "1", "30", false, 1, Red},
        {"no days: raised to 1", 36000, 2, "0", "1,5", "30", false, 1, Red},
        {"no reload records", 3725, -1, "30", "1,5", "30", false, 2, Green},
        {"one reload is always fine", 720, 1, "30", "1,5", "30", false, 1, Green},
        {"edited wins", 14400, 0, "30", "1,5", "60", true, 4, Red},
        {"negative playing time", -3600, 2, "30", "1,5", "30", false, -2, Red},
        {"negative playing time, no reload", -3600, 0, "30", "1,5", "30", false, -2, Green},
        {"hexadecimal days", 0, 0, "$1E", "1,5", "30", false, 45, Green},
        {"lone separator is 0", 0, 0, "30", ",", "30", false, 1, Green},
        {"spaces around a real", 0, 0, "30", " 2 ", "30", false, 60, Green},
        {"beyond 32 bits", 0, 0, "1000", "1e7", "30", false, 10000000000, Green},
    };
    for (const std::string separator : {",", "."}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under '" + separator + "'");
            std::string sessions = c.sessionsPerDay;
            if (const auto comma = sessions.find(','); comma != std::string::npos)
                sessions.replace(comma, 1, separator);
            const ReloadParameters parameters =
                parseReloadParameters(c.days, sessions, c.minMinutes, separator);
            const ReloadVerdict verdict =
                judgeReloads(parameters, c.playSeconds, c.reloads, c.edited);
            EXPECT_EQ(verdict.allowance, c.allowance);
            EXPECT_EQ(verdict.light, c.light);
        }
    }
}

TEST(ReloadControlTest, TheFirstRejectedTextInOrderGivesTheMessage) {
    struct Case {
        const char* name;
        const char* days;
        const char* sessions;
        const char* minutes;
        const char* message;
    };
    const Case cases[] = {
        {"trailing space", "30 ", "1,5", "30", "'30 ' is not a valid integer value"},
        {"empty minutes", "30", "1,5", "", "'' is not a valid integer value"},
        {"point under a comma", "30", "1.5", "30", "'1.5' is not a valid floating point value"},
        {"empty real", "30", "", "30", "'' is not a valid floating point value"},
        {"days before sessions", "abc", "xyz", "q", "'abc' is not a valid integer value"},
        {"sessions before minutes", "30", "xyz", "q", "'xyz' is not a valid floating point value"},
        {"conversions before arithmetic", "30", "1e4932", "q", "'q' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { parseReloadParameters(c.days, c.sessions, c.minutes, ","); }),
                  c.message);
    }
}

TEST(ReloadControlTest, ArithmeticFaultsWhereTheComputationReachesThem) {
    struct Case {
        const char* name;
        const char* days;
        const char* sessions;
        std::int32_t playSeconds;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"product overflows", "1000", "1e4930", 3600, "Floating point overflow"},
        {"allowance beyond 64 bits without playing time", "1000", "1e30", 0,
         "Invalid floating point operation"},
        {"the same capped by the playing time", "1000", "1e30", 3600, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReloadParameters parameters = parseReloadParameters(c.days, c.sessions, "30", ".");
        EXPECT_EQ(errorOf([&] { judgeReloads(parameters, c.playSeconds, 0, false); }), c.message);
    }
}

// Every face starts with these texts; with the user's separator they read back as the
// defaults.
TEST(ReloadControlTest, TheDefaultParametersAsTexts) {
    for (const std::string separator : {",", ".", "\u066B"}) {
        SCOPED_TRACE(separator);
        const ParameterTexts texts = defaultParameterTexts(separator);
        EXPECT_EQ(texts.days, "30");
        EXPECT_EQ(texts.sessionsPerDay, "1" + separator + "5");
        EXPECT_EQ(texts.minSessionMinutes, "30");
        const ReloadParameters read = parseReloadParameters(texts.days, texts.sessionsPerDay,
                                                            texts.minSessionMinutes, separator);
        EXPECT_EQ(read.days, ReloadParameters{}.days);
        EXPECT_EQ(read.sessionsPerDay, ReloadParameters{}.sessionsPerDay);
        EXPECT_EQ(read.minSessionMinutes, ReloadParameters{}.minSessionMinutes);
    }
}

TEST(ReloadControlTest, TheLightInWords) {
    EXPECT_EQ(lightName(Light::Green), "green");
    EXPECT_EQ(lightName(Light::None), "none");
    EXPECT_EQ(lightMeaning(Light::Yellow, false), "Close to the allowance");
    EXPECT_EQ(lightMeaning(Light::Red, false), "Over the allowance");
    EXPECT_EQ(lightMeaning(Light::Red, true), "Edited with C3MT");
    EXPECT_EQ(lightMeaning(Light::None, false), "");
}

}  // namespace
}  // namespace vexmoor::core
