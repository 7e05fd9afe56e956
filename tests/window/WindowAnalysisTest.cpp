// What the window shows of a save and how it judges the reloads: the core's values as
// texts in their fields, the evaluations a load runs, and what an error in one of them
// leaves on show.

#include <QLineEdit>
#include <QSignalSpy>
#include <string>

#include "tests/window/WindowFixture.h"

namespace vexmoor {
namespace {

using testing::kGreen;
using testing::kRed;
using testing::kYellow;
using testing::SaveBuilder;
using testing::wholeSave;
using testing::WindowTest;
using testing::yellowSave;

// What the light shows without a colour: the window's button face.
const QColor kUnlit(1, 2, 3);

// The result fields in the order turn, year, playing time, reloads, session time, percentage.
struct Shown {
    const char* turn;
    const char* year;
    const char* play;
    const char* reloads;
    const char* session;
    const char* percent;
};

class WindowAnalysisTest : public WindowTest {
  protected:
    void expectShown(const Shown& s) const {
        const QStringList shown = {text("Edit1"), text("Edit5"), text("Edit2"),
                                   text("Edit3"), text("Edit4"), text("Edit9")};
        EXPECT_EQ(shown, QStringList({s.turn, s.year, s.play, s.reloads, s.session, s.percent}));
    }

    // Loads a save written under a name of its own.
    void loadSave(const SaveBuilder& save) {
        load(writeSave(QStringLiteral("save%1.SAV").arg(++saves), save));
    }

