// Saves of localized installs, custom rules and extended games in every form of a report
// row: JSON, CSV, the table, and the texts of the details.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/format/SaveIntegrity.h"
#include "core/format/TagSearch.h"
#include "core/judge/CompetitionProfile.h"
#include "core/report/ReportRow.h"
#include "core/tests/ChangedSaves.h"
#include "core/tests/LocalizedSaves.h"

namespace vexmoor::core {
namespace {

using namespace testing;

ReportRow rowOf(Bytes image) {
    const auto size = std::int32_t(image.size());
    image.resize(image.size() + kImageGuardBytes, 0);
    return judgedRow("f.sav", "t", readSave(image.data(), size, std::nullopt), ReloadParameters{});
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(LocalizedSavesTest, LevelsAndNamesInEachForm) {
    const Bytes cotm = realSaveImage("cotm162.SAV");
    struct Case {
        const char* install;
        Bytes image;
        std::string json, csv;
    };
    const Case cases[] = {
        {"English", cotm, R"("difficulty":"Deity","difficultyLevel":6,)",
         ",Deity,6,9,1,Standard,2,"},
        {"Russian", renamed(cotm, kDifficultyList, 6, kDeityWindows1251),
         R"("difficulty":"Deity","difficultyLevel":6,)", ",Deity,6,9,1,Standard,2,"},
        {"Chinese",
         renamed(renamed(cotm, kDifficultyList, 6, kDeityGbk), kWorldSizeList, 2, kStandardGbk),
         R"("difficulty":"Deity","difficultyLevel":6,)", ",Deity,6,9,1,Standard,2,"},
        {"French", renamed(cotm, kDifficultyList, 6, kDeityWindows1252),
         R"("difficulty":"Deity","difficultyLevel":6,)", ",Deity,6,9,1,Standard,2,"},
        {"nine levels, Russian",
         withNineLevels(renamed(cotm, kDifficultyList, 6, kDeityWindows1251)),
         R"("difficulty":null,"difficultyLevel":6,)", ",,6,9,1,Standard,2,"},
    };
    const std::vector<std::string> table = tableCells(rowOf(cotm), ".");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.install);
        const ReportRow row = rowOf(c.image);
        EXPECT_TRUE(contains(jsonLine(row), c.json)) << jsonLine(row);
        EXPECT_TRUE(contains(jsonLine(row), R"("mapSize":"Standard","mapSizeLevel":2,)"));
        EXPECT_TRUE(contains(csvLine(row), c.csv)) << csvLine(row);
        EXPECT_EQ(tableCells(row, "."), table);  // the table has no column of them
        EXPECT_EQ(valueText(row, "difficultyLevel"), "6");
    }
}

// A Chieftain game whose rules name its level "Deity" is not a Deity game: the example
// profile of a Deity competition tells them apart by the level, as it does the real Deity
// game and one whose rules give level 6 a name of their own.
TEST(LocalizedSavesTest, TheLevelNotItsNameMeetsAProfile) {
    const Bytes cotm = realSaveImage("cotm162.SAV");
    const std::filesystem::path path =
        std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "../../profiles/conquests-1.22-deity.json";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << path;
    const CompetitionProfile deity = parseCompetitionProfile(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));

