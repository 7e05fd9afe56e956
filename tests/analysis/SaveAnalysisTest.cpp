#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "AppError.h"
#include "SaveBuilder.h"

namespace vexmoor {
namespace {

using testing::Analysed;
using testing::SaveBuilder;

struct Shown {
    const char* turn;     // Edit1
    const char* year;     // Edit5
    const char* play;     // Edit2
    const char* reloads;  // Edit3
    const char* session;  // Edit4
    const char* percent;  // Edit9
};

void expectShown(const Analysed& a, const Shown& s) {
    EXPECT_EQ(a.text(EditField::Edit1), s.turn);
    EXPECT_EQ(a.text(EditField::Edit5), s.year);
    EXPECT_EQ(a.text(EditField::Edit2), s.play);
    EXPECT_EQ(a.text(EditField::Edit3), s.reloads);
    EXPECT_EQ(a.text(EditField::Edit4), s.session);
    EXPECT_EQ(a.text(EditField::Edit9), s.percent);
}

TEST(SaveAnalysisTest, ResultFieldsOfSaves) {
    struct Case {
        const char* name;
        QByteArray save;
        Shown shown;
    };
    const auto game = [](std::int32_t turn, std::int32_t ms, std::int32_t header = 848) {
        return SaveBuilder().pad(37).game(turn, ms, false, header);
    };
    const Case cases[] = {
        {"turn 100 with three sessions",
         game(100, 3725000).pad(5).rpls("TTTE").bytes(),
         {"100", "-550", "  1: 2: 5", "2", "  0:31: 2", "2"}},
        {"header 300",
         game(100, 3725000, 300).rpls("TTTE").bytes(),
         {"100", "-550", "  1: 2: 5", "2", "  0:31: 2", "2"}},
        {"header 798",
         game(100, 3725000, 798).rpls("TTTE").bytes(),
         {"100", "-550", "  1: 2: 5", "2", "  0:31: 2", "2"}},
        {"header 301 is no GAME record",
         game(100, 3725000, 301).rpls("TTTTE").bytes(),
         {"", "", "", "3", "  0: 0: 0", "0"}},
        {"GAME tag at position 0",
         SaveBuilder().game(100, 3725000).rpls("TTTTE").bytes(),
         {"", "", "", "3", "  0: 0: 0", "0"}},
        {"no RPLS section",
         game(100, 3725000).bytes(),
         {"100", "-550", "  1: 2: 5", "-1", "  1: 2: 5", "-1"}},
        {"first record E",
         game(100, 3725000).rpls("ETT").bytes(),
         {"100", "-550", "  1: 2: 5", "-1", "  1: 2: 5", "-1"}},
        {"no E: counted to the end",
         game(100, 3725000).rpls("TxTT").bytes(),
         {"100", "-550", "  1: 2: 5", "2", "  0:31: 2", "2"}},
        {"turn 541",
         game(541, 0).rpls("TTE").bytes(),
         {"541", "-4000", "  0: 0: 0", "1", "  0: 0: 0", "0"}},
        {"turn -5",
         game(-5, 0).rpls("TTE").bytes(),
         {"-5", "-4000", "  0: 0: 0", "1", "  0: 0: 0", "0"}},
        {"turn 540",
         game(540, 7200000).rpls("TTE").bytes(),
         {"540", "2050", "  2: 0: 0", "1", "  2: 0: 0", "0,2"}},
        {"62.5 rounds to even",
         game(16, 0).rpls("TTE").bytes(),
         {"16", "-3200", "  0: 0: 0", "1", "  0: 0: 0", "6,2"}},
        {"turn 80, two records",
         game(80, 0).rpls("TTE").bytes(),
         {"80", "-1000", "  0: 0: 0", "1", "  0: 0: 0", "1,2"}},
        {"37.5 rounds to even",
         game(80, 0).rpls("TTTTE").bytes(),
         {"80", "-1000", "  0: 0: 0", "3", "  0: 0: 0", "3,8"}},
        {"negative playing time",
         game(100, -1500).rpls("TE").bytes(),
         {"100", "-550", "  0: 0:-1", "0", "  0: 0:-1", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed a;
        a.load(c.save);
        expectShown(a, c.shown);
        EXPECT_FALSE(a.view.isChecked());
    }
}

TEST(SaveAnalysisTest, YearOfTurnAtEverySegmentBound) {
    const std::pair<std::int32_t, std::int32_t> years[] = {
        {0, -4000},  {25, -2750}, {26, -2710}, {50, -1750}, {51, -1725}, {90, -750},
        {91, -730},  {127, -10},  {128, 10},   {140, 250},  {141, 260},  {240, 1250},
        {241, 1255}, {340, 1750}, {341, 1752}, {440, 1950}, {441, 1951}, {540, 2050}};
    for (const auto& [turn, year] : years)
        EXPECT_EQ(yearOfTurn(turn), year) << "turn " << turn;
}

TEST(SaveAnalysisTest, ASaveWithoutGameRecordClearsThePreviousTurn) {
    Analysed a;
    a.load(SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE").bytes());
    a.load(SaveBuilder().pad(8).rpls("TTTTE").bytes());
    expectShown(a, {"", "", "", "3", "  0: 0: 0", "0"});
    EXPECT_EQ(a.text(EditField::Edit10), "45");
}

TEST(SaveAnalysisTest, ALongerEarlierImageLeavesNothingBehind) {
    Analysed a;
    a.load(SaveBuilder().pad(700).game(100, 3725000).rpls("TTTE").bytes());
    // The same bytes up to just inside the GAME tag: the rest must not come back.
    a.load(SaveBuilder().pad(700).raw("GA").bytes());
    expectShown(a, {"", "", "", "-1", "  0: 0: 0", "0"});
}

TEST(SaveAnalysisTest, TheEditedMarkTicksTheBoxAndTurnsTheLightRed) {
    Analysed a;
    a.load(SaveBuilder().pad(8).game(100, 3725000, true).rpls("TTTE").bytes());
    EXPECT_TRUE(a.view.isChecked());
    EXPECT_EQ(a.view.evaluations, 2);  // at the tick, and at the end of the analysis
    EXPECT_EQ(a.view.light(), LightColor::Red);
    EXPECT_EQ(a.text(EditField::Edit10), "2");
}

TEST(SaveAnalysisTest, AnErrorAtTheTickEndsTheAnalysisThere) {
    Analysed a;
    a.load(SaveBuilder().pad(8).game(10, 60000).rpls("TTTTTE").bytes());
    a.view.setText(EditField::Edit6, "abc");
    try {
        a.load(SaveBuilder().pad(8).game(100, 3725000, true).rpls("TTTE").bytes());
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "'abc' is not a valid integer value");
    }
    // Written before the tick: turn, time, year and the box; the rest is the previous save's.
    expectShown(a, {"100", "-550", "  1: 2: 5", "4", "  0: 0:15", "40"});
    EXPECT_TRUE(a.view.isChecked());
    EXPECT_EQ(a.stats.reloads, 4);
}

TEST(SaveAnalysisTest, AnErrorInTheFinalEvaluationLeavesOnlyTheLight) {
    Analysed a;
    a.load(SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE").bytes());
    const QString allowance = a.text(EditField::Edit10);
    a.view.setText(EditField::Edit8, "");
    EXPECT_THROW(a.load(SaveBuilder().pad(8).game(200, 7200000).rpls("TE").bytes()), AppError);
    expectShown(a, {"200", "850", "  2: 0: 0", "0", "  2: 0: 0", "0"});
    EXPECT_EQ(a.text(EditField::Edit10), allowance);
    EXPECT_EQ(a.view.light(), LightColor::Yellow);
}

TEST(SaveAnalysisTest, ALoadWithTheBoxTickedEvaluatesAtTheClear) {
    Analysed a;
    a.view.setChecked(true);
    a.view.evaluations = 0;
    a.load(SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE").bytes());
    EXPECT_EQ(a.view.evaluations, 2);
    EXPECT_EQ(a.view.light(), LightColor::Yellow);

    a.view.setChecked(true);
    a.view.evaluations = 0;
    a.load(SaveBuilder().pad(8).game(100, 3725000, true).rpls("TTTE").bytes());
    EXPECT_EQ(a.view.evaluations, 3);

    // A parameter that is not a number stops the load at the clear: the image stays.
    a.view.setChecked(true);
    a.view.setText(EditField::Edit7, "x");
    const std::int32_t size = a.image.dataSize();
    EXPECT_THROW(a.load(QByteArray(5, 'z')), AppError);
    EXPECT_EQ(a.image.dataSize(), size);
}

}  // namespace
}  // namespace vexmoor