    int saves = 0;
};

TEST_F(WindowAnalysisTest, ResultFieldsOfSaves) {
    struct Case {
        const char* name;
        SaveBuilder save;
        Shown shown;
    };
    const auto game = [](std::int32_t turn, std::int32_t ms, std::int32_t header = 848) {
        return SaveBuilder().pad(37).game(turn, ms, false, header);
    };
    const Case cases[] = {
        {"turn 100 with three sessions",
         game(100, 3725000).pad(5).rpls("TTTE"),
         {"100", "-550", "  1: 2: 5", "2", "  0:31: 2", "2"}},
        {"header 300",
         game(100, 3725000, 300).rpls("TTTE"),
         {"100", "-550", "  1: 2: 5", "2", "  0:31: 2", "2"}},
        {"header 798",
         game(100, 3725000, 798).rpls("TTTE"),
         {"100", "-550", "  1: 2: 5", "2", "  0:31: 2", "2"}},
        {"header 301 is no GAME record",
         game(100, 3725000, 301).rpls("TTTTE"),
         {"", "", "", "3", "  0: 0: 0", "0"}},
        {"GAME tag at position 0",
         SaveBuilder().game(100, 3725000).rpls("TTTTE"),
         {"", "", "", "3", "  0: 0: 0", "0"}},
        {"no RPLS section",
         game(100, 3725000),
         {"100", "-550", "  1: 2: 5", "-1", "  1: 2: 5", "-1"}},
        {"first record E",
         game(100, 3725000).rpls("ETT"),
         {"100", "-550", "  1: 2: 5", "-1", "  1: 2: 5", "-1"}},
        {"no E: counted to the end",
         game(100, 3725000).rpls("TxTT"),
         {"100", "-550", "  1: 2: 5", "2", "  0:31: 2", "2"}},
        {"turn 541",
         game(541, 0).rpls("TTE"),
         {"541", "-4000", "  0: 0: 0", "1", "  0: 0: 0", "0"}},
        {"turn -5", game(-5, 0).rpls("TTE"), {"-5", "-4000", "  0: 0: 0", "1", "  0: 0: 0", "0"}},
        {"turn 540",
         game(540, 7200000).rpls("TTE"),
         {"540", "2050", "  2: 0: 0", "1", "  2: 0: 0", "0,2"}},
        {"62.5 rounds to even",
         game(16, 0).rpls("TTE"),
         {"16", "-3200", "  0: 0: 0", "1", "  0: 0: 0", "6,2"}},
        {"turn 80, two records",
         game(80, 0).rpls("TTE"),
         {"80", "-1000", "  0: 0: 0", "1", "  0: 0: 0", "1,2"}},
        {"37.5 rounds to even",
         game(80, 0).rpls("TTTTE"),
         {"80", "-1000", "  0: 0: 0", "3", "  0: 0: 0", "3,8"}},
        {"negative playing time",
         game(100, -1500).rpls("TE"),
         {"100", "-550", "  0: 0:-1", "0", "  0: 0:-1", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadSave(c.save);
        expectShown(c.shown);
        EXPECT_FALSE(box()->isChecked());
    }
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
}

TEST_F(WindowAnalysisTest, ASaveWithoutGameRecordClearsThePreviousTurn) {
    loadSave(SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    loadSave(SaveBuilder().pad(8).rpls("TTTTE"));
    expectShown({"", "", "", "3", "  0: 0: 0", "0"});
    EXPECT_EQ(text("Edit10"), "45");  // without playing time: 30 days of 1.5 sessions
}

TEST_F(WindowAnalysisTest, ALongerEarlierImageLeavesNothingBehind) {
    loadSave(SaveBuilder().pad(700).game(100, 3725000).rpls("TTTE"));
    // The same bytes up to just inside the GAME tag: the rest must not come back.
    loadSave(SaveBuilder().pad(700).raw("GA"));
    expectShown({"", "", "", "-1", "  0: 0: 0", "0"});
}

TEST_F(WindowAnalysisTest, ASeparatorBeyondAsciiIsWrittenAndReadWhole) {
    start("ar_EG");
    const QString separator = QLocale().decimalPoint();
    ASSERT_EQ(separator, QStringLiteral("\u066B"));
    EXPECT_EQ(text("Edit7"), QStringLiteral("1\u066B5"));
    loadSave(SaveBuilder().pad(8).game(80, 3725000).rpls("TTTE"));
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
    EXPECT_EQ(text("Edit9"), QStringLiteral("2\u066B5"));
    EXPECT_EQ(text("Edit10"), "2");
    // 3725 s hold 2.07 sessions of 30 minutes; two days of half a session allow only one.
    edit("Edit7")->setText(QStringLiteral("0\u066B5"));
    edit("Edit6")->setText("2");
    EXPECT_EQ(text("Edit10"), "1");
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
}

// The allowance of every evaluation a load runs, as Edit10 shows it in turn: the clear of
// a ticked box judges the previous reloads without playing time (30 x 1.5 sessions: 45),
// the tick of a marked save judges its own playing time (36,000 s: 20 sessions), and the
// end of the analysis judges the new save.
TEST_F(WindowAnalysisTest, EveryEvaluationOfALoadShowsItsAllowance) {
    struct Case {
        const char* name;
        bool tickedBefore;
        bool marked;
        QStringList allowances;
        QColor light;
    } const cases[] = {
        {"box clear, save unmarked", false, false, {"20"}, kGreen},
        {"box ticked, save unmarked", true, false, {"45", "20"}, kGreen},
        {"box clear, save marked", false, true, {"20"}, kRed},
        {"box ticked, save marked", true, true, {"45", "20"}, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadSave(yellowSave());
        ASSERT_EQ(text("Edit10"), "2");
        if (c.tickedBefore) box()->click();
        QSignalSpy allowances(edit("Edit10"), &QLineEdit::textChanged);
        loadSave(wholeSave(100, 36'000'000, "TTTE", c.marked));
        QStringList shown;
        for (const QList<QVariant>& arguments : allowances)
            shown.append(arguments.at(0).toString());
        EXPECT_EQ(shown, c.allowances);
        EXPECT_EQ(box()->isChecked(), c.marked);
        EXPECT_EQ(lightColor(), c.light);
    }
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
}

TEST_F(WindowAnalysisTest, AnErrorAtTheTickEndsTheAnalysisThere) {
    loadSave(wholeSave(10, 60000, "TTTTTE"));
    retype("Edit6", "abc");
    errors.shown.clear();
    loadSave(yellowSave(true));
    EXPECT_EQ(errors.shown, QStringList{"'abc' is not a valid integer value."});
    // Written before the tick: turn, time, year and the box; the rest is the previous save's.
    expectShown({"100", "-550", "  1: 2: 5", "4", "  0: 0:15", "40"});
    EXPECT_TRUE(box()->isChecked());

    // The control goes on judging the new playing time with the previous save's 4 reloads:
    // red over the 2.07 allowed, where the new save's 2 would be yellow.
    errors.shown.clear();
    edit("Edit6")->setText("30");
    EXPECT_EQ(text("Edit10"), "2");
    box()->click();
    EXPECT_EQ(lightColor(), kRed);
    EXPECT_EQ(light()->toolTip(), "Over the allowance");
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
}

TEST_F(WindowAnalysisTest, AnErrorInTheFinalEvaluationLeavesOnlyTheLight) {
    loadSave(yellowSave());
    edit("Edit8")->setText("");
    errors.shown.clear();
    loadSave(wholeSave(200, 7200000, "TE"));
    EXPECT_EQ(errors.shown, QStringList{"'' is not a valid integer value."});
    expectShown({"200", "850", "  2: 0: 0", "0", "  2: 0: 0", "0"});
    EXPECT_EQ(text("Edit10"), "2");
    EXPECT_EQ(lightColor(), kYellow);
}

// The reload control on the playing time and reloads of a loaded save, the parameter texts
// as typed and the box, under a decimal comma and a decimal point.
TEST_F(WindowAnalysisTest, AllowanceAndLight) {
    struct Case {
        const char* name;
        std::int32_t playSeconds;
        std::int32_t reloads;
        const char* days;            // Edit6
        const char* sessionsPerDay;  // Edit7, with a comma; a point locale swaps it
        const char* minMinutes;      // Edit8
        bool ticked;
        const char* allowance;  // Edit10
        QColor light;
    };
    const Case cases[] = {
        {"4 allowed, 0 reloads", 14400, 0, "30", "1,5", "60", false, "4", kGreen},
        {"4 allowed, 2 reloads", 14400, 2, "30", "1,5", "60", false, "4", kGreen},
        {"lower threshold 3 is yellow", 14400, 3, "30", "1,5", "60", false, "4", kYellow},
        {"4 allowed, 4 reloads", 14400, 4, "30", "1,5", "60", false, "4", kYellow},
        {"upper threshold 5 is red", 14400, 5, "30", "1,5", "60", false, "4", kRed},
        {"2.5 rounds to 2", 150, 0, "30", "1,5", "1", false, "2", kGreen},
        {"1.5 rounds to 2", 90, 0, "30", "1,5", "1", false, "2", kGreen},
        {"3.5 rounds to 4", 210, 0, "30", "1,5", "1", false, "4", kGreen},
        {"0.5 rounds to 0, shown as 1", 30, 0, "30", "1,5", "1", false, "1", kGreen},
        {"no playing time: the sessions", 0, 0, "30", "1,5", "30", false, "45", kGreen},
        {"3725 s, 2 reloads", 3725, 2, "30", "1,5", "30", false, "2", kYellow},
        {"0 minutes taken as 1, capped", 3725, 0, "30", "1,5", "0", false, "45", kGreen},
        {"-5 minutes taken as 1, capped", 3725, 0, "30", "1,5", "-5", false, "45", kGreen},
        {"one session allowed", 36000, 2, "1", "1", "30", false, "1", kRed},
        {"no days: raised to 1", 36000, 2, "0", "1,5", "30", false, "1", kRed},
        // Not a whole save: no light (the allowance is judged still).
        {"no reload records", 3725, -1, "30", "1,5", "30", false, "2", kUnlit},
        {"one reload is always fine", 720, 1, "30", "1,5", "30", false, "1", kGreen},
        {"ticked box wins", 14400, 0, "30", "1,5", "60", true, "4", kRed},
        {"negative playing time", -3600, 2, "30", "1,5", "30", false, "-2", kRed},
        {"negative playing time, no reload", -3600, 0, "30", "1,5", "30", false, "-2", kGreen},
        {"hexadecimal days", 0, 0, "$1E", "1,5", "30", false, "45", kGreen},
        {"lone separator is 0", 0, 0, "30", ",", "30", false, "1", kGreen},
        {"spaces around a real", 0, 0, "30", " 2 ", "30", false, "60", kGreen},
        {"beyond 32 bits shown in full", 0, 0, "1000", "1e7", "30", false, "10000000000", kGreen},
    };
    for (const char* localeName : {"de_DE", "en_US"}) {
        start(localeName);
        const QString separator = QLocale().decimalPoint();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under " + localeName);
            edit("Edit6")->setText(c.days);
            edit("Edit7")->setText(QString(c.sessionsPerDay).replace(',', separator));
            edit("Edit8")->setText(c.minMinutes);
            SaveBuilder save = SaveBuilder().civ3().pad(4).game(100, c.playSeconds * 1000);
            if (c.reloads >= 0) save.rpls(std::string(c.reloads + 1, 'T') + 'E').end();
            loadSave(save);
            if (c.ticked) box()->click();
            EXPECT_EQ(text("Edit10"), c.allowance);
            EXPECT_EQ(lightColor(),
                      c.light == kUnlit ? window->palette().color(QPalette::Button) : c.light);
        }
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
    }
}

TEST_F(WindowAnalysisTest, RejectedTextsLeaveTheAllowanceAndTheLightAsTheyWere) {
    struct Case {
        const char* name;
        const char* locale;
        const char* field;
        const char* text;
        const char* message;  // as the error box shows it
    };
    const Case cases[] = {
        {"trailing space", "ru_RU", "Edit6", "30 ", "'30 ' is not a valid integer value."},
        {"empty", "ru_RU", "Edit8", "", "'' is not a valid integer value."},
        {"letters", "ru_RU", "Edit6", "abc", "'abc' is not a valid integer value."},
        {"point under a comma", "ru_RU", "Edit7", "1.5",
         "'1.5' is not a valid floating point value."},
        {"comma under a point", "en_US", "Edit7", "1,5",
         "'1,5' is not a valid floating point value."},
        {"empty real", "ru_RU", "Edit7", "", "'' is not a valid floating point value."},
        {"product overflows", "ru_RU", "Edit7", "1e4930", "Floating point overflow."},
        {"allowance beyond 64 bits", "ru_RU", "Edit7", "1e30", "Invalid floating point operation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.locale);
        loadSave(wholeSave(100, 0, "TE"));  // without playing time: days x sessions
        edit("Edit6")->setText("1000");
        ASSERT_EQ(text("Edit10"), "1500");
        edit(c.field)->setText(c.text);
        EXPECT_EQ(errors.shown, QStringList{c.message});
        EXPECT_EQ(text("Edit10"), "1500");
        EXPECT_EQ(lightColor(), kGreen);
        errors.shown.clear();
    }
}

}  // namespace
}  // namespace vexmoor
