// Competition profiles: the strict reading of their JSON, the check of a save's identity,
// and the profile's verdict in each form of a report row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/judge/CompetitionProfile.h"
#include "core/report/ReportRow.h"
#include "core/util/CoreError.h"
#include "core/util/JsonReader.h"

namespace vexmoor::core {
namespace {

std::string errorOf(std::string_view json) {
    try {
        parseCompetitionProfile(json);
    } catch (const CoreError& e) {
        return e.message();
    }
    return "accepted";
}

// The check of a save known by its identity alone (no GAME record read).
ProfileVerdict checkProfile(const CompetitionProfile& profile, const SaveIdentity& identity) {
    return vexmoor::core::checkProfile(profile, SaveReading{{}, identity, Integrity::Ok});
}

TEST(JsonReaderTest, ReadsEachKindOfValue) {
    const JsonValue document = readJson(
        " {\"a\": [true, false, null, -12.5e1, 0, 1E2],\r\n\t\"b\\u00e9\\n\": "
        "\"\\\"\\\\\\/\\b\\f\\r\\t\\ud83d\\ude00\xC3\xA9\", \"c\": {}} ");
    ASSERT_EQ(document.kind, JsonValue::Kind::Object);
    ASSERT_EQ(document.members.size(), 3u);
    const std::vector<JsonValue>& items = document.members[0].second.items;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_TRUE(items[0].flag);
    EXPECT_EQ(items[1].kind, JsonValue::Kind::Bool);
    EXPECT_FALSE(items[1].flag);
    EXPECT_EQ(items[2].kind, JsonValue::Kind::Null);
    EXPECT_EQ(items[3].number, -125);
    EXPECT_EQ(items[4].number, 0);
    EXPECT_EQ(items[5].number, 100);
    EXPECT_EQ(document.members[1].first, "b\xC3\xA9\n");
    EXPECT_EQ(document.members[1].second.text, "\"\\/\b\f\r\t\xF0\x9F\x98\x80\xC3\xA9");
    EXPECT_EQ(document.members[2].second.kind, JsonValue::Kind::Object);
}

TEST(CompetitionProfileTest, ReadsEveryKey) {
    const CompetitionProfile profile = parseCompetitionProfile(R"({
        "name": "COTM", "version": ["24.10", "24.8"], "difficulty": "Deity",
        "mapSize": ["Standard", "Large"], "minPlayers": 8,
        "requiredRules": ["preserveRandomSeed", "spaceRaceVictory"],
        "forbiddenRules": ["regicide"], "noFootprint": true})");
    EXPECT_EQ(profile.name, "COTM");
    EXPECT_EQ(profile.versions, (std::vector<SaveVersion>{{24, 10}, {24, 8}}));
    EXPECT_EQ(profile.difficulties, (std::vector<LevelChoice>{{6, "Deity"}}));
    EXPECT_EQ(profile.mapSizes, (std::vector<LevelChoice>{{2, "Standard"}, {3, "Large"}}));
    EXPECT_EQ(profile.minPlayers, 8);
    EXPECT_EQ(profile.requiredRules, 0x102u);
    EXPECT_EQ(profile.forbiddenRules, 0x800u);
    EXPECT_TRUE(profile.noFootprint);

