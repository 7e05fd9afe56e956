// Saves of localized installs, custom rules and extended games in every form of a report
// row: JSON, CSV, the table, and the texts of the details.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CompetitionProfile.h"
#include "core/ReportRow.h"
#include "core/SaveIntegrity.h"
#include "core/TagSearch.h"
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
        EXPECT_EQ(checkProfile(deity, rowOf(c.image).identity).reasons, c.reasons);
    }
}

// A game that a mod extended past the calendar, and a save without reload records: the
// seed's values stay, the forms say why they mislead.
TEST(LocalizedSavesTest, ExtendedGamesAndMissingReloadRecords) {
    Bytes unc = realSaveImage("unc-test.sav");
    const ReportRow standard = rowOf(unc);
    EXPECT_TRUE(contains(jsonLine(standard), R"("year":1340,"calendar":"standard",)"));
    EXPECT_TRUE(contains(jsonLine(standard), R"("turnLimit":540,)"));
    EXPECT_EQ(notedText(standard, "year"), "1340");
    EXPECT_EQ(notedText(standard, "reloads"), "4");

    const std::size_t game =
        std::size_t(standard.facts.gameRecord ? standard.identity.gameRecord : 0);
    putInt32(unc, game + 64, 553);
    putInt32(unc, game + 600, 1000);
    const ReportRow extended = rowOf(unc);
    EXPECT_TRUE(contains(jsonLine(extended),
                         R"("turn":553,"year":-4000,"calendar":"beyond","playSeconds":85364,)"
                         R"("reloads":4,"sessionSeconds":21341,"reloadPercent":0,)"))
        << jsonLine(extended);
    EXPECT_TRUE(contains(jsonLine(extended), R"("winner":null,"turnLimit":1000,)"));
    EXPECT_TRUE(contains(csvLine(extended), ",553,-4000,beyond,85364,4,21341,0,"));
    EXPECT_EQ(tableCells(extended, ".")[2], "-4000 (beyond the standard calendar)");
    EXPECT_EQ(sortValues(extended)[2], -4000);
    EXPECT_EQ(notedText(extended, "year"), "-4000 (beyond the standard calendar)");

    putInt32(unc, game + 64, -5);
    EXPECT_TRUE(contains(jsonLine(rowOf(unc)), R"("year":-4000,"calendar":"beyond",)"));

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
