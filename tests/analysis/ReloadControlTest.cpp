#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "AppError.h"

namespace vexmoor {
namespace {

using testing::Analysed;
using testing::commaRegional;
using testing::pointRegional;

struct Evaluation {
    const char* name;
    std::int32_t playSeconds;
    std::int32_t reloads;
    const char* days;            // Edit6
    const char* sessionsPerDay;  // Edit7, with a comma; a point locale swaps it
    const char* minMinutes;      // Edit8
    bool checked;
    const char* maxReloads;  // Edit10
    LightColor light;
};

void evaluate(Analysed& a, const Evaluation& e, QChar separator) {
    a.stats.playSeconds = e.playSeconds;
    a.stats.reloads = e.reloads;
    a.view.setText(EditField::Edit6, e.days);
    a.view.setText(EditField::Edit7, QString(e.sessionsPerDay).replace(',', separator));
    a.view.setText(EditField::Edit8, e.minMinutes);
    a.view.setChecked(e.checked);  // may evaluate already
    a.analysis.RControl();
}

TEST(ReloadControlTest, AllowanceAndLight) {
    using enum LightColor;
    const Evaluation cases[] = {
        {"4 allowed, 0 reloads", 14400, 0, "30", "1,5", "60", false, "4", Green},
        {"4 allowed, 2 reloads", 14400, 2, "30", "1,5", "60", false, "4", Green},
        {"lower threshold 3 is yellow", 14400, 3, "30", "1,5", "60", false, "4", Yellow},
        {"4 allowed, 4 reloads", 14400, 4, "30", "1,5", "60", false, "4", Yellow},
        {"upper threshold 5 is red", 14400, 5, "30", "1,5", "60", false, "4", Red},
        {"2.5 rounds to 2", 150, 0, "30", "1,5", "1", false, "2", Green},
        {"1.5 rounds to 2", 90, 0, "30", "1,5", "1", false, "2", Green},
        {"3.5 rounds to 4", 210, 0, "30", "1,5", "1", false, "4", Green},
        {"0.5 rounds to 0, shown as 1", 30, 0, "30", "1,5", "1", false, "1", Green},
        {"no playing time: the sessions", 0, 0, "30", "1,5", "30", false, "45", Green},
        {"3725 s, 2 reloads", 3725, 2, "30", "1,5", "30", false, "2", Yellow},
        {"0 minutes taken as 1, capped", 3725, 0, "30", "1,5", "0", false, "45", Green},
        {"-5 minutes taken as 1, capped", 3725, 0, "30", "1,5", "-5", false, "45", Green},
        {"one session allowed", 36000, 2, "1", "1", "30", false, "1", Red},
        {"no days: raised to 1", 36000, 2, "0", "1,5", "30", false, "1", Red},
        {"no reload records", 3725, -1, "30", "1,5", "30", false, "2", Green},
        {"one reload is always fine", 720, 1, "30", "1,5", "30", false, "1", Green},
        {"ticked box wins", 14400, 0, "30", "1,5", "60", true, "4", Red},
        {"negative playing time", -3600, 2, "30", "1,5", "30", false, "-2", Red},
        {"negative playing time, no reload", -3600, 0, "30", "1,5", "30", false, "-2", Green},
        {"hexadecimal days", 0, 0, "$1E", "1,5", "30", false, "45", Green},
        {"lone separator is 0", 0, 0, "30", ",", "30", false, "1", Green},
        {"spaces around a real", 0, 0, "30", " 2 ", "30", false, "60", Green},
        {"beyond 32 bits shown in full", 0, 0, "1000", "1e7", "30", false, "10000000000", Green},
    };
    for (const auto& regional : {commaRegional(), pointRegional()}) {
        for (const Evaluation& e : cases) {
            SCOPED_TRACE(std::string(e.name) + " under '" +
                         char(regional.decimalSeparator.unicode()) + "'");
            Analysed a(regional);
            evaluate(a, e, regional.decimalSeparator);
            EXPECT_EQ(a.text(EditField::Edit10), e.maxReloads);
            EXPECT_EQ(a.view.light(), e.light);
        }
    }
}

TEST(ReloadControlTest, RejectedTextsLeaveTheLightAsItWas) {
    struct Case {
        const char* name;
        EditField field;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"trailing space", EditField::Edit6, "30 ", "'30 ' is not a valid integer value"},
        {"empty", EditField::Edit8, "", "'' is not a valid integer value"},
        {"letters", EditField::Edit6, "abc", "'abc' is not a valid integer value"},
        {"point under a comma", EditField::Edit7, "1.5",
         "'1.5' is not a valid floating point value"},
        {"empty real", EditField::Edit7, "", "'' is not a valid floating point value"},
        {"product overflows", EditField::Edit7, "1e4930", "Floating point overflow"},
        {"allowance beyond 64 bits", EditField::Edit7, "1e30", "Invalid floating point operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed a;
        a.view.setText(EditField::Edit6, "1000");
        a.analysis.RControl();
        a.view.setText(c.field, c.text);
        try {
            a.analysis.RControl();
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(a.text(EditField::Edit10), "1500");
        EXPECT_EQ(a.view.light(), LightColor::Green);
    }
}

TEST(ReloadControlTest, TheCommaTextIsRejectedUnderAPointLocale) {
    Analysed a(pointRegional());
    a.view.setText(EditField::Edit7, "1,5");
    try {
        a.analysis.RControl();
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "'1,5' is not a valid floating point value");
    }
}

}  // namespace
}  // namespace vexmoor