    const CompetitionProfile bare = parseCompetitionProfile(R"({"name":"any game"})");
    EXPECT_TRUE(bare.versions.empty() && bare.difficulties.empty() && bare.mapSizes.empty());
    EXPECT_FALSE(bare.minPlayers || bare.noFootprint);
    EXPECT_EQ(bare.requiredRules | bare.forbiddenRules, 0u);
}

TEST(CompetitionProfileTest, RefusesWhatIsNotAValidProfile) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 1, column 1: unexpected end of the text"},
        {"[]", "the profile must be a JSON object"},
        {R"({"name":"x",})", "line 1, column 13: expected a key in quotes"},
        {"{\"name\":\"x\"}\n// rules", "line 2, column 1: text after the end of the document"},
        {R"({"name":"x","name":"y"})", "line 1, column 19: the key \"name\" appears twice"},
        {R"({"name":'x'})", "line 1, column 9: expected a value"},
        {"{\"name\":\"\xE9t\xE9\"}", "line 1, column 10: bytes that are not UTF-8"},
        {"{\"name\":\"a\tb\"}", "line 1, column 11: a control character inside a string"},
        {R"({"name":"\ud800"})", "line 1, column 16: a lone surrogate"},
        {R"({"name":"x","minPlayers":08})", "line 1, column 27: expected '}'"},
        {R"({"name":"x","minPlayers":1.})", "expected a digit after the decimal point"},
        {std::string(40, '[') + std::string(40, ']'), "nested too deeply"},
        {R"({"version":"24.10"})", "the profile has no \"name\""},
        {R"({"name":""})", "\"name\": must not be empty"},
        {R"({"name":"x","players":8})", "unknown key \"players\""},
        {R"({"name":"x","version":"Conquests"})",
         "\"version\": \"Conquests\" is not a save's version such as \"24.10\""},
        {R"({"name":"x","version":["24.10","24"]})",
         "\"version\": \"24\" is not a save's version such as \"24.10\""},
        {R"({"name":"x","version":24.10})", "\"version\": must be a string or an array of strings"},
        // Versions the game never wrote: an unknown major, a minor where none is stored or
        // none where one is, a minor of three digits.
        {R"({"name":"x","version":"21.10"})", "\"21.10\" is not a save's version"},
        {R"({"name":"x","version":"14.07"})", "\"14.07\" is not a save's version"},
        {R"({"name":"x","version":"18"})", "\"18\" is not a save's version"},
        {R"({"name":"x","version":"24.100"})", "\"24.100\" is not a save's version"},
        {R"({"name":"x","version":"24.-1"})", "\"24.-1\" is not a save's version"},
        {R"({"name":"x","difficulty":"Deityy"})",
         "\"difficulty\": \"Deityy\" is not a standard difficulty level (Chieftain, Warlord, "
         "Regent, Monarch, Emperor, Demigod, Deity or Sid)"},
        {R"({"name":"x","mapSize":["Small","Medium"]})",
         "\"mapSize\": \"Medium\" is not a standard world size"},
        {R"({"name":"x","difficulty":6.5})",
         "\"difficulty\": a level must be a whole number from 0 to 63"},
        {R"({"name":"x","mapSize":[2,-1]})",
         "\"mapSize\": a level must be a whole number from 0 to 63"},
        {R"({"name":"x","difficulty":[true]})",
         "\"difficulty\": must be a name, a level or an array of them"},
        {R"({"name":"x","difficulty":[]})", "\"difficulty\": must name at least one value"},
        {R"({"name":"x","mapSize":["Huge",""]})", "\"mapSize\": holds an empty name"},
        {R"({"name":"x","minPlayers":"8"})", "\"minPlayers\": must be a number, not a string"},
        {R"({"name":"x","minPlayers":8.5})", "\"minPlayers\": must be a whole number from 1 to 64"},
        {R"({"name":"x","minPlayers":0})", "\"minPlayers\": must be a whole number from 1 to 64"},
        {R"({"name":"x","requiredRules":"regicide"})",
         "\"requiredRules\": must be an array, not a string"},
        {R"({"name":"x","forbiddenRules":["Regicide"]})",
         "\"forbiddenRules\": \"Regicide\" is not a rule this program reads"},
        {R"({"name":"x","requiredRules":["regicide"],"forbiddenRules":["elimination","regicide"]})",
         "the rule \"regicide\" is both required and forbidden"},
        {R"({"name":"x","noFootprint":1})", "\"noFootprint\": must be true or false, not a number"},
    };
    for (const auto& [json, message] : cases) {
        const std::string error = errorOf(json);
        EXPECT_NE(error.find(message), std::string::npos) << json << "\n  gave: " << error;
    }
}

