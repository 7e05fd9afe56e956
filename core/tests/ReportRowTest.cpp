// The rows of the report in their three forms, the parameters a report refuses, and the
// shortest text of the percentage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report/ReportRow.h"
#include "core/util/CoreError.h"
#include "core/util/Utf8Text.h"

namespace vexmoor::core {
namespace {

const ReloadParameters kDefaults{};

// What a whole save gives besides its statistics, before its identity is read.
SaveReading reading(const SaveFacts& facts, Integrity integrity = Integrity::Ok) {
    SaveReading result;
    result.facts = facts;
    result.integrity = integrity;
    return result;
}

SaveFacts playedFacts() {
    SaveFacts facts;
    facts.gameRecord = true;
    facts.turnAsRead = 80;
    facts.turn = 80;
    facts.year = -1000;
    facts.playSeconds = 3725;
    facts.reloads = 4;
    facts.sessionSeconds = 931;
    facts.reloadPercent = 5;
    return facts;
}

// Without playing time the allowance is days x sessions: 1E18 sessions a day give 3E19,
// beyond the 64-bit count.
ReloadParameters unjudgeable() {
    return parseReloadParameters("30", "1e18", "30", ".");
}

// The referee's keys of a row whose identity was not read.
const std::string kBlankJson =
    R"(,"integrity":"ok","version":null,"product":null,"difficulty":null,)"
    R"("difficultyLevel":null,"players":null,"humanPlayers":null,"mapSize":null,)"
    R"("mapSizeLevel":null,"seed":null,"fingerprint":null,"victory":null,"winner":null,)"
    R"("turnLimit":null,"rules":null,"footprint":[],"profile":null)";
const std::string kBlankCsv = "ok,,,,,,,,,,,,,,,";

TEST(ReportRowTest, EachFormOfARow) {
    SaveFacts noGame;
    noGame.reloads = 2;
    SaveFacts idleEdited = playedFacts();
    idleEdited.playSeconds = 0;
    idleEdited.sessionSeconds = 0;
    idleEdited.edited = true;
    idleEdited.reloadPercent = 12.5L;

    struct Case {
        ReportRow row;
        std::string json, csv;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {judgedRow("a,b \"q\".sav", "2004-03-14T21:05:32", reading(playedFacts()), kDefaults),
         R"({"file":"a,b \"q\".sav","fileTime":"2004-03-14T21:05:32","gameRecord":true,)"
         R"("turn":80,"year":-1000,"calendar":"standard","playSeconds":3725,"reloads":4,)"
         R"("sessionSeconds":931,)"
         R"("reloadPercent":5,"edited":false,"maxReloads":2,"light":"red")" +
             kBlankJson + "}",
         R"("a,b ""q"".sav",2004-03-14T21:05:32,true,80,-1000,standard,3725,4,931,5,false,2,)"
         R"(red,)" +
             kBlankCsv + ",",
         {"a,b \"q\".sav", "80", "-1000", "1: 2: 5", "4", "0:15:31", "5", "no", "2", "red", "ok"}},
        // Without a GAME record: no turn, year or playing time; the control still judges.
        {judgedRow("plain.sav", "1969-12-31T23:59:58", reading(noGame), kDefaults),
         R"({"file":"plain.sav","fileTime":"1969-12-31T23:59:58","gameRecord":false,)"
         R"("turn":null,"year":null,"calendar":null,"playSeconds":0,"reloads":2,)"
         R"("sessionSeconds":0,)"
         R"("reloadPercent":0,"edited":false,"maxReloads":45,"light":"green")" +
             kBlankJson + "}",
         "plain.sav,1969-12-31T23:59:58,false,,,,0,2,0,0,false,45,green," + kBlankCsv + ",",
         {"plain.sav", "", "", "", "2", "0: 0: 0", "0", "no", "45", "green", "ok"}},
        // A file that is not a whole save keeps its light in JSON and CSV; the table shows no
        // colour but the reason.
        {judgedRow("cut.sav", "t", reading(noGame, Integrity::Truncated), kDefaults),
         R"({"file":"cut.sav","fileTime":"t","gameRecord":false,)"
         R"("turn":null,"year":null,"calendar":null,"playSeconds":0,"reloads":2,)"
         R"("sessionSeconds":0,)"
         R"("reloadPercent":0,"edited":false,"maxReloads":45,"light":"green",)"
         R"("integrity":"truncated")" +
             kBlankJson.substr(std::string(R"(,"integrity":"ok")").size()) + "}",
         "cut.sav,t,false,,,,0,2,0,0,false,45,green,truncated" + kBlankCsv.substr(2) + ",",
         {"cut.sav", "", "", "", "2", "0: 0: 0", "0", "no", "45", "not whole: truncated",
          "truncated"}},
        // A control that fails keeps the facts, the edited mark among them.
        {judgedRow("idle.sav", "t", reading(idleEdited), unjudgeable()),
         R"({"file":"idle.sav","fileTime":"t","gameRecord":true,"turn":80,"year":-1000,)"
         R"("calendar":"standard",)"
         R"("playSeconds":0,"reloads":4,"sessionSeconds":0,"reloadPercent":12.5,)"
         R"("edited":true,"maxReloads":null,"light":null)" +
             kBlankJson + R"(,"error":"Invalid floating point operation"})",
         "idle.sav,t,true,80,-1000,standard,0,4,0,12.5,true,,," + kBlankCsv +
             ",Invalid floating point operation",
         {"idle.sav", "80", "-1000", "0: 0: 0", "4", "0: 0: 0", "12,5", "yes", "",
          "error: Invalid floating point operation", "ok"}},
        // A save that could not be loaded: its name (not UTF-8 here) and the reason only.
        {unloadedRow("\xD1\xEE\xF5\xF0.sav", "Cannot open \"\xEF\xBF\xBD.sav\": gone"),
         R"({"file":"\udcd1\udcee\udcf5\udcf0.sav","error":"Cannot open \")"
         "\xEF\xBF\xBD"
         R"(.sav\": gone"})",
         "\xD1\xEE\xF5\xF0.sav,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\"Cannot open \"\"\xEF\xBF\xBD.sav\"\": "
         "gone\"",
         {"\xD1\xEE\xF5\xF0.sav", "error: Cannot open \"\xEF\xBF\xBD.sav\": gone"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonLine(c.row), c.json + "\n");
        EXPECT_EQ(csvLine(c.row), c.csv + "\n");
        EXPECT_EQ(tableCells(c.row, ","), c.cells);
        EXPECT_EQ(c.row.judged(), c.row.verdict.has_value());
    }
    EXPECT_EQ(csvHeader(),
              "file,fileTime,gameRecord,turn,year,calendar,playSeconds,reloads,sessionSeconds,"
              "reloadPercent,edited,maxReloads,light,integrity,version,product,difficulty,"
              "difficultyLevel,players,humanPlayers,mapSize,mapSizeLevel,seed,fingerprint,victory,"
              "winner,turnLimit,rules,footprint,error\n");
}

