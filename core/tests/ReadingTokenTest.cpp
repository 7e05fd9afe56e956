// The reading token: every reading comes back whole, in another engine as in the one that
// wrote it, and anything but a token of this engine is refused with its reason.
#include "core/format/ReadingToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "core/format/TagSearch.h"
#include "core/tests/ChangedSaves.h"
#include "core/util/CoreError.h"
#include "core/util/SipHash.h"

namespace vexmoor::core {
namespace {

using testing::Bytes;

// The reference vectors of SipHash-2-4 (the key 00 01 .. 0f, the message 00 01 .. n-1), as
// its authors publish them and OpenSSL's SIPHASH gives them.
TEST(SipHashTest, ReferenceVectors) {
    // SipHash takes its key as two 64-bit words with the least significant byte first, so key
    // bytes 00 to 07 become 0x0706050403020100.
    const SipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    const struct {
        std::size_t length;
        std::uint64_t hash;
    } vectors[] = {{0, 0x726fdb47dd0e0e31ULL},  {1, 0x74f839c593dc67fdULL},
                   {7, 0xab0200f58b01d137ULL},  {8, 0x93f5f5799a932462ULL},
                   {15, 0xa129ca6149be45e5ULL}, {63, 0x958a324ceb064572ULL}};
    // The lengths sit around SipHash's 8-byte blocks: 7 bytes are all tail, 8 are one full block
    // with an empty tail, and 63 are seven blocks with the longest tail of 7.
    for (const auto& v : vectors) {
        Bytes message(v.length);
        for (std::size_t i = 0; i < v.length; ++i)
            message[i] = std::uint8_t(i);
        EXPECT_EQ(sipHash24(key, message), v.hash) << v.length;
    }
}

// The image is taken by value because it grows here. The decode argument carries how a compressed
// stream ended; without it the reading is that of an image that no stream produced.
SaveReading readingOf(Bytes image, const std::optional<DecodeOutcome>& decode = std::nullopt) {
    // The size is taken before the guard bytes are added, so readSave is told the length of the
    // save alone and the guard is not counted as bytes after its end.
    const auto size = std::int32_t(image.size());
    image.resize(image.size() + std::size_t(kImageGuardBytes));
    return readSave(image.data(), size, decode);
}

// A reading with every value present, at the ends of their ranges, and both names at
// their longest.
SaveReading everythingPresent() {
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    SaveReading r;
    SaveFacts& f = r.facts;
    f.gameRecord = true;
    f.turnAsRead = f.turn = kLastTurn;
    f.year = kLeast;
    f.playSeconds = kMost / 1000;
    f.reloads = kMost;
    // The two derived values come from the engine's own functions, so they agree with the play
    // time, reloads and turn set above.
    f.sessionSeconds = sessionSecondsOf(f.playSeconds, f.reloads);
    f.reloadPercent = reloadPercentOf(f.reloads, f.turn);
    f.edited = f.reloadSection = f.reloadListWhole = true;
    f.saveEnd = SaveEnd::Whole;
    f.gameRecordAt = f.reloadSectionAt = kMost;
    SaveIdentity& id = r.identity;
    id.startsWithCiv3 = true;
    id.version = SaveVersion{24, 10};
    id.product = productOf(*id.version);
    id.gameRecord = kMost;
    id.difficulty = kLeast;
    // The two names are filled with different characters, so that a search of the token's bytes
    // can tell the difficulty's name from the map size's.
    id.difficultyName = ShortName(std::string(ShortName::kCapacity, 'D'));
    id.players = id.mapWidth = id.mapHeight = id.worldSize = id.turnLimit = kMost;
    id.humanPlayerBits = std::numeric_limits<std::uint32_t>::max();
    id.humanPlayers = kPlayerSlots;
    id.worldSizeName = ShortName(std::string(ShortName::kCapacity, '~'));
    id.worldSeed = id.rules = std::numeric_limits<std::uint32_t>::max();
    id.state = GameState::Won;
    id.victoryType = kMost;
    id.winner = kPlayerSlots - 1;
    id.fingerprint = std::numeric_limits<std::uint64_t>::max();
    id.footprint = {true, true, true, kMost};
    r.integrity = Integrity::ExtraBytes;
    return r;
}

// Each reading is paired with a name that marks it in a failure message. The four stream cases
// share one whole image and differ only in their DecodeOutcome, so they test that the token keeps
// what the decoder reported and not just what the image holds.
std::vector<std::pair<std::string, SaveReading>> readings() {
    using namespace testing;
    const Bytes cotm = realSaveImage("cotm162.SAV");
    const Bytes text = {'N', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e', '\n'};
    return {
        {"cotm162.SAV", readingOf(cotm)},
        {"unc-test.sav", readingOf(realSaveImage("unc-test.sav"))},
        {"a game's first save", readingOf(firstTurnSave(cotm))},
        {"a C3X trailer", readingOf(withC3xTrailer(cotm, 40))},
        {"cut inside the PEER section", readingOf(cutBy(cotm, 3))},
        {"bytes after its end", readingOf(padded(cotm, "tail"))},
        {"turn 600 of 540", readingOf(atTurn(cotm, 600))},
        {"a scenario of 1000 turns",
         readingOf(withTimeScale(atTurn(cotm, 700, 1000), kScenarioScale))},
        {"a scale in months", readingOf(withTimeScale(cotm, {-4000, {100}, {1}, 1}))},
        {"a localized level", readingOf(renamed(cotm, kDifficultyList, 7, kDeityWindows1251))},
        {"nine levels", readingOf(withNineLevels(cotm))},
        {"text", readingOf(text)},
        {"nothing", readingOf({})},
        {"a stream cut short", readingOf(cotm, DecodeOutcome{0, DecodeEnd::Truncated})},
        {"a damaged stream", readingOf(cotm, DecodeOutcome{0, DecodeEnd::Damaged})},
        {"a stream too large", readingOf(cotm, DecodeOutcome{0, DecodeEnd::OutputFull})},
        {"bytes after the end code",
         readingOf(cotm, DecodeOutcome{0, DecodeEnd::EndCode, DecodeDamage::None, true})},
        {"every value present", everythingPresent()},
    };
}

TEST(ReadingTokenTest, EveryReadingComesBackWhole) {
    for (const auto& [name, reading] : readings()) {
        const std::string token = readingToken(reading);
        EXPECT_EQ(token.substr(0, 2), "01") << name;
        // Lower case only: the refusal test below expects the same digits in capitals to be turned
        // away.
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        EXPECT_EQ(readingOfToken(token), reading) << name;
        // Writing the decoded reading again must give the same text, so a reading has one token
        // and tokens can be compared as strings.
        EXPECT_EQ(readingToken(readingOfToken(token)), token) << name;
    }
}

// Gives the refusal's message, or "accepted" when nothing is thrown, so a token that wrongly
// passes shows up as a mismatch. Only CoreError is caught; another exception fails the test by
// itself.
std::string refusal(std::string_view token) {
    try {
        readingOfToken(token);
        return "accepted";
    } catch (const CoreError& e) {
        return e.message();
    }
}

// The format byte and the fields of a token, and a token of them with this build's check.
Bytes fieldsOf(const std::string& token) {
    Bytes bytes;
    // The last 16 digits are the 8-byte check and are left out. With 20 digits, i takes 0 and 2
    // and two bytes come back. Adding 16 to i, not subtracting it from the unsigned size, keeps a
    // short token from wrapping round to a huge limit.
    for (std::size_t i = 0; i + 16 < token.size(); i += 2)
        bytes.push_back(std::uint8_t(std::stoi(token.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Where the layout puts the first fields of the facts, and the verdict last.
constexpr std::size_t kGameRecordFlag = 1;
// Offsets count bytes from the format byte at 0. The index of a byte's first hex digit in the
// token is twice its offset.
constexpr std::size_t kTurnAsRead = 2;
constexpr std::size_t kCalendar = 15;  // after the year, which cotm162 has
// Four bytes, least significant first: -2 is written as fe ff ff ff at offsets 20 to 23.
constexpr std::size_t kReloads = 20;
// These fixed offsets hold for the fields of cotm162, so the cases that use them start from those
// fields and not from the text's or the fullest reading's.
constexpr std::size_t kStartsWithCiv3 = 36;
constexpr std::size_t kMajor = 38;

// Overwrites bytes in a copy and keeps the length, so the fields after them do not move. The
// position plus the number of values must stay within the bytes.
Bytes with(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + std::ptrdiff_t(at));
    return bytes;
}

TEST(ReadingTokenTest, AnythingButATokenOfThisEngineIsRefused) {
    const std::string notOurs = "The save's reading is not one this engine wrote";
    const std::string otherFormat =
        "The save's reading was written by another version of the engine";
    const std::string changed = "The save's reading was changed after the engine wrote it";
    const std::string noSave = "The save's reading holds a value that no save gives: ";

    const std::string token = readingToken(readingOf(testing::realSaveImage("cotm162.SAV")));
    const Bytes fields = fieldsOf(token);
    // Proves that taking a token apart and sealing it again changes nothing. Without this, the
    // sealed cases below could be refused for a bad check and not for the value they are meant to
    // test.
    ASSERT_EQ(sealedReadingToken(fields), token);
    std::string upper = token;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // A token without a single letter would equal its capitals, and the case would then present a
    // valid token.
    ASSERT_NE(upper, token);
    std::string flipped = token;
    // Changes the first digit of the lowest reload byte. cotm162 has 197 reloads, c5 in hex, so it
    // becomes 05: five reloads, a value a save could well have, which only the check can expose.
    flipped[2 * kReloads] = flipped[2 * kReloads] == '0' ? '1' : '0';

    const Bytes most = fieldsOf(readingToken(everythingPresent()));
    std::size_t name = 0;  // the length byte of the difficulty's name, 63 'D's after it
    // The 'D' after the length tells this name from a stray byte of 63. The search has no end of
    // its own: it relies on everythingPresent giving the difficulty a name of full length.
    while (most[name] != ShortName::kCapacity || most[name + 1] != 'D')
        ++name;
    // A reading of something that is no save, whose verdict byte is later set to 0 to claim that
    // it is whole.
    const Bytes text = fieldsOf(readingToken(readingOf({'t', 'e', 'x', 't'})));
    Bytes longer = fields;
    // The extra byte is sealed along with the rest, so the check matches and only the leftover
    // byte can cause the refusal.
    longer.push_back(0);

    // The value cases are sealed again after the change, since otherwise they would stop at the
    // check with the "changed" message. A value refusal ends with the name of the field where it
    // was noticed, which need not be the one altered: clearing the game record flag is reported at
    // gameRecordAt. Cutting or adding a whole byte leaves valid digits but shifts which 16 of them
    // are taken as the check.
    const struct {
        const char* what;
        std::string token;
        std::string message;
    } cases[] = {
        {"nothing", "", notOurs},
        {"an odd number of digits", token + "0", notOurs},
        {"capitals", upper, notOurs},
        {"a letter that is no digit", "g" + token.substr(1), notOurs},
        {"far too long", std::string(2000, '0'), notOurs},
        {"a pointer's bytes", "00a0ffee00000000", notOurs},
        {"another format", sealedReadingToken(with(fields, 0, {2})), otherFormat},
        {"format 0", sealedReadingToken(with(fields, 0, {0})), otherFormat},
        {"a fact changed", flipped, changed},
        {"the check changed", token.substr(0, token.size() - 1) + (token.back() == 'a' ? "b" : "a"),
         changed},
        {"cut by a byte", token.substr(0, token.size() - 2), changed},
        {"a byte added", token + "00", changed},
        // Made with the key: values that no reading holds.
        {"a flag of 2", sealedReadingToken(with(fields, kGameRecordFlag, {2})),
         noSave + "gameRecord"},
        {"no GAME record but a turn", sealedReadingToken(with(fields, kGameRecordFlag, {0})),
         noSave + "gameRecordAt"},
        {"another turn than read", sealedReadingToken(with(fields, kTurnAsRead, {7})),
         noSave + "turn"},
        {"a calendar past the last", sealedReadingToken(with(fields, kCalendar, {4})),
         noSave + "calendar"},
        {"-2 reloads", sealedReadingToken(with(fields, kReloads, {0xfe, 0xff, 0xff, 0xff})),
         noSave + "reloads"},
        {"a version without CIV3", sealedReadingToken(with(fields, kStartsWithCiv3, {0})),
         noSave + "version"},
        {"version 99", sealedReadingToken(with(fields, kMajor, {99})), noSave + "version"},
        {"a name longer than a name", sealedReadingToken(with(most, name, {64})),
         noSave + "difficultyName"},
        {"an empty name", sealedReadingToken(with(most, name, {0})), noSave + "difficultyName"},
        {"a control byte in a name", sealedReadingToken(with(most, name + 5, {0x1b})),
         noSave + "difficultyName"},
        {"a verdict past the last", sealedReadingToken(with(fields, fields.size() - 1, {8})),
         noSave + "integrity"},
        {"ok for text", sealedReadingToken(with(text, text.size() - 1, {0})), noSave + "integrity"},
        {"the verdict left out", sealedReadingToken(Bytes(fields.begin(), fields.end() - 1)),
         notOurs},
        {"a byte after the verdict", sealedReadingToken(longer), notOurs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.token), c.message) << c.what;
}

}  // namespace
}  // namespace vexmoor::core