// A profile read from a file: the messages every face shows name the file.
TEST(CompetitionProfileTest, ReadFromAFileNamesItInTheMessage) {
    EXPECT_EQ(readCompetitionProfile("deity.json", R"({"name": "Deity"})").name, "Deity");
    const std::string largest(kLargestProfileBytes, ' ');
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{\"name\": 1}",
         "The profile \"deity.json\" is not valid: line 1, column 10: \"name\": must be a string, "
         "not a number"},
        {"",
         "The profile \"deity.json\" is not valid: line 1, column 1: unexpected end of the text"},
        {largest,
         "The profile \"deity.json\" is not valid: line 1, column 1048577: unexpected end of the "
         "text"},
        {largest + " ", "The profile \"deity.json\" is too large"},
    };
    for (const auto& [text, message] : cases) {
        try {
            readCompetitionProfile("deity.json", text);
            ADD_FAILURE() << "accepted: " << text.substr(0, 40);
        } catch (const CoreError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    EXPECT_EQ(unreadableProfileMessage("p.json", "No such file or directory"),
              "Cannot read the profile \"p.json\": No such file or directory");
}

// The identity of a standard single-player Conquests game on Deity.
SaveIdentity deityGame() {
    SaveIdentity identity;
    identity.version = SaveVersion{24, 10};
    identity.difficulty = 6;
    identity.difficultyName = ShortName("Deity");
    identity.worldSize = 2;
    identity.worldSizeName = ShortName("Standard");
    identity.players = 9;
    identity.rules = 0x11Fu;  // the five victories and preserveRandomSeed
    return identity;
}

TEST(CompetitionProfileTest, NamesEachRuleASaveBreaks) {
    const CompetitionProfile profile = parseCompetitionProfile(R"({
        "name": "COTM", "version": "24.10", "difficulty": ["deity", "Sid"],
        "mapSize": "Standard", "minPlayers": 8, "requiredRules": ["preserveRandomSeed"],
        "forbiddenRules": ["respawnAiPlayers", "regicide"], "noFootprint": true})");

    SaveIdentity smaller = deityGame();
    smaller.version = SaveVersion{24, 8};
    smaller.difficulty = 4;
    smaller.difficultyName = ShortName("Emperor");
    smaller.worldSize = 1;
    smaller.worldSizeName = ShortName("Small");
    smaller.players = 7;
    smaller.rules = 0x880u;
    smaller.footprint.c3mt = true;
    smaller.footprint.c3xTrailerSize = 16;
    SaveIdentity unread;  // a file whose identity could not be read

    const std::pair<SaveIdentity, std::vector<std::string>> cases[] = {
        {deityGame(), {}},
        {smaller,
         {"version 24.08, not 24.10", "difficulty Emperor, not deity or Sid",
          "map size Small, not Standard", "7 players, fewer than 8", "rule respawnAiPlayers is on",
          "rule preserveRandomSeed is off", "rule regicide is on", "touched by C3MT, C3X"}},
        {unread,
         {"version unknown", "difficulty unknown", "map size unknown", "players unknown",
          "rules unknown"}},
    };
    for (const auto& [identity, reasons] : cases) {
        const ProfileVerdict verdict = checkProfile(profile, identity);
        EXPECT_EQ(verdict.name, "COTM");
        EXPECT_EQ(verdict.reasons, reasons);
        EXPECT_EQ(verdict.ok, reasons.empty());
    }
    // A profile without a key checks nothing of it.
    EXPECT_TRUE(checkProfile(parseCompetitionProfile(R"({"name":"any"})"), unread).ok);
}

// A profile can name the game of the competition's start file: a save of any other game
// fails it, whatever else it meets.
TEST(CompetitionProfileTest, NamesTheGameByFingerprintAndSeed) {
    const CompetitionProfile profile =
        parseCompetitionProfile(R"({"name":"COTM","fingerprint":"00ff00FF12345678","seed":7})");
    EXPECT_EQ(profile.fingerprint, 0x00ff00ff12345678u);
    EXPECT_EQ(profile.seed, 7u);

    SaveIdentity same = deityGame();
    same.fingerprint = 0x00ff00ff12345678u;
    same.worldSeed = 7;
    SaveIdentity other = same;
    other.fingerprint = 0xabcdef0123456789u;
    other.worldSeed = 4294967295u;
    const std::pair<SaveIdentity, std::vector<std::string>> cases[] = {
        {same, {}},
        {other,
         {"another game: fingerprint abcdef0123456789, not 00ff00ff12345678",
          "another map: seed 4294967295, not 7"}},
        {SaveIdentity{}, {"fingerprint unknown", "seed unknown"}},
    };
    for (const auto& [identity, reasons] : cases)
        EXPECT_EQ(checkProfile(profile, identity).reasons, reasons);

    const std::pair<std::string, std::string> refused[] = {
        {R"({"name":"x","fingerprint":"00ff00ff1234567"})",
         "line 1, column 27: \"fingerprint\": must be 16 hexadecimal digits"},
        {R"({"name":"x","fingerprint":"00ff00ff1234567g"})",
         "line 1, column 27: \"fingerprint\": must be 16 hexadecimal digits"},
        {R"({"name":"x","fingerprint":1})",
         "line 1, column 27: \"fingerprint\": must be a string, not a number"},
        {R"({"name":"x","seed":-1})",
         "line 1, column 20: \"seed\": must be a whole number from 0 to 4294967295"},
        {R"({"name":"x","seed":4294967296})",
         "line 1, column 20: \"seed\": must be a whole number from 0 to 4294967295"},
        {R"({"name":"x","seed":1.5})",
         "line 1, column 20: \"seed\": must be a whole number from 0 to 4294967295"},
        {R"({"name":"x","seed":"7"})",
         "line 1, column 20: \"seed\": must be a number, not a string"},
    };
    for (const auto& [json, message] : refused)
        EXPECT_EQ(errorOf(json), message) << json;
}