// A text cell that a spreadsheet would run as a formula, or trim to one, is written as a
// text ('=...); numbers keep their sign, and JSON keeps the name as it is.
TEST(ReportRowTest, ACsvTextThatASpreadsheetWouldRunIsWrittenAsText) {
    const std::pair<std::string, std::string> names[] = {
        {R"(=HYPERLINK("http://x","y").SAV)", R"x("'=HYPERLINK(""http://x"",""y"").SAV")x"},
        {"+cmd|' /C calc'!A0.SAV", "'+cmd|' /C calc'!A0.SAV"},
        {"@SUM(1+1).SAV", "'@SUM(1+1).SAV"},
        {"-2+3.sav", "'-2+3.sav"},
        {"\t=1+1.sav", "'\t=1+1.sav"},
        {"\r=1+1.sav", "\"'\r=1+1.sav\""},
        {"a=1.sav", "a=1.sav"},
        {"'quoted.sav", "'quoted.sav"},
    };
    for (const auto& [name, field] : names) {
        EXPECT_EQ(csvLine(unloadedRow(name, "gone")), field + std::string(29, ',') + "gone\n");
        EXPECT_EQ(jsonLine(unloadedRow(name, "gone")),
                  "{\"file\":" + jsonString(name) + ",\"error\":\"gone\"}\n");
        EXPECT_EQ(valueText(unloadedRow(name, "gone"), "file"), name);
    }

    // A save's own names of its levels are texts too; its year and percentage are numbers.
    SaveFacts facts = playedFacts();
    facts.year = -4000;
    facts.reloadPercent = -0.5L;
    SaveReading hostile = reading(facts);
    hostile.identity.difficultyName = ShortName(R"(=HYPERLINK("http://x","y"))");
    hostile.identity.worldSizeName = ShortName("@Tiny");
    hostile.identity.difficulty = 1;
    const std::string line = csvLine(judgedRow("=a.sav", "t", hostile, kDefaults));
    const std::string start =
        "'=a.sav,t,true,80,-4000,standard,3725,4,931,-0.5,false,2,red,ok,,,"
        R"x("'=HYPERLINK(""http://x"",""y"")",1,,,'@Tiny,)x";
    EXPECT_EQ(line.substr(0, start.size()), start) << line;
}

constexpr std::size_t kLightColumn = 9;

TEST(ReportRowTest, TheTableHasAColumnForEachCellOfALoadedSave) {
    std::vector<std::string> headers;
    for (const ReportColumn& column : reportColumns())
        headers.emplace_back(column.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"File", "Turn", "Year", "Play time", "Reloads",
                                                 "Per session", "Reload %", "Edited", "Max reloads",
                                                 "Light", "Integrity"}));
    EXPECT_EQ(reportColumns().front().key, "file");
    EXPECT_EQ(reportColumns()[kLightColumn].key, "light");
    EXPECT_EQ(reportColumns()[kLightColumn].align, ReportColumn::Align::Left);
}