    Bytes chieftain = renamed(cotm, kDifficultyList, 0, "Deity");
    putInt32(chieftain, std::size_t(rowOf(cotm).identity.gameRecord) + 24, 0);
    const struct {
        const char* game;
        Bytes image;
        std::vector<std::string> reasons;
    } cases[] = {
        {"Deity", cotm, {}},
        {"level 6 named Godlike", renamed(cotm, kDifficultyList, 6, "Godlike"), {}},
        {"Chieftain named Deity", chieftain, {"difficulty Deity (level 0), not Deity (level 6)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        const ReportRow row = rowOf(c.image);
        EXPECT_EQ(checkProfile(deity, {row.facts, row.identity, row.integrity}).reasons, c.reasons);
    }
}

// The save's own calendar in every form: a scenario's time scale, a turn limit past 540, and
// turns outside the calendar, whose year is turn 0's beside a note.
TEST(LocalizedSavesTest, TheSavesOwnCalendarInEachForm) {
    const Bytes unc = realSaveImage("unc-test.sav");
    const Bytes scenario = withTimeScale(unc, kScenarioScale);
    const struct {
        const char* save;
        Bytes image;
        std::string json, csv, noted;
    } cases[] = {
        {"the real save", unc, R"("turn":258,"year":1340,"calendar":"standard",)",
         ",258,1340,standard,85364,4,21341,1.6,", "1340"},
        {"a scenario at turn 165", atTurn(scenario, 165, 1000),
         R"("turn":165,"year":1,"calendar":"scenario","playSeconds":85364,"reloads":4,)"
         R"("sessionSeconds":21341,"reloadPercent":2.4,)",
         ",165,1,scenario,85364,4,21341,2.4,", "1"},
        {"a scenario at turn 553 of 1000", atTurn(scenario, 553, 1000),
         R"("turn":553,"year":1853,"calendar":"scenario",)",
         ",553,1853,scenario,85364,4,21341,0.7,", "1853"},
        {"its other version at turn 297",
         atTurn(withTimeScale(unc, kOtherScenarioScale), 297, 1000),
         R"("turn":297,"year":220,"calendar":"scenario",)", ",297,220,scenario,85364,4,21341,1.3,",
         "220"},
        {"the standard scale at turn 553 of 1000", atTurn(unc, 553, 1000),
         R"("turn":553,"year":2063,"calendar":"scenario",)",
         ",553,2063,scenario,85364,4,21341,0.7,", "2063"},
        {"turn 541 of 540", atTurn(unc, 541),
         R"("turn":541,"year":-4000,"calendar":"beyond","playSeconds":85364,"reloads":4,)"
         R"("sessionSeconds":21341,"reloadPercent":0,)",
         ",541,-4000,beyond,85364,4,21341,0,", "-4000 (beyond the standard calendar)"},
        {"turn -5", atTurn(unc, -5), R"("turn":-5,"year":-4000,"calendar":"beyond",)",
         ",-5,-4000,beyond,", "-4000 (beyond the standard calendar)"},
        {"a scenario at turn 1001 of 1000", atTurn(scenario, 1001, 1000),
         R"("turn":1001,"year":-4000,"calendar":"beyond",)", ",1001,-4000,beyond,85364,4,21341,0,",
         "-4000 (beyond the save's calendar)"},
        {"a scale with a part below 0, which is none", withTimeScale(unc, {-4000, {-1}, {50}}),
         R"("turn":258,"year":1340,"calendar":"standard",)", ",258,1340,standard,", "1340"},
        {"a scale in months", atTurn(withTimeScale(unc, {1939, {100}, {1}, 1}), 20),
         R"("turn":20,"year":null,"calendar":"scenario",)", ",20,,scenario,85364,4,21341,20,", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save);
        const ReportRow row = rowOf(c.image);
        EXPECT_EQ(row.integrity, Integrity::Ok);
        EXPECT_TRUE(contains(jsonLine(row), c.json)) << jsonLine(row);
        EXPECT_TRUE(contains(jsonLine(row), R"("turnLimit":)")) << jsonLine(row);
        EXPECT_TRUE(contains(csvLine(row), c.csv)) << csvLine(row);
        EXPECT_EQ(tableCells(row, ".")[2], c.noted);
        EXPECT_EQ(notedText(row, "year").value_or(""), c.noted);
        EXPECT_EQ(yearText(row.facts), c.noted.substr(0, c.noted.find(' ')));
        EXPECT_EQ(sortValues(row)[2],
                  row.facts.year ? std::optional<double>(*row.facts.year) : std::nullopt);
    }
}

// A save without reload records: the reloads are -1, with their note.
TEST(LocalizedSavesTest, MissingReloadRecords) {
    // Without the RPLS section the reloads are -1, with their note.
    Bytes noRecords = realSaveImage("unc-test.sav");
    constexpr std::string_view kReloadTag = "RPLS";
    const auto rpls =
        std::search(noRecords.begin(), noRecords.end(), kReloadTag.begin(), kReloadTag.end()) -
        noRecords.begin();
    noRecords.at(std::size_t(rpls)) = 'X';
    const ReportRow without = rowOf(noRecords);
    EXPECT_EQ(without.facts.reloads, -1);
    EXPECT_EQ(notedText(without, "reloads"), "-1 (no reload records)");
    EXPECT_EQ(tableCells(without, ".")[4], "-1");  // the table keeps the number alone
    EXPECT_EQ(notedText(unloadedRow("gone.sav", "missing"), "reloads"), std::nullopt);
}

}  // namespace
}  // namespace vexmoor::core