// Levels and standard names: a standard name is its level's number, which the save's level
// must be, whatever the save's rules call it; a level the save's level likewise.
TEST(CompetitionProfileTest, LevelsAndStandardNames) {
    const CompetitionProfile profile = parseCompetitionProfile(R"({
        "name": "P", "version": ["24.8", "14"], "difficulty": ["deity", 7], "mapSize": 2})");
    EXPECT_EQ(profile.versions, (std::vector<SaveVersion>{{24, 8}, {14, std::nullopt}}));
    EXPECT_EQ(profile.difficulties, (std::vector<LevelChoice>{{6, "deity"}, {7, ""}}));
    EXPECT_EQ(profile.mapSizes, (std::vector<LevelChoice>{{2, ""}}));

    struct Case {
        const char* save;
        SaveVersion version;
        std::optional<std::int32_t> difficulty;
        std::optional<std::string_view> difficultyName;
        std::optional<std::int32_t> worldSize;
        std::optional<std::string_view> worldSizeName;
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {"standard Deity", {24, 8}, 6, "Deity", 2, "Standard", {}},
        {"the original game", {14, std::nullopt}, 6, "Deity", 2, "Standard", {}},
        {"custom level 7", {24, 8}, 7, "Godlike", 2, "Big", {}},
        {"other rules' name for level 6", {24, 8}, 6, "Godlike", 2, "Standard", {}},
        {"rules that call level 0 Deity",
         {24, 8},
         0,
         "Deity",
         2,
         "Standard",
         {"difficulty Deity (level 0), not deity (level 6) or level 7"}},
        {"a level without a name",
         {24, 10},
         8,
         std::nullopt,
         3,
         "Large",
         {"version 24.10, not 24.08 or 14", "difficulty level 8, not deity (level 6) or level 7",
          "map size Large (level 3), not level 2"}},
        {"nothing read",
         {24, 8},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"difficulty unknown", "map size unknown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        SaveIdentity identity;
        identity.version = c.version;
        identity.difficulty = c.difficulty;
        if (c.difficultyName) identity.difficultyName = ShortName(*c.difficultyName);
        identity.worldSize = c.worldSize;
        if (c.worldSizeName) identity.worldSizeName = ShortName(*c.worldSizeName);
        EXPECT_EQ(checkProfile(profile, identity).reasons, c.reasons);
    }
}

TEST(CompetitionProfileTest, TheVerdictInEachFormOfARow) {
    const CompetitionProfile profile =
        parseCompetitionProfile(R"({"name":"Deity \"cup\"","minPlayers":8,"mapSize":"standard"})");
    SaveReading reading;
    reading.facts.gameRecord = true;
    reading.identity = deityGame();
    ReportRow passed = judgedRow("a.sav", "t", reading, ReloadParameters{});
    reading.identity.players = 4;
    ReportRow failed = judgedRow("b.sav", "t", reading, ReloadParameters{});
    ReportRow unloaded = unloadedRow("c.sav", "gone");
    for (ReportRow* row : {&passed, &failed, &unloaded})
        checkRowProfile(*row, profile);
    EXPECT_FALSE(unloaded.profile);

    const auto ending = [](const std::string& text, std::string_view end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(ending(jsonLine(failed), R"("profile":{"name":"Deity \"cup\"","ok":false,)"
                                         R"("reasons":["4 players, fewer than 8"]}})"
                                         "\n"))
        << jsonLine(failed);
    EXPECT_TRUE(ending(jsonLine(passed),
                       R"("profile":{"name":"Deity \"cup\"","ok":true,"reasons":[]}})"
                       "\n"));
    EXPECT_TRUE(ending(csvHeader(ProfileColumn::Shown), ",footprint,profile,error\n"));
    EXPECT_TRUE(ending(csvHeader(), ",footprint,error\n"));
    EXPECT_TRUE(
        ending(csvLine(failed, ProfileColumn::Shown), ",\"failed: 4 players, fewer than 8\",\n"));
    EXPECT_TRUE(ending(csvLine(passed, ProfileColumn::Shown), ",ok,\n"));
    EXPECT_TRUE(ending(csvLine(unloaded, ProfileColumn::Shown), ",,gone\n"));
    EXPECT_EQ(csvLine(unloaded, ProfileColumn::Shown).size(), csvLine(unloaded).size() + 1);
    EXPECT_EQ(csvLine(failed), csvLine(judgedRow("b.sav", "t", reading, ReloadParameters{})));

    const std::vector<std::string> cells = tableCells(failed, ".", ProfileColumn::Shown);
    EXPECT_EQ(cells.back(), "failed: 4 players, fewer than 8");
    EXPECT_EQ(cells.size(), reportColumns(ProfileColumn::Shown).size());
    EXPECT_EQ(tableCells(failed, ".").size(), reportColumns().size());
    EXPECT_EQ(reportColumns(ProfileColumn::Shown).back().header, "Profile");
    EXPECT_EQ(reportColumns().back().header, "Integrity");
    EXPECT_EQ(sortValues(failed, ProfileColumn::Shown).size(), cells.size());
}