// The referee's columns, which the page shows when chosen: the details' words, the players by
// number; the report's table and its CSV stay as they are.
TEST(ReportRowTest, TheRefereesColumnsAreInTheTableOnlyWhenAskedFor) {
    SaveReading game = reading(playedFacts());
    game.identity.players = 8;
    game.identity.difficultyName = ShortName("Deity");
    const ReportRow row = judgedRow("f.sav", "t", game, kDefaults);
    std::vector<std::string> keys;
    for (const ReportColumn& column :
         reportColumns(ProfileColumn::Shown, SeriesColumns::Hidden, RefereeColumns::Shown))
        if (column.referee) keys.emplace_back(column.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "difficulty", "players", "mapSize",
                                              "fingerprint", "footprint"}));
    // Before the profile's, which stays last.
    EXPECT_EQ(reportColumns(ProfileColumn::Shown, SeriesColumns::Hidden, RefereeColumns::Shown)
                  .back()
                  .key,
              "profile");
    EXPECT_EQ(
        reportColumns().size() + 6,
        reportColumns(ProfileColumn::Hidden, SeriesColumns::Hidden, RefereeColumns::Shown).size());

    const std::vector<std::string> cells =
        tableCells(row, ".", ProfileColumn::Hidden, SeriesColumns::Hidden, RefereeColumns::Shown);
    const std::vector<std::string> russian =
        cellRussian(row, ".", ProfileColumn::Hidden, SeriesColumns::Hidden, RefereeColumns::Shown);
    const std::vector<std::optional<double>> order =
        sortValues(row, ProfileColumn::Hidden, SeriesColumns::Hidden, RefereeColumns::Shown);
    ASSERT_EQ(cells.size(), 17u);
    ASSERT_EQ(russian.size(), cells.size());
    ASSERT_EQ(order.size(), cells.size());
    const std::size_t version = reportColumns().size();  // the first of them
    EXPECT_EQ(std::vector<std::string>(cells.begin() + version, cells.end()),
              (std::vector<std::string>{"—", "Deity", "8", "—", "—", "none"}));
    EXPECT_EQ(russian[version + 5], "нет");
    EXPECT_EQ(russian[version + 1], "");
    EXPECT_EQ(order[version + 2], 8);
    EXPECT_EQ(order[version + 1], std::nullopt);  // the difficulty sorts by its text
    EXPECT_EQ(tableCells(row, "."),
              std::vector<std::string>(cells.begin(), cells.begin() + version));
}

