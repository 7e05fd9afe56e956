// Competition profiles: the strict reading of their JSON, the check of a save's identity,
// and the profile's verdict in each form of a report row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/CompetitionProfile.h"
#include "core/CoreError.h"
#include "core/JsonReader.h"
#include "core/ReportRow.h"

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
         "The profile \"deity.json\" is not valid: \"name\": must be a string, not a number"},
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
         "\"fingerprint\": must be 16 hexadecimal digits"},
        {R"({"name":"x","fingerprint":"00ff00ff1234567g"})",
         "\"fingerprint\": must be 16 hexadecimal digits"},
        {R"({"name":"x","fingerprint":1})", "\"fingerprint\": must be a string, not a number"},
        {R"({"name":"x","seed":-1})", "\"seed\": must be a whole number from 0 to 4294967295"},
        {R"({"name":"x","seed":4294967296})",
         "\"seed\": must be a whole number from 0 to 4294967295"},
        {R"({"name":"x","seed":1.5})", "\"seed\": must be a whole number from 0 to 4294967295"},
        {R"({"name":"x","seed":"7"})", "\"seed\": must be a number, not a string"},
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

}  // namespace
}  // namespace vexmoor::core