// The later keys: each refusal names the line and column of the value or key at fault.
TEST(CompetitionProfileTest, RefusesMisspeltRulesWhereTheyStand) {
    const std::pair<std::string, std::string> cases[] = {
        {"{\"name\":\"x\",\n \"minOponents\": 4}", "line 2, column 2: unknown key \"minOponents\""},
        {R"({"name":"x","minOpponents":{"Tiny":2,"Medium":3}})",
         "line 1, column 38: \"minOpponents\": \"Medium\" is not a standard world size"},
        {R"({"name":"x","minOpponents":{"Tiny":-2}})",
         "line 1, column 36: \"minOpponents\": must be a whole number from 0 to 63"},
        {R"({"name":"x","minOpponents":{}})",
         "line 1, column 28: \"minOpponents\": must name at least one world size"},
        {R"({"name":"x","minOpponents":"4"})",
         "\"minOpponents\": must be a number or an object of numbers by world size, not a string"},
        {R"({"name":"x","refusedMarks":["C3MT","C3Y"]})",
         "line 1, column 36: \"refusedMarks\": \"C3Y\" is not a mark this program reads (C3MT, "
         "Powerbar, MegaTrainer XL or C3X)"},
        {R"({"name":"x","allowedMarks":["C3MT"],"refusedMarks":["C3X"]})",
         "line 1, column 37: give either \"allowedMarks\" or \"refusedMarks\", not both"},
        {R"({"name":"x","noFootprint":true,"allowedMarks":["C3MT"]})",
         "line 1, column 32: give either \"noFootprint\" or \"allowedMarks\", not both"},
        {R"({"name":"x","turn":{"from":10,"to":5}})",
         "line 1, column 20: \"turn\": \"from\" 10 is after \"to\" 5"},
        {R"({"name":"x","turn":{"form":10}})", "line 1, column 21: \"turn\": \"form\" is not"},
        {R"({"name":"x","turn":-1})", "\"turn\": must be a whole number from 0 to 100000"},
        {R"({"name":"x","year":{}})", "\"year\": must give \"from\", \"to\" or both"},
        {R"({"name":"x","year":"4000 BC"})",
         "\"year\": must be a number or an object with \"from\" and \"to\", not a string"},
        {R"({"name":"x","victory":"won"})",
         "line 1, column 23: \"victory\": \"won\" is not \"any\""},
        {R"({"name":"x","victory":true})", "\"victory\": must be a string, not true or false"},
        {R"({"name":"x","startFiles":[{"name":"Open","fingerprint":"12"}]})",
         "line 1, column 56: \"fingerprint\": must be 16 hexadecimal digits"},
        {R"({"name":"x","startFiles":[{"name":"Open","seed":1},{"name":"Open","seed":2}]})",
         "line 1, column 60: \"startFiles\": the name \"Open\" appears twice"},
        {R"({"name":"x","startFiles":[{"seed":1}]})",
         "line 1, column 27: \"startFiles\": each needs a \"name\""},
        {R"({"name":"x","startFiles":[{"name":"Open"}]})",
         "\"startFiles\": \"Open\" names no rule (it takes \"name\", \"fingerprint\" and "
         "\"seed\")"},
        {R"({"name":"x","startFiles":[{"name":"Open","sead":1}]})",
         "line 1, column 42: \"startFiles\": unknown key \"sead\""},
        {R"({"name":"x","seed":1,"startFiles":[{"name":"Open","seed":1}]})",
         "line 1, column 22: give either \"startFiles\" or \"seed\", not both"},
        {R"({"name":"x","startFiles":["Open"]})",
         "\"startFiles\": each must be an object, not a string"},
        {R"({"name":"x","saves":[]})", "\"saves\": must name at least one"},
        {"{\"name\":\"x\",\"saves\":[\n  {\"name\":\"start\",\"yaer\":-4000}]}",
         "line 2, column 19: \"saves\": unknown key \"yaer\" (each takes \"name\", \"turn\", "
         "\"year\" and \"victory\")"},
        {"{\"name\":\"x\",\"saves\":[\n  {\"name\":\"end\",\"victory\":\"humans\"}]}",
         "line 2, column 27: \"victory\": \"humans\" is not \"any\""},
        {R"({"name":"x","requiredRules":["regicide"],"forbiddenRules":["regicide"]})",
         "line 1, column 59: the rule \"regicide\" is both required and forbidden"},
    };
    for (const auto& [json, message] : cases) {
        const std::string error = errorOf(json);
        EXPECT_NE(error.find(message), std::string::npos) << json << "\n  gave: " << error;
    }
}