TEST(ReportRowTest, RowsSortByTheirValuesAndTheLightBySeverity) {
    SaveFacts facts = playedFacts();
    const auto lightOrder = [&](std::int32_t reloads) {
        facts.reloads = reloads;
        return sortValues(judgedRow("f", "t", reading(facts), kDefaults))[kLightColumn];
    };
    EXPECT_LT(lightOrder(1), lightOrder(2));  // green, then yellow (allowance 2)
    EXPECT_LT(lightOrder(2), lightOrder(3));  // yellow, then red

    const std::vector<std::optional<double>> played =
        sortValues(judgedRow("f", "t", reading(playedFacts()), kDefaults));
    EXPECT_EQ(played.size(), reportColumns().size());
    EXPECT_EQ(played[0], std::nullopt);  // the file sorts by its text
    EXPECT_EQ(played[1], 80);
    EXPECT_EQ(played[3], 3725);
    EXPECT_EQ(played[6], 5);
    EXPECT_EQ(played[8], 2);

    SaveFacts noGame;
    const std::vector<std::optional<double>> bare =
        sortValues(judgedRow("f", "t", reading(noGame), unjudgeable()));
    EXPECT_EQ(bare[1], std::nullopt);
    EXPECT_EQ(bare[4], -1);
    EXPECT_EQ(bare[8], std::nullopt);
    EXPECT_EQ(bare[9], std::nullopt);
}

// The percentage as Qt's shortest form writes a double: these are QByteArray::number's
// answers with QLocale::FloatingPointShortest.
TEST(ReportRowTest, ThePercentageIsWrittenInItsShortestExactForm) {
    const std::pair<long double, const char*> cases[] = {
        {1.6L, "1.6"},
        {0, "0"},
        {-0.0L, "0"},
        {-0.2L, "-0.2"},
        {82.8L, "82.8"},
        {10000, "10000"},
        {100000, "1e+05"},
        {120000, "120000"},
        {1200000, "1200000"},
        {1.2e15L, "1.2e+15"},
        {123456789012.3L, "123456789012.3"},
        {0.001L, "0.001"},
        {0.0001L, "1e-04"},
        {0.00012L, "0.00012"},
        {1.5e-7L, "1.5e-07"},
        {1e21L, "1e+21"},
    };
    for (const auto& [percent, text] : cases) {
        SaveFacts facts;
        facts.reloadPercent = percent;
        const ReportRow row = judgedRow("f", "t", reading(facts), kDefaults);
        EXPECT_EQ(csvLine(row), "f,t,false,,,,0,-1,0," + std::string(text) + ",false,45,green," +
                                    kBlankCsv + ",\n");
        EXPECT_NE(jsonLine(row).find(",\"reloadPercent\":" + std::string(text) + ","),
                  std::string::npos);
    }
}

TEST(ReportRowTest, ParametersThatFailForEverySaveAreRefused) {
    const struct {
        const char *days, *sessions, *minutes, *message;
    } refused[] = {
        // Converted in the control's order: days, sessions, minutes.
        {"abc", "xyz", "q", "'abc' is not a valid integer value"},
        {"30", "xyz", "q", "'xyz' is not a valid floating point value"},
        {"30", "1e4932", "q", "'q' is not a valid integer value"},
        {"30", "1e4932", "30", "Floating point overflow"},
        // A negative allowance beyond 64 bits, whatever the playing time.
        {"30", "-1e30", "30", "Invalid floating point operation"},
    };
    for (const auto& r : refused) {
        try {
            parseReportParameters(r.days, r.sessions, r.minutes, ".");
            ADD_FAILURE() << r.message;
        } catch (const CoreError& e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
    // Only a save without playing time meets this one.
    const ReloadParameters taken = parseReportParameters("$1E", " 2,5 ", "-5", ",");
    EXPECT_EQ(taken.days, 30);
    EXPECT_EQ(taken.sessionsPerDay, 2.5L);
    EXPECT_EQ(taken.minSessionMinutes, -5);
    EXPECT_NO_THROW(parseReportParameters("30", "1e18", "30", "."));
}

TEST(Utf8TextTest, NamesCountAsATerminalShowsThem) {
    EXPECT_EQ(shownCharacterCount("plain.sav"), 9u);
    EXPECT_EQ(shownCharacterCount("\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.sav"), 8u);  // UTF-8
    EXPECT_EQ(shownCharacterCount("\xD1\xEE\xF5\xF0.sav"), 8u);                  // CP1251: one each
    EXPECT_EQ(shownCharacterCount("\xE2\x82"), 2u);                              // cut short
}

}  // namespace
}  // namespace vexmoor::core
