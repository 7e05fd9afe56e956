// The identity of a save: what the two real saves give, and what cut, altered and foreign
// images give.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/Explode.h"
#include "core/format/SaveFacts.h"
#include "core/format/SaveFingerprint.h"
#include "core/format/SaveIdentity.h"
#include "core/format/TagSearch.h"
#include "core/tests/LocalizedSaves.h"

namespace vexmoor::core {
namespace {

using testing::Bytes;
using testing::realSaveImage;

// The identity as a load reads it: from the GAME record the statistics found, which read a
// copy with the zero guard bytes the tag search needs.
SaveIdentity identityOf(const Bytes& image) {
    Bytes guarded = image;
    guarded.resize(image.size() + kImageGuardBytes);
    const std::int32_t size = std::int32_t(image.size());
    return readSaveIdentity(image.data(), size, analyseSave(guarded.data(), size).gameRecordAt);
}

void putInt(Bytes& image, std::size_t at, std::int32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        image.at(at + i) = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

void append(Bytes& image, std::string_view bytes) {
    image.insert(image.end(), bytes.begin(), bytes.end());
}

void appendInt(Bytes& image, std::int32_t value) {
    image.resize(image.size() + 4);
    putInt(image, image.size() - 4, value);
}

std::size_t positionOf(const Bytes& image, std::string_view text) {
    const auto at = std::search(image.begin(), image.end(), text.begin(), text.end());
    EXPECT_NE(at, image.end()) << text;
    return std::size_t(at - image.begin());
}

std::optional<std::string_view> nameOf(const std::optional<ShortName>& name) {
    if (!name) return std::nullopt;
    return name->view();
}

std::vector<std::string_view> marksOf(const SaveIdentity& identity) {
    const FootprintMarks marks = footprintMarks(identity.footprint);
    return {marks.begin(), marks.end()};
}

// Both real saves, each value confirmed by hand as noted:
// - version: the int32 pair at 6 and 10 of the header reads 24, 10 in both; both are
//   Conquests 1.22 saves: cotm162 comes from the competition file COTM162_C3C122_01.SAV
//   (competitions require patch 1.22), unc-test from the c3sat author's 1.22 test games.
// - difficulty: the int32 at GAME+24. cotm162 embeds the competition's rules; their DIFF
//   list names level 6 "Deity" (as do the competition's Conquests games of the period);
//   unc-test embeds no rules, so the standard list names level 1 "Warlord".
// - players: the int32 at GAME+304; it equals the civilization count of the second WRLD
//   record and the number of start locations there (4 on the Tiny map, 9 on the Standard).
// - humans: the bits of GAME+80; both have only player 1 (value 2), single-player games.
// - map: the second WRLD record gives 60 x 60 and 100 x 100, the third the world size 0 and
//   2, which the WSIZ list embedded in cotm162 names Tiny (60) and Standard (100).
// - seed: the int32 at 164 of the second WRLD record.
// - rules: the int32 at GAME+16: all five victories and preserve random seed in both; the
//   competition save has respawn and scientific leaders off, as its games are set up.
// - state: GAME+52 and +56 are -1, -1 in unc-test (no winner yet; three players left) and
//   0, 1 in cotm162, won by the human player 1.
// - fingerprint: pinned, so that fingerprints noted by referees stay comparable.
TEST(SaveIdentityTest, RealSaves) {
    struct Case {
        const char* file;
        std::int32_t gameRecord, difficulty;
        std::string_view difficultyName;
        std::int32_t players, width, height, worldSize;
        std::string_view worldSizeName;
        std::uint32_t seed, rules;
        GameState state;
        std::optional<std::int32_t> victoryType, winner;
        std::uint64_t fingerprint;
    };
    const Case cases[] = {
        {"unc-test.sav", 8891, 1, "Warlord", 4, 60, 60, 0, "Tiny", 492735, 0x481df,
         GameState::Running, std::nullopt, std::nullopt, 0x20c443559b2f43f5},
        {"cotm162.SAV", 214700, 6, "Deity", 9, 100, 100, 2, "Standard", 319381626, 0x811f,
         GameState::Won, 0, 1, 0x551b5070bd303f41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const SaveIdentity id = identityOf(realSaveImage(c.file));
        EXPECT_TRUE(id.startsWithCiv3);
        ASSERT_TRUE(id.version);
        EXPECT_EQ(id.version->major, 24);
        EXPECT_EQ(id.version->minor, 10);
        EXPECT_EQ(id.product, "Conquests 1.22");
        EXPECT_EQ(id.gameRecord, c.gameRecord);
        EXPECT_EQ(id.difficulty, c.difficulty);
        EXPECT_EQ(nameOf(id.difficultyName), c.difficultyName);
        EXPECT_EQ(id.players, c.players);
        EXPECT_EQ(id.humanPlayers, 1);
        EXPECT_EQ(id.mapWidth, c.width);
        EXPECT_EQ(id.mapHeight, c.height);
        EXPECT_EQ(id.worldSize, c.worldSize);
        EXPECT_EQ(nameOf(id.worldSizeName), c.worldSizeName);
        EXPECT_EQ(id.worldSeed, c.seed);
        EXPECT_EQ(id.rules, c.rules);
        EXPECT_EQ(id.state, c.state);
        EXPECT_EQ(id.victoryType, c.victoryType);
        EXPECT_EQ(id.winner, c.winner);
        EXPECT_EQ(id.fingerprint, c.fingerprint);
        EXPECT_TRUE(marksOf(id).empty());
    }
}

// A save cut anywhere gives each value as the whole save does, or no value: never one read
// from beyond the cut.
TEST(SaveIdentityTest, CutSavesGiveAbsentValuesNotOthers) {
    for (const char* file : {"unc-test.sav", "cotm162.SAV"}) {
        SCOPED_TRACE(file);
        const Bytes whole = realSaveImage(file);
        const SaveIdentity full = identityOf(whole);
        const std::size_t game = std::size_t(full.gameRecord);
        const std::size_t world = positionOf(whole, "WRLD");
        const std::size_t cuts[] = {0,
                                    3,
                                    4,
                                    13,
                                    14,
                                    561,
                                    game + 7,
                                    game + 20,
                                    game + 27,
                                    game + 60,
                                    game + 83,
                                    game + 307,
                                    game + 308,
                                    world + 40,
                                    world + 180,
                                    world + 240,
                                    world + 300,
                                    whole.size() / 2,
                                    whole.size() - 1};
        for (const std::size_t cut : cuts) {
            SCOPED_TRACE(cut);
            const Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
            const SaveIdentity id = identityOf(part);
            const auto sameOrAbsent = [](const auto& value, const auto& fullValue) {
                EXPECT_TRUE(!value || value == fullValue);
            };
            EXPECT_TRUE(id.gameRecord == 0 || id.gameRecord == full.gameRecord);
            sameOrAbsent(id.product, full.product);
            sameOrAbsent(id.difficulty, full.difficulty);
            sameOrAbsent(nameOf(id.difficultyName), nameOf(full.difficultyName));
            sameOrAbsent(id.players, full.players);
            sameOrAbsent(id.humanPlayers, full.humanPlayers);
            sameOrAbsent(id.mapWidth, full.mapWidth);
            sameOrAbsent(id.mapHeight, full.mapHeight);
            sameOrAbsent(id.worldSize, full.worldSize);
            sameOrAbsent(nameOf(id.worldSizeName), nameOf(full.worldSizeName));
            sameOrAbsent(id.worldSeed, full.worldSeed);
            sameOrAbsent(id.rules, full.rules);
            sameOrAbsent(id.victoryType, full.victoryType);
            sameOrAbsent(id.fingerprint, full.fingerprint);
            EXPECT_TRUE(id.state == GameState::Unknown || id.state == full.state);
            EXPECT_TRUE(marksOf(id).empty());
        }
        // Cut inside the fields: those fields are gone.
        const Bytes inDifficulty(whole.begin(), whole.begin() + std::ptrdiff_t(game + 27));
        EXPECT_FALSE(identityOf(inDifficulty).difficulty);
        EXPECT_FALSE(identityOf(inDifficulty).fingerprint);
        const Bytes inWorld(whole.begin(), whole.begin() + std::ptrdiff_t(world + 180));
        EXPECT_TRUE(identityOf(inWorld).difficulty);
        EXPECT_FALSE(identityOf(inWorld).worldSeed);
        EXPECT_FALSE(identityOf(inWorld).fingerprint);
    }
}

TEST(SaveIdentityTest, ForeignAndEmptyInputGiveNothing) {
    const std::string text = "This is a text file renamed to .SAV, and it mentions GAME and WRLD.";
    const Bytes textImage(text.begin(), text.end());
    for (const SaveIdentity& id : {identityOf(textImage), readSaveIdentity(nullptr, 0, 0),
                                   readSaveIdentity(textImage.data(), -5, 0)}) {
        EXPECT_FALSE(id.startsWithCiv3);
        EXPECT_FALSE(id.version);
        EXPECT_EQ(id.gameRecord, 0);
        EXPECT_FALSE(id.difficulty);
        EXPECT_FALSE(id.mapWidth);
        EXPECT_FALSE(id.fingerprint);
        EXPECT_EQ(id.state, GameState::Unknown);
        EXPECT_TRUE(marksOf(id).empty());
    }
}

// The GAME record is the one the statistics read.
TEST(SaveIdentityTest, GameRecordChoice) {
    struct Record {
        std::size_t at;
        std::int32_t length;
    };
    struct Case {
        std::vector<Record> records;
        std::int32_t expected;
    };
    const Case cases[] = {
        {{{10, 300}, {400, 848}}, 400},  // 848 anywhere wins over an earlier 300
        {{{10, 798}, {200, 300}}, 200},
        {{{0, 848}, {100, 300}}, 100},  // a record at position 0 does not count
        {{{0, 848}, {100, 848}}, 0},    // nor does a later one of the same length
        {{{20, 797}}, 0},
    };
    for (const Case& c : cases) {
        Bytes image(1000, 0);
        for (const Record& r : c.records) {
            std::copy_n("GAME", 4, image.begin() + std::ptrdiff_t(r.at));
            putInt(image, r.at + 4, r.length);
        }
        EXPECT_EQ(identityOf(image).gameRecord, c.expected);
    }
}

TEST(SaveIdentityTest, VersionAndProduct) {
    struct Case {
        std::string_view magic;
        std::int32_t major, minor;
        std::optional<std::string_view> product;
    };
    const Case cases[] = {
        {"CIV3", 24, 10, "Conquests 1.22"},
        {"CIV3", 24, 8, "Conquests"},
        {"CIV3", 18, 6, std::nullopt},  // an older game: its patch is not confirmed here
    };
    for (const Case& c : cases) {
        Bytes header;
        append(header, c.magic);
        append(header, std::string_view("\0\x1a", 2));
        appendInt(header, c.major);
        appendInt(header, c.minor);
        const SaveIdentity id = identityOf(header);
        ASSERT_TRUE(id.version);
        EXPECT_EQ(id.version->major, c.major);
        EXPECT_EQ(id.version->minor, c.minor);
        EXPECT_EQ(id.product, c.product);
        header.pop_back();  // the minor version cut
        EXPECT_FALSE(identityOf(header).version);
        header[0] = 'X';
        EXPECT_FALSE(identityOf(header).version);
    }
}

TEST(SaveIdentityTest, ToolBytesInTheGameRecord) {
    struct Case {
        std::size_t offset;
        std::uint8_t value;
        std::vector<std::string_view> marks;
    };
    const Case cases[] = {
        {19, '@', {"C3MT"}},
        {19, 'A', {}},
        {116, 33, {"Powerbar"}},
        {116, 32, {}},  // small values occur in untouched saves
        {116, 1, {}},
        {117, 1, {"MegaTrainer XL"}},
        {117, 255, {"MegaTrainer XL"}},
    };
    const Bytes original = realSaveImage("unc-test.sav");
    const SaveIdentity before = identityOf(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Bytes image = original;
        image.at(std::size_t(before.gameRecord) + c.offset) = c.value;
        const SaveIdentity id = identityOf(image);
        EXPECT_EQ(marksOf(id), c.marks);
        EXPECT_EQ(id.fingerprint, before.fingerprint);  // still the same game
    }
}

// The C3X patch appends "C3X, its data, the data's length and "C3X again.
TEST(SaveIdentityTest, C3xTrailer) {
    const std::string_view mark(
        "\x22"
        "C3X");
    struct Case {
        const char* name;
        std::int32_t dataLength, lengthField;
        bool firstMark;
        std::optional<std::int32_t> trailerSize;
    };
    const Case cases[] = {
        {"whole trailer", 5, 5, true, 17},
        {"length of zero", 0, 0, true, std::nullopt},
        {"negative length", 5, -5, true, std::nullopt},
        {"length beyond the image", 5, INT_MAX, true, std::nullopt},
        {"length one short", 5, 4, true, std::nullopt},
        {"first mark missing", 5, 5, false, std::nullopt},
    };
    const Bytes original = realSaveImage("unc-test.sav");
    const SaveIdentity before = identityOf(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = original;
        append(image, c.firstMark ? mark : std::string_view("C3X!"));
        image.resize(image.size() + std::size_t(c.dataLength), 'd');
        appendInt(image, c.lengthField);
        append(image, mark);
        const SaveIdentity id = identityOf(image);
        EXPECT_EQ(id.footprint.c3xTrailerSize, c.trailerSize);
        EXPECT_EQ(marksOf(id), c.trailerSize ? std::vector<std::string_view>{"C3X"}
                                             : std::vector<std::string_view>{});
        EXPECT_EQ(id.fingerprint, before.fingerprint);
    }
    // Any other tail is not part of the format's description and changes nothing.
    Bytes tailed = original;
    append(tailed, "an appended tail of some other kind");
    EXPECT_EQ(identityOf(tailed).fingerprint, before.fingerprint);
    EXPECT_TRUE(marksOf(identityOf(tailed)).empty());
}

// What changes while a game is played leaves the fingerprint alone; the rules and the map
// change it.
TEST(SaveIdentityTest, Fingerprint) {
    const Bytes original = realSaveImage("unc-test.sav");
    const SaveIdentity before = identityOf(original);
    const std::size_t game = std::size_t(before.gameRecord);
    const std::size_t secondWorld = positionOf(original, "WRLD") + 10;
    struct Case {
        const char* change;
        std::size_t at;
        std::int32_t value;
        bool sameGame;
    };
    const Case cases[] = {
        {"turn", game + 64, 300, true},
        {"playing time", game + 604, 99999999, true},
        {"game's random state", game + 72, 12345, true},
        {"units", game + 32, 500, true},
        {"a tile", secondWorld + 8 + 164 + 8 + 52 + 100, 7, true},
        {"replay records", positionOf(original, "RPLS") + 11, 0x54545454, true},
        {"world seed", secondWorld + 164, 492736, false},
        {"map width", secondWorld + 32, 62, false},
        {"embedded rules", 600, 0x7fffffff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Bytes image = original;
        putInt(image, c.at, c.value);
        const SaveIdentity id = identityOf(image);
        ASSERT_TRUE(id.fingerprint);
        EXPECT_EQ(*id.fingerprint == *before.fingerprint, c.sameGame);
    }
    EXPECT_NE(identityOf(realSaveImage("cotm162.SAV")).fingerprint, before.fingerprint);
    EXPECT_EQ(fingerprintText(0x0123456789abcdefULL), "0123456789abcdef");
    EXPECT_EQ(fingerprintText(0x20c443559b2f43f5ULL), "20c443559b2f43f5");
}

TEST(SaveIdentityTest, GameState) {
    struct Case {
        std::int32_t victory, winner;
        GameState state;
        std::optional<std::int32_t> victoryType, winnerNumber;
    };
    const Case cases[] = {
        {-1, -1, GameState::Running, std::nullopt, std::nullopt},
        {3, 2, GameState::Won, 3, 2},
        {0, -1, GameState::Won, 0, std::nullopt},
        {0, 32, GameState::Won, 0, std::nullopt},
        {-2, 1, GameState::Unknown, std::nullopt, std::nullopt},
    };
    const Bytes original = realSaveImage("unc-test.sav");
    const std::size_t game = std::size_t(identityOf(original).gameRecord);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.victory);
        Bytes image = original;
        putInt(image, game + 52, c.victory);
        putInt(image, game + 56, c.winner);
        const SaveIdentity id = identityOf(image);
        EXPECT_EQ(id.state, c.state);
        EXPECT_EQ(id.victoryType, c.victoryType);
        EXPECT_EQ(id.winner, c.winnerNumber);
    }
}

// Names come from the rules the save embeds; a save without its own list takes the
// standard Conquests names, and only a Conquests save does.
TEST(SaveIdentityTest, NamesFromTheRules) {
    const Bytes cotm = realSaveImage("cotm162.SAV");
    // The DIFF list: tag, count 8, then records of length 120 with the name first.
    const std::size_t deity =
        positionOf(cotm, std::string_view("DIFF\x08\0\0\0", 8)) + 8 + 6 * 124 + 4;
    struct Case {
        std::string_view name;
        std::optional<std::string_view> expected;
    };
    const Case cases[] = {
        {std::string_view("Custom Deity\0", 13), "Custom Deity"},
        // Not ASCII in a list of the standard length: the standard name rather than bytes
        // of an unknown code page.
        {std::string_view("D\xe9ity\0", 6), "Deity"},
        {std::string_view("\0", 1), "Deity"},
    };
    for (const Case& c : cases) {
        Bytes image = cotm;
        std::copy(c.name.begin(), c.name.end(), image.begin() + std::ptrdiff_t(deity));
        EXPECT_EQ(nameOf(identityOf(image).difficultyName), c.expected);
    }

    Bytes unc = realSaveImage("unc-test.sav");
    EXPECT_EQ(nameOf(identityOf(unc).difficultyName), "Warlord");
    putInt(unc, 6, 18);  // the same bytes in an older version's save
    const SaveIdentity older = identityOf(unc);
    EXPECT_EQ(older.difficulty, 1);
    EXPECT_FALSE(older.difficultyName);
    EXPECT_FALSE(older.worldSizeName);
    EXPECT_FALSE(older.rules);
}

// Localized installs write the standard lists in their own code page; custom rules may have
// lists of another length. The level is never lost; the name is the save's own when plain
// ASCII, else the standard one for a list of the standard length, else none.
TEST(SaveIdentityTest, NamesFromLocalizedInstalls) {
    using namespace testing;
    const Bytes cotm = realSaveImage("cotm162.SAV");
    struct Case {
        const char* install;
        Bytes image;
        std::optional<std::string_view> difficulty, worldSize;
    };
    const Case cases[] = {
        {"Russian", renamed(cotm, kDifficultyList, 6, kDeityWindows1251), "Deity", "Standard"},
        {"Chinese",
         renamed(renamed(cotm, kDifficultyList, 6, kDeityGbk), kWorldSizeList, 2, kStandardGbk),
         "Deity", "Standard"},
        {"French", renamed(cotm, kDifficultyList, 6, kDeityWindows1252), "Deity", "Standard"},
        {"nine levels", withNineLevels(cotm), "Deity", "Standard"},
        {"nine levels, Russian",
         withNineLevels(renamed(cotm, kDifficultyList, 6, kDeityWindows1251)), std::nullopt,
         "Standard"},
        {"nine levels, ASCII", withNineLevels(renamed(cotm, kDifficultyList, 6, "Godlike")),
         "Godlike", "Standard"},
    };
    const SaveIdentity original = identityOf(cotm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.install);
        const SaveIdentity id = identityOf(c.image);
        EXPECT_EQ(id.difficulty, 6);
        EXPECT_EQ(id.worldSize, 2);
        EXPECT_EQ(nameOf(id.difficultyName), c.difficulty);
        EXPECT_EQ(nameOf(id.worldSizeName), c.worldSize);
        ASSERT_TRUE(id.fingerprint);  // the rules are still found whole
        EXPECT_NE(id.fingerprint, original.fingerprint);
    }
}

// The header's layouts: the minor only from major 17 on, 16 more bytes only from minor 7 on,
// the "BIC " block of the rules after them. Each synthetic header carries the rules of
// unc-test (the standard rules' header, 8,329 bytes) where its layout puts them, followed by
// unc-test's own records, so that the names and the fingerprint are found only there.
TEST(SaveIdentityTest, HeaderLayouts) {
    using namespace testing;
    const Bytes unc = realSaveImage("unc-test.sav");
    const SaveIdentity conquests = identityOf(unc);
    const Bytes fromRules(unc.begin() + 30, unc.end());  // "BIC " and all after it
    struct Case {
        std::int32_t major;
        std::optional<std::int32_t> minor;
        std::size_t unreadBytes;  // between the minor and "BIC "
        std::optional<std::string_view> version, difficultyName;
        std::optional<std::int32_t> turnLimit;
    };
    const Case cases[] = {
        {14, std::nullopt, 0, "14", std::nullopt, std::nullopt},  // the original game, 1.07
        {16, std::nullopt, 0, "16", std::nullopt, std::nullopt},
        {17, 2, 0, "17.02", std::nullopt, std::nullopt},
        {17, 7, 16, "17.07", std::nullopt, std::nullopt},
        {18, 5, 0, "18.05", std::nullopt, std::nullopt},  // before the turn limit
        {18, 6, 0, "18.06", std::nullopt, 540},
        {18, 10, 16, "18.10", std::nullopt, 540},
        {24, 3, 0, "24.03", "Warlord", 540},
        {24, 10, 16, "24.10", "Warlord", 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.major * 100 + c.minor.value_or(0));
        Bytes image(unc.begin(), unc.begin() + 6);  // "CIV3" and its two bytes
        image.resize(10);
        putInt32(image, 6, c.major);
        if (c.minor) {
            image.resize(14);
            putInt32(image, 10, *c.minor);
        }
        image.resize(image.size() + c.unreadBytes, 0x5a);
        image.insert(image.end(), fromRules.begin(), fromRules.end());
        const SaveIdentity id = identityOf(image);
        ASSERT_TRUE(id.version);
        EXPECT_EQ(saveVersionText(*id.version), c.version);
        EXPECT_EQ(id.gameRecord,
                  conquests.gameRecord - 30 + std::int32_t(image.size() - fromRules.size()));
        EXPECT_EQ(id.fingerprint, conquests.fingerprint);  // the same rules and map
        EXPECT_EQ(id.difficulty, 1);
        EXPECT_EQ(nameOf(id.difficultyName), c.difficultyName);
        EXPECT_EQ(id.turnLimit, c.turnLimit);
        EXPECT_EQ(id.rules.has_value(), c.major == 24);
    }
}

// A header of no known layout gives no version and nothing that depends on it, rather than
// numbers read from the wrong place ("BIC " read as a minor).
TEST(SaveIdentityTest, UnknownHeaderLayouts) {
    using namespace testing;
    const Bytes unc = realSaveImage("unc-test.sav");
    const SaveIdentity conquests = identityOf(unc);
    struct Case {
        const char* header;
        std::int32_t major, minor;
    };
    const Case cases[] = {
        {"a major the game never wrote", 21, 10},
        {"a major below the original game's", 13, 10},
        {"a negative minor", 24, -1},
        {"a minor of three digits", 24, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Bytes image = unc;
        putInt32(image, 6, c.major);
        putInt32(image, 10, c.minor);
        const SaveIdentity id = identityOf(image);
        EXPECT_TRUE(id.startsWithCiv3);
        EXPECT_FALSE(id.version);
        EXPECT_FALSE(id.product);
        EXPECT_FALSE(id.fingerprint);
        EXPECT_FALSE(id.difficultyName);
        EXPECT_FALSE(id.turnLimit);
        EXPECT_FALSE(id.rules);
        // What the GAME record holds in every version stays.
        EXPECT_EQ(id.gameRecord, conquests.gameRecord);
        EXPECT_EQ(id.difficulty, conquests.difficulty);
        EXPECT_EQ(id.players, conquests.players);
    }
    // The original game's layout with "BIC " where a minor would be: major 14 alone.
    Bytes early = unc;
    putInt32(early, 6, 14);
    early.erase(early.begin() + 10, early.begin() + 30);
    const SaveIdentity id = identityOf(early);
    ASSERT_TRUE(id.version);
    EXPECT_EQ(saveVersionText(*id.version), "14");
    EXPECT_EQ(id.fingerprint, conquests.fingerprint);
}

// The turn limit at GAME+600: 540 in a standard game, the mod's own in an extended one;
// only where the record holds it.
TEST(SaveIdentityTest, TurnLimit) {
    using namespace testing;
    Bytes unc = realSaveImage("unc-test.sav");
    const std::size_t game = std::size_t(identityOf(unc).gameRecord);
    EXPECT_EQ(identityOf(unc).turnLimit, 540);
    putInt32(unc, game + 600, 1000);
    EXPECT_EQ(identityOf(unc).turnLimit, 1000);
    putInt32(unc, game + 4, 300);  // a record too short to hold it
    EXPECT_FALSE(identityOf(unc).turnLimit);
}

}  // namespace
}  // namespace vexmoor::core