TEST(CompetitionProfileTest, ReadsTheLaterKeys) {
    const CompetitionProfile profile = parseCompetitionProfile(R"({
        "name": "HoF", "minOpponents": {"tiny": 2, "Standard": 4, "5": 9},
        "refusedMarks": ["c3x"], "turn": {"to": 5}, "year": -4000, "victory": "human",
        "startFiles": [{"name": "Open", "fingerprint": "00000000000000ff", "seed": 7},
                       {"name": "Predator", "seed": 8}],
        "saves": [{"name": "start", "turn": 0}, {"name": "end", "victory": "any"}]})");
    EXPECT_EQ(profile.minOpponents, (std::vector<OpponentMinimum>{{LevelChoice{0, "tiny"}, 2},
                                                                  {LevelChoice{2, "Standard"}, 4},
                                                                  {LevelChoice{5, ""}, 9}}));
    EXPECT_EQ(profile.refusedMarks, 8u);
    EXPECT_FALSE(profile.allowedMarks);
    EXPECT_EQ(profile.moment, (SaveMoment{NumberRange{std::nullopt, 5}, NumberRange{-4000, -4000},
                                          VictoryRule::Human}));
    EXPECT_EQ(profile.startFiles,
              (std::vector<StartFile>{{"Open", 0xffu, 7u}, {"Predator", std::nullopt, 8u}}));
    EXPECT_EQ(profile.saves, (std::vector<AskedSave>{{"start", {NumberRange{0, 0}, {}, {}}},
                                                     {"end", {{}, {}, VictoryRule::Any}}}));
    EXPECT_EQ(parseCompetitionProfile(R"({"name":"x","allowedMarks":[]})").allowedMarks, 0u);
    EXPECT_EQ(parseCompetitionProfile(R"({"name":"x","minOpponents":3})").minOpponents,
              (std::vector<OpponentMinimum>{{std::nullopt, 3}}));
}

// A save with a GAME record at a turn and year, won by winner (none: the game goes on).
SaveReading savedAt(std::int32_t turn, std::int32_t year, std::optional<std::int32_t> winner) {
    SaveReading reading;
    reading.facts.gameRecord = true;
    reading.facts.turnAsRead = turn;
    reading.facts.turn = turn;
    reading.facts.year = year;
    reading.identity = deityGame();
    reading.identity.humanPlayerBits = 0x2;  // player 1
    reading.identity.state = winner ? GameState::Won : GameState::Running;
    reading.identity.winner = winner;
    return reading;
}

TEST(CompetitionProfileTest, TheMomentOfTheGameASaveIsAskedFor) {
    const CompetitionProfile start =
        parseCompetitionProfile(R"({"name":"QSC","turn":{"from":0,"to":10},"year":-1000})");
    const CompetitionProfile late =
        parseCompetitionProfile(R"({"name":"late","turn":{"from":100}})");
    const CompetitionProfile early =
        parseCompetitionProfile(R"({"name":"early","year":{"to":-2000}})");
    const CompetitionProfile won = parseCompetitionProfile(R"({"name":"GOTM","victory":"human"})");
    const CompetitionProfile anyWin = parseCompetitionProfile(R"({"name":"any","victory":"any"})");
    SaveReading noRecord = savedAt(0, -4000, std::nullopt);
    noRecord.facts = SaveFacts{};
    noRecord.identity.state = GameState::Unknown;
    SaveReading beyond = savedAt(600, -4000, std::nullopt);  // the year is turn 0's
    beyond.facts.calendar = TurnCalendar::BeyondStandard;
    SaveReading beyondScenario = savedAt(1200, -4000, std::nullopt);
    beyondScenario.facts.calendar = TurnCalendar::BeyondScenario;
    SaveReading scenario = savedAt(600, 1700, std::nullopt);  // within the save's turn limit
    scenario.facts.calendar = TurnCalendar::Scenario;
    SaveReading inMonths = savedAt(5, 0, std::nullopt);
    inMonths.facts.year.reset();  // a scale in months or weeks
    inMonths.facts.calendar = TurnCalendar::Scenario;
    SaveReading wonByAi = savedAt(300, 1500, 3);
    SaveReading winnerUnread = savedAt(300, 1500, std::nullopt);
    winnerUnread.identity.state = GameState::Won;
    SaveReading humansUnread = savedAt(300, 1500, 1);
    humansUnread.identity.humanPlayerBits.reset();

    const struct {
        const CompetitionProfile& profile;
        SaveReading reading;
        std::vector<std::string> reasons;
    } cases[] = {
        {start, savedAt(10, -1000, std::nullopt), {}},
        {start, savedAt(11, -1000, std::nullopt), {"turn 11, not 0 to 10"}},
        {start, savedAt(5, -1025, std::nullopt), {"year -1025, not -1000"}},
        {start, noRecord, {"turn unknown", "year unknown"}},
        {start, beyond, {"turn 600, not 0 to 10", "year unknown (beyond the standard calendar)"}},
        {early, beyond, {"year unknown (beyond the standard calendar)"}},
        {early, beyondScenario, {"year unknown (beyond the save's calendar)"}},
        {start, scenario, {"turn 600, not 0 to 10", "year 1700, not -1000"}},
        {start, inMonths, {"year unknown"}},
        {late, savedAt(99, 1000, std::nullopt), {"turn 99, before 100"}},
        {late, savedAt(100, 1000, std::nullopt), {}},
        {early, savedAt(30, -1950, std::nullopt), {"year -1950, after -2000"}},
        {won, savedAt(300, 1500, 1), {}},
        {won, savedAt(300, 1500, std::nullopt), {"no victory stored"}},
        {won, wonByAi, {"won by player 3, not by a human player"}},
        {won, winnerUnread, {"winner unknown"}},
        {won, humansUnread, {"human players unknown"}},
        {won, noRecord, {"victory unknown"}},
        {anyWin, wonByAi, {}},
        {anyWin, winnerUnread, {}},
    };
    for (const auto& c : cases) {
        const ProfileVerdict verdict = vexmoor::core::checkProfile(c.profile, c.reading);
        EXPECT_EQ(verdict.reasons, c.reasons)
            << c.profile.name << " at turn " << c.reading.facts.turn;
        EXPECT_FALSE(verdict.saves || verdict.startFiles);
    }
}

