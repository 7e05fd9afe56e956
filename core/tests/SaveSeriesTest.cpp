// Series of saves made from the real saves with their turn, playing time and reload records
// rewritten: the game's order, the intervals and each continuity flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/format/SaveImage.h"
#include "core/format/SaveIntegrity.h"
#include "core/report/ReportRow.h"
#include "core/report/SeriesRows.h"
#include "tests/support/SeriesSaves.h"

namespace vexmoor::core {
namespace {

using vexmoor::testing::SeriesSave;

// The row of a watched save as the watch writes it: placed by log among the saves seen.
ReportRow watched(SeriesLog& log, ReportRow row) {
    row.series = log.add(seriesEntry(row));
    return row;
}

std::string fileBytes(const char* name) {
    const auto path = std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "civ3-saves" / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class SaveSeriesTest : public ::testing::Test {
  protected:
    // The row of a save as `report` makes it.
    ReportRow row(const std::string& name, const std::string& bytes) {
        image_->readBytes(name, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          std::int64_t(bytes.size()), 0);
        image_->commitLoad();
        return judgedRow(name, "2026-01-01T00:00:00",
                         readSave(image_->data(), image_->size(), image_->decodeOutcome()),
                         ReloadParameters{});
    }

    // unc-test.sav (turn 258, 85,364 s, 4 reloads) as saved at another point.
    SeriesSave unc(std::int32_t turn, std::int32_t seconds, std::int32_t reloads) {
        SeriesSave save(unc_);
        save.turn(turn).playSeconds(seconds).reloads(reloads);
        return save;
    }

    // The expanded image of cotm162.SAV: a game of its own.
    std::string otherGame() {
        row("cotm162.SAV", fileBytes("cotm162.SAV"));
        return std::string(reinterpret_cast<const char*>(image_->data()),
                           std::size_t(image_->size()));
    }

    std::unique_ptr<SaveImage> image_ = std::make_unique<SaveImage>();
    const std::string unc_ = fileBytes("unc-test.sav");
};

struct Expected {
    const char* file;
    std::vector<Continuity> flags;
};

void expectSeries(const std::vector<ReportRow>& rows, const std::vector<Expected>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        EXPECT_EQ(rows[i].file, expected[i].file);
        ASSERT_TRUE(rows[i].series);
        EXPECT_EQ(rows[i].series->series, 3);
        std::vector<Continuity> flags;
        for (const ContinuityFlag& flag : rows[i].series->flags) {
            flags.push_back(flag.flag);
            EXPECT_FALSE(flag.reason.empty());
        }
        EXPECT_EQ(flags, expected[i].flags);
        if (i == 0) {
            EXPECT_FALSE(rows[i].series->previous);
            EXPECT_FALSE(rows[i].series->interval);
        } else {
            EXPECT_EQ(rows[i].series->previous, rows[i - 1].file);
        }
    }
}

TEST_F(SaveSeriesTest, ACleanSeriesInTheGamesOrderWithItsIntervals) {
    // Given out of order, as a folder's names might list them.
    std::vector<ReportRow> rows{
        row("d.sav", unc(262, 88000, 9).bytes()),
        row("b.sav", unc(254, 82000, 3).bytes()),
        row("c.sav", unc_),
        row("a.sav", unc(250, 80000, 2).bytes()),
    };
    rows = judgeSeries(std::move(rows), 3, ReloadParameters{});
    expectSeries(rows, {{"a.sav", {}}, {"b.sav", {}}, {"c.sav", {}}, {"d.sav", {}}});
    EXPECT_TRUE(continuous(rows));

    const SeriesInterval& b = *rows[1].series->interval;
    EXPECT_EQ(b.turnsPlayed, 4);
    EXPECT_EQ(b.playSecondsAdded, 2000);
    EXPECT_EQ(b.reloadsAdded, 1);
    EXPECT_EQ(b.verdict->allowance, 1);  // 2000 s hold one session of 30 minutes
    EXPECT_EQ(b.verdict->light, Light::Green);
    const SeriesInterval& c = *rows[2].series->interval;
    EXPECT_EQ(c.playSecondsAdded, 3364);
    EXPECT_EQ(c.reloadsAdded, 1);
    // Five reloads in 2,636 s: red for the interval, though the whole save (9 reloads in
    // 24 hours) is green; the light is no break in the line of play.
    const SeriesInterval& d = *rows[3].series->interval;
    EXPECT_EQ(d.reloadsAdded, 5);
    EXPECT_EQ(d.verdict->light, Light::Red);
    EXPECT_EQ(rows[3].verdict->light, Light::Green);

    const std::string fingerprint = *valueText(rows[0], "fingerprint");
    EXPECT_EQ(seriesHeading(3, rows),
              "Series 3: fingerprint " + fingerprint + ", 4 saves, continuous");
}

TEST_F(SaveSeriesTest, EachBreakInTheLineOfPlay) {
    const std::string cotm = otherGame();
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> saves;
        std::vector<Expected> expected;
        std::string reason;  // the flagged save's, "flag: reason"
    };
    const Case cases[] = {
        {"a turn played twice",
         {{"a.sav", unc(250, 80000, 2).bytes()},
          {"b.sav", unc(254, 82000, 3).bytes()},
          {"b2.sav", unc(254, 82500, 4).bytes()},
          {"c.sav", unc_}},
         {{"a.sav", {}}, {"b.sav", {}}, {"b2.sav", {Continuity::Replayed}}, {"c.sav", {}}},
         "replayed: turn 254 at 22:46:40 and at 22:55: 0"},
        {"a reload count going down",
         {{"a.sav", unc(250, 80000, 2).bytes()},
          {"b.sav", unc(254, 82000, 3).bytes()},
          {"c.sav", unc(258, 85364, 2).bytes()},
          {"d.sav", unc(262, 88000, 5).bytes()}},
         {{"a.sav", {}}, {"b.sav", {}}, {"c.sav", {Continuity::ReloadsBack}}, {"d.sav", {}}},
         "reloads back: 2 reloads, below 3 at turn 254"},
        {"less playing time at a later turn",
         {{"a.sav", unc(250, 80000, 2).bytes()},
          {"b.sav", unc(254, 82000, 3).bytes()},
          {"c.sav", unc(258, 81000, 4).bytes()}},
         {{"a.sav", {}}, {"b.sav", {}}, {"c.sav", {Continuity::TimeBack}}},
         "time back: play time 22:30: 0, below 22:46:40 at turn 254"},
        {"a save of another game slipped in",
         {{"a.sav", unc(250, 80000, 2).bytes()},
          {"b.sav", unc(254, 82000, 3).bytes()},
          {"other.sav", SeriesSave(cotm).turn(256).playSeconds(84000).reloads(3).bytes()},
          {"c.sav", unc_}},
         {{"a.sav", {}},
          {"b.sav", {}},
          {"other.sav", {Continuity::OtherGame, Continuity::Changed}},
          {"c.sav", {}}},
         ""},
        {"a tool mark appearing",
         {{"a.sav", unc(250, 80000, 2).bytes()},
          {"b.sav", unc(254, 82000, 3).bytes()},
          {"c.sav", unc(258, 85364, 4).c3mtMark().bytes()},
          {"d.sav", unc(262, 88000, 5).c3mtMark().bytes()}},
         {{"a.sav", {}}, {"b.sav", {}}, {"c.sav", {Continuity::ToolMark}}, {"d.sav", {}}},
         "tool mark: C3MT, not in the save before"},
        {"a truncated save in the middle",
         {{"a.sav", unc(250, 80000, 2).bytes()},
          {"b.sav", unc(254, 82000, 3).cutInReloadList().bytes()},
          {"c.sav", unc_}},
         {{"a.sav", {}}, {"b.sav", {Continuity::NotWhole}}, {"c.sav", {}}},
         "not whole: truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ReportRow> rows;
        for (auto it = c.saves.rbegin(); it != c.saves.rend(); ++it)
            rows.push_back(row(it->first, it->second));
        rows = judgeSeries(std::move(rows), 3, ReloadParameters{});
        expectSeries(rows, c.expected);
        EXPECT_FALSE(continuous(rows));
        for (const ReportRow& judged : rows) {
            if (!judged.series->flags.empty() && !c.reason.empty()) {
                EXPECT_EQ(*valueText(judged, "continuityReasons"), c.reason);
            }
            // Time or reloads going back leave the interval unjudged, not judged negative.
            const auto& flags = judged.series->flags;
            const bool back = std::any_of(flags.begin(), flags.end(), [](const ContinuityFlag& f) {
                return f.flag == Continuity::TimeBack || f.flag == Continuity::ReloadsBack;
            });
            if (back) {
                EXPECT_FALSE(judged.series->interval->verdict);
                EXPECT_EQ(valueText(judged, "intervalLight"), std::nullopt);
                EXPECT_NE(intervalText(*judged.series).find(": not judged"), std::string::npos)
                    << intervalText(*judged.series);
            }
        }
    }
}

TEST_F(SaveSeriesTest, AnotherGameIsNamedByItsFingerprintAndWhatChanged) {
    const std::string cotm = otherGame();
    std::vector<ReportRow> rows = judgeSeries(
        {row("a.sav", unc(250, 80000, 2).bytes()),
         row("other.sav", SeriesSave(cotm).turn(256).playSeconds(84000).reloads(3).bytes())},
        1, ReloadParameters{});
    const std::string reasons = *valueText(rows[1], "continuityReasons");
    EXPECT_EQ(reasons.rfind("other game: fingerprint " + *valueText(rows[1], "fingerprint") +
                                ", not " + *valueText(rows[0], "fingerprint") + "; changed: ",
                            0),
              0u)
        << reasons;
    EXPECT_NE(reasons.find("difficulty Deity, not "), std::string::npos) << reasons;
    EXPECT_EQ(*valueText(rows[1], "continuity"), "other game;changed");
    EXPECT_EQ(seriesHeading(1, rows).substr(seriesHeading(1, rows).find(", 2 saves")),
              ", 2 saves, not continuous: other game, changed");
}

// A player who reloads an earlier save and saves again goes back in turns; only the order in
// which the saves were made shows it.
TEST_F(SaveSeriesTest, AWatchedFolderSeesATurnBack) {
    SeriesLog log(1, ReloadParameters{});
    log.addEarlier(seriesEntry(row("a.sav", unc(250, 80000, 2).bytes())));
    const ReportRow c = watched(log, row("c.sav", unc_));
    EXPECT_EQ(c.series->previous, "a.sav");
    EXPECT_TRUE(c.series->flags.empty());
    // Back to turn 254 from the save of turn 250, with one reload more than that save had.
    const ReportRow b = watched(log, row("b.sav", unc(254, 82000, 3).bytes()));
    EXPECT_EQ(b.series->previous, "a.sav");
    EXPECT_EQ(b.series->interval->turnsPlayed, 4);
    EXPECT_EQ(*valueText(b, "continuityReasons"), "turn back: turn 254 after turn 258");
    EXPECT_TRUE(log.oneGame());
    watched(log, row("other.sav", otherGame()));
    EXPECT_FALSE(log.oneGame());
}

// A watched series places each new save by a search and judges it against the save before
// it alone: each row must be the one that judging every save seen so far gives it. The
// saves come out of order, with equal saves, saves without a GAME record or not loaded, and
// a save of another game that comes first and so becomes the game's reference.
TEST_F(SaveSeriesTest, AWatchedSeriesJudgesEachNewSaveAsTheWholeSeriesWould) {
    const std::string noGameRecord = "CIV3" + std::string(400, '\0');
    const std::string cotm = otherGame();
    std::vector<ReportRow> seen = {
        unloadedRow("gone.sav", "No such file or directory"),
        row("b.sav", unc(254, 82000, 3).bytes()),
        row("plain.sav", noGameRecord),
    };
    SeriesLog log(2, ReloadParameters{});
    for (const ReportRow& earlier : seen)
        log.addEarlier(seriesEntry(earlier));
    const std::vector<ReportRow> added = {
        row("c.sav", unc_),
        row("a.sav", unc(250, 80000, 2).bytes()),
        row("c-again.sav", unc_),
        row("plain-2.sav", noGameRecord),
        unloadedRow("locked.sav", "Permission denied"),
        row("d.sav", unc(262, 88000, 1).bytes()),
        row("other.sav", SeriesSave(cotm).turn(10).playSeconds(600).reloads(0).bytes()),
        row("e.sav", unc(256, 83000, 3).bytes()),
        row("other-2.sav", SeriesSave(cotm).turn(10).playSeconds(600).reloads(0).bytes()),
    };
    for (const ReportRow& next : added) {
        SCOPED_TRACE(next.file);
        seen.push_back(next);
        std::vector<std::size_t> order;
        const std::vector<ReportRow> whole = judgeSeries(seen, 2, ReloadParameters{}, &order);
        const std::size_t at =
            std::size_t(std::find(order.begin(), order.end(), seen.size() - 1) - order.begin());
        const ReportRow& expected = whole[at];
        ReportRow judged = watched(log, next);
        // Only the order of saving shows a turn back, which the whole series cannot.
        std::erase_if(judged.series->flags,
                      [](const ContinuityFlag& f) { return f.flag == Continuity::TurnBack; });
        EXPECT_EQ(jsonLine(judged), jsonLine(expected));
    }
    EXPECT_FALSE(log.oneGame());
}

// Damaged turns at the ends of 32 bits: the interval's turns take 64 bits in every form.
TEST_F(SaveSeriesTest, TurnsAtTheEndsOf32BitsDoNotOverflow) {
    std::vector<ReportRow> rows = judgeSeries({row("high.sav", unc(2147483647, 85364, 4).bytes()),
                                               row("low.sav", unc(-2, 80000, 2).bytes())},
                                              1, ReloadParameters{});
    ASSERT_EQ(rows[1].file, "high.sav");
    EXPECT_EQ(rows[1].series->interval->turnsPlayed, 2147483649);
    EXPECT_NE(jsonLine(rows[1]).find(R"("turnsPlayed":2147483649,)"), std::string::npos)
        << jsonLine(rows[1]);
    EXPECT_NE(csvLine(rows[1], ProfileColumn::Hidden, SeriesColumns::Shown).find(",2147483649,"),
              std::string::npos);
    EXPECT_EQ(intervalText(*rows[1].series)
                  .rfind("2147483649 turns, 1:29:24 and 2 reloads since low.sav", 0),
              0u)
        << intervalText(*rows[1].series);
    const std::vector<std::optional<double>> order =
        sortValues(rows[1], ProfileColumn::Hidden, SeriesColumns::Shown);
    EXPECT_NE(std::find(order.begin(), order.end(), 2147483649.0), order.end());

    SeriesLog log(1, ReloadParameters{});
    watched(log, row("high.sav", unc(2147483647, 85364, 4).bytes()));
    const ReportRow back = watched(log, row("low.sav", unc(-2, 80000, 2).bytes()));
    EXPECT_EQ(*valueText(back, "continuityReasons"), "turn back: turn -2 after turn 2147483647");
}

TEST_F(SaveSeriesTest, ASaveThatCouldNotBeLoadedComesLastAndBreaksTheSeries) {
    std::vector<ReportRow> rows =
        judgeSeries({unloadedRow("gone.sav", "No such file or directory"), row("a.sav", unc_)}, 2,
                    ReloadParameters{});
    EXPECT_EQ(rows[1].file, "gone.sav");
    EXPECT_EQ(*valueText(rows[1], "continuity"), "not whole");
    EXPECT_EQ(*valueText(rows[1], "previous"), "a.sav");
    EXPECT_EQ(
        jsonLine(rows[1]),
        R"({"file":"gone.sav","series":2,"previous":"a.sav","turnsPlayed":null,)"
        R"("playSecondsAdded":null,"reloadsAdded":null,"intervalMaxReloads":null,)"
        R"("intervalLight":null,"continuity":["not whole"],)"
        R"("continuityReasons":["not whole: not loaded"],"error":"No such file or directory"})"
        "\n");
    EXPECT_FALSE(continuous(rows));
    EXPECT_EQ(seriesHeading(4, {}), "Series 4: fingerprint unknown, 0 saves, continuous");
}

}  // namespace
}  // namespace vexmoor::core
