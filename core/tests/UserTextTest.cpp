// Texts from users' files: a profile's JSON as editors write it (a byte order mark, many
// keys), and its texts shown with their control characters escaped.
#include <gtest/gtest.h>

#include <string>

#include "core/format/SaveFileName.h"
#include "core/judge/CompetitionProfile.h"
#include "core/report/ReportRow.h"
#include "core/util/CoreError.h"
#include "core/util/JsonReader.h"
#include "core/util/Utf8Text.h"

namespace vexmoor::core {
namespace {

TEST(JsonReaderTest, SkipsAByteOrderMarkAtTheStartOnly) {
    const JsonValue document = readJson("\xEF\xBB\xBF{\"name\": \"cup\"}");
    ASSERT_EQ(document.kind, JsonValue::Kind::Object);
    EXPECT_EQ(parseCompetitionProfile("\xEF\xBB\xBF{\"name\": \"cup\"}\n").name, "cup");
    try {
        readJson("{\"name\": \xEF\xBB\xBF\"cup\"}");
        ADD_FAILURE() << "a mark inside the text was taken";
    } catch (const CoreError& e) {
        EXPECT_EQ(e.message(), "line 1, column 10: expected a value");
    }
}

// The last of many keys repeats the first: found, however many keys lie between.
TEST(JsonReaderTest, FindsARepeatedKeyAmongManyKeys) {
    std::string json = "{";
    for (int i = 0; i < 20'000; ++i)
        json += "\"k" + std::to_string(i) + "\":0,";
    json += "\"k0\":1}";
    try {
        readJson(json);
        ADD_FAILURE() << "accepted";
    } catch (const CoreError& e) {
        EXPECT_NE(e.message().find("the key \"k0\" appears twice"), std::string::npos)
            << e.message();
    }
}

// A folder's saves are the names that end in .sav in any case; nothing else is one.
TEST(SaveFileNameTest, TheExtensionCountsInAnyCase) {
    const std::pair<std::string_view, bool> cases[] = {
        {"game.SAV", true},     {"game.sav", true},   {"b.Sav", true},
        {"d.sAv", true},        {".sav", true},       {"\xD1\xEE\xF5\xF0.SAV", true},
        {"game.sav.", false},   {"game.savx", false}, {"gamesav", false},
        {"game.SA", false},     {"sav", false},       {"", false},
        {"game.s\xC1v", false}, {"notes.txt", false}, {".game.SAV.vexmoor-k2.tmp", false},
    };
    for (const auto& [name, isSave] : cases)
        EXPECT_EQ(isSaveFileName(name), isSave) << name;
}

TEST(Utf8TextTest, EscapedControlsKeepsEverythingButControlCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"cup 2026", "cup 2026"},
        {"two\nlines\r\tand a tab", "two\\nlines\\r\\tand a tab"},
        {"\x1B[2Jclear", "\\u001b[2Jclear"},
        {std::string("nul\0x", 5), "nul\\u0000x"},
        {"del\x7F", "del\\u007f"},
        {"csi \xC2\x9B"
         "2J",
         "csi \\u009b2J"},
        {"Кубок \xC2\xA0é", "Кубок \xC2\xA0é"},  // no-break space and letters pass
        {"\xE9t\xE9", "\xE9t\xE9"},              // bytes that are not UTF-8 pass as they are
        {"csi \x9B"
         "2J \x80\x9F\xA0",
         "csi \\x9b2J \\x80\\x9f\xA0"},  // but not a C1 control as a byte of its own
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(escapedControls(text), shown) << text;
}

// A profile's name and values reach the Profile cell of the table: a line break in one
// stays in its row.
// A profile names levels by the standard names only, so a name that tries to break a row of
// the table is refused when the profile is read, and the message shows it escaped; the
// table's cell of a profile that is read holds no line break.
TEST(Utf8TextTest, AProfileTextCannotBreakATableRow) {
    try {
        readCompetitionProfile("p.json", R"({"name": "cup\nfake row",
                                           "difficulty": ["Deity\n| injected", "Sid"]})");
        ADD_FAILURE() << "accepted";
    } catch (const CoreError& e) {
        EXPECT_EQ(e.message().find('\n'), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("Deity\\n| injected"), std::string::npos) << e.message();
    }
    const CompetitionProfile profile =
        parseCompetitionProfile(R"({"name": "cup\nfake row", "difficulty": ["Deity", "Sid"]})");
    SaveReading reading;
    reading.identity.difficulty = 4;
    reading.identity.difficultyName = ShortName("Emperor");
    ReportRow row = judgedRow("a.sav", "t", reading, ReloadParameters{});
    checkRowProfile(row, profile);
    const std::vector<std::string> cells = tableCells(row, ".", ProfileColumn::Shown);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), "failed: difficulty Emperor, not Deity or Sid");
}

}  // namespace
}  // namespace vexmoor::core