// A profile that asks for several saves: each save must be one of them, and its verdict
// says which.
TEST(CompetitionProfileTest, TheSavesACompetitionAsksFor) {
    const CompetitionProfile profile = parseCompetitionProfile(R"({"name":"HoF","saves":[
        {"name":"4000 BC","turn":0,"year":-4000},{"name":"after the victory","victory":"human"}]})");
    const struct {
        SaveReading reading;
        std::vector<std::string> saves;
        std::vector<std::string> reasons;
    } cases[] = {
        {savedAt(0, -4000, std::nullopt), {"4000 BC"}, {}},
        {savedAt(250, 1400, 1), {"after the victory"}, {}},
        {savedAt(0, -4000, 1), {"4000 BC", "after the victory"}, {}},
        {savedAt(1, -3950, std::nullopt),
         {},
         {"not a save the profile asks for: 4000 BC (turn 1, not 0 and year -3950, not -4000) or "
          "after the victory (no victory stored)"}},
    };
    for (const auto& c : cases) {
        const ProfileVerdict verdict = vexmoor::core::checkProfile(profile, c.reading);
        EXPECT_EQ(verdict.saves, c.saves);
        EXPECT_EQ(verdict.reasons, c.reasons);
    }
}

TEST(CompetitionProfileTest, OpponentsByMapSizeAndMarksOneByOne) {
    const CompetitionProfile hof = parseCompetitionProfile(R"({"name":"HoF",
        "minOpponents":{"Tiny":2,"Small":3,"Standard":4,"Large":6,"Huge":8},
        "refusedMarks":["C3X"]})");
    const CompetitionProfile anySize =
        parseCompetitionProfile(R"({"name":"any","minOpponents":5,"allowedMarks":["C3MT"]})");
    SaveIdentity standard = deityGame();  // 9 players: 8 opponents
    standard.players = 5;
    standard.footprint.c3mt = true;
    SaveIdentity huge = deityGame();
    huge.worldSize = 4;
    huge.worldSizeName = ShortName("Huge");
    huge.footprint.c3xTrailerSize = 12;
    huge.footprint.powerbar = true;
    huge.players = 8;
    SaveIdentity custom = deityGame();
    custom.worldSizeName = ShortName("Vast");
    custom.worldSize = 5;
    custom.players = 1;
    SaveIdentity misnamed = deityGame();  // rules that call their first size "Huge"
    misnamed.worldSize = 0;
    misnamed.worldSizeName = ShortName("Huge");
    misnamed.players = 2;
    SaveIdentity unnamed = misnamed;
    unnamed.worldSizeName.reset();
    SaveIdentity nameOnly = huge;
    nameOnly.worldSize.reset();
    SaveIdentity unread;

    const struct {
        const CompetitionProfile& profile;
        SaveIdentity identity;
        std::vector<std::string> reasons;
    } cases[] = {
        {hof, deityGame(), {}},
        {hof, standard, {}},
        {hof, huge, {"7 opponents, fewer than 8 on a Huge map", "touched by C3X"}},
        {hof, custom, {}},  // no minimum for a size the profile does not name
        {hof, misnamed, {"1 opponent, fewer than 2 on a Huge (level 0) map"}},
        {hof, unnamed, {"1 opponent, fewer than 2 on a level 0 map"}},
        {hof, nameOnly, {"map size unknown", "touched by C3X"}},
        {hof, unread, {"map size unknown"}},
        {anySize, standard, {"4 opponents, fewer than 5"}},
        {anySize, custom, {"0 opponents, fewer than 5"}},
        {anySize, huge, {"touched by Powerbar, C3X"}},
        {anySize, unread, {"players unknown"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkProfile(c.profile, c.identity).reasons, c.reasons) << c.profile.name;
    huge.players = 9;
    EXPECT_EQ(checkProfile(hof, huge).reasons, std::vector<std::string>{"touched by C3X"});
    // Every reason once, also where two rules cannot read the same value.
    EXPECT_EQ(checkProfile(parseCompetitionProfile(
                               R"({"name":"x","mapSize":"Huge","minOpponents":{"Huge":8}})"),
                           unread)
                  .reasons,
              std::vector<std::string>{"map size unknown"});
}

TEST(CompetitionProfileTest, SeveralStartFiles) {
    const CompetitionProfile profile = parseCompetitionProfile(R"({"name":"COTM","startFiles":[
        {"name":"Open","fingerprint":"00000000000000a1","seed":1},
        {"name":"Conquest","fingerprint":"00000000000000a2","seed":2},
        {"name":"Predator","fingerprint":"00000000000000a3","seed":3},
        {"name":"Predator too","fingerprint":"00000000000000a3"}]})");
    const auto game = [](std::optional<std::uint64_t> fingerprint,
                         std::optional<std::uint32_t> seed) {
        SaveIdentity identity = deityGame();
        identity.fingerprint = fingerprint;
        identity.worldSeed = seed;
        return identity;
    };
    const struct {
        SaveIdentity identity;
        std::vector<std::string> startFiles;
        std::vector<std::string> reasons;
    } cases[] = {
        {game(0xa2, 2), {"Conquest"}, {}},
        {game(0xa3, 3), {"Predator", "Predator too"}, {}},
        {game(0xb0, 9),
         {},
         {"another game: fingerprint 00000000000000b0, not 00000000000000a1 (Open), "
          "00000000000000a2 (Conquest) or 00000000000000a3 (Predator, Predator too)",
          "another map: seed 9, not 1 (Open), 2 (Conquest) or 3 (Predator)"}},
        {game(0xa1, 2),
         {},
         {"another game: fingerprint 00000000000000a1 and seed 2 are of different start files"}},
        {game(std::nullopt, 1), {}, {"fingerprint unknown"}},
    };
    for (const auto& c : cases) {
        const ProfileVerdict verdict = checkProfile(profile, c.identity);
        EXPECT_EQ(verdict.startFiles, c.startFiles);
        EXPECT_EQ(verdict.reasons, c.reasons);
    }
}

// The start files and saves a verdict names, in each form of a row.
TEST(CompetitionProfileTest, TheMatchedStartFileAndSaveInEachForm) {
    const CompetitionProfile profile = parseCompetitionProfile(R"({"name":"HoF","minPlayers":8,
        "startFiles":[{"name":"Open","seed":7}],"saves":[{"name":"4000 BC","year":-4000}]})");
    SaveReading reading = savedAt(0, -4000, std::nullopt);
    reading.identity.worldSeed = 7;
    ReportRow passed = judgedRow("a.sav", "t", reading, ReloadParameters{});
    reading.identity.players = 4;
    reading.identity.worldSeed = 8;
    ReportRow failed = judgedRow("b.sav", "t", reading, ReloadParameters{});
    checkRowProfile(passed, profile);
    checkRowProfile(failed, profile);
    EXPECT_NE(jsonLine(passed).find(R"("profile":{"name":"HoF","ok":true,"reasons":[],)"
                                    R"("startFiles":["Open"],"saves":["4000 BC"]})"),
              std::string::npos)
        << jsonLine(passed);
    EXPECT_NE(jsonLine(failed).find(R"("startFiles":[],"saves":["4000 BC"]})"), std::string::npos);
    EXPECT_EQ(tableCells(passed, ".", ProfileColumn::Shown).back(),
              "ok (start file Open, save 4000 BC)");
    EXPECT_EQ(tableCells(failed, ".", ProfileColumn::Shown).back(),
              "failed (save 4000 BC): 4 players, fewer than 8; another map: seed 8, not 7 (Open)");
    EXPECT_NE(csvLine(failed, ProfileColumn::Shown)
                  .find(",\"failed (save 4000 BC): 4 players, fewer than 8; another map: seed 8, "
                        "not 7 (Open)\","),
              std::string::npos);
}

}  // namespace
}  // namespace vexmoor::core
