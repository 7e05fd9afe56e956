/*
 * Turns a SaveReading into a lowercase hex string and back again. readingToken puts a format byte,
 * the facts, the identity and the verdict through FieldWriter, and sealedReadingToken adds a keyed
 * hash and spells the bytes in hex. readingOfToken undoes this in reverse, then checks that the
 * values fit each other, and throws CoreError at the first thing that does not. The layout holds
 * no field names, so the write and read functions have to name the same fields in the same order.
 * Values that follow from others are left out of the string and worked out again on reading.
 */
#include "core/format/ReadingToken.h"

#include <bit>
#include <limits>
#include <optional>

#include "core/util/CoreError.h"
#include "core/util/SipHash.h"

namespace vexmoor::core {

namespace {

// The check's key: made once at random for this format, the same in every engine built from
// this source (the page's and its workers' alike).
constexpr SipKey kTokenKey{0x9c0f5e27d4a1b683ULL, 0x3b72e8c51f06a94dULL};
// The 64-bit hash, stored lowest byte first behind the fields.
constexpr std::size_t kCheckBytes = 8;
// More than the longest reading takes (every value present, both names at their longest).
constexpr std::size_t kLongestToken = 2 * 512;

constexpr char kHexDigits[] = "0123456789abcdef";

// Which of the three is thrown tells how far a token got: its shape, then its format byte, then
// its hash.
const char* const kNotOurs = "The save's reading is not one this engine wrote";
const char* const kOtherFormat = "The save's reading was written by another version of the engine";
const char* const kChanged = "The save's reading was changed after the engine wrote it";

[[noreturn]] void refuseValue(std::string_view field) {
    throw CoreError("The save's reading holds a value that no save gives: " + std::string(field));
}

// The fields in the order of the layout: each integer little-endian, a flag one byte of 0
// or 1, an optional value its flag and then the value when there is one, a name its length
// (1 to ShortName::kCapacity) and its characters.
class FieldWriter {
  public:
    // Appends to the vector it is given, so bytes already there, such as the format byte, stay in
    // front. The vector must outlive the writer.
    explicit FieldWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void byte(std::uint8_t value) { out_.push_back(value); }
    void flag(bool value) { byte(value ? 1 : 0); }
    // Lowest byte first whatever the machine's own order: 848 (0x350) is written as 50 03 00 00.
    void uint32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            byte(std::uint8_t(value >> (8 * i)));
    }
    // A negative value goes out as its two's complement, -1 as four FF bytes, and
    // FieldReader::int32 casts it back.
    void int32(std::int32_t value) { uint32(std::uint32_t(value)); }
    void uint64(std::uint64_t value) {
        uint32(std::uint32_t(value));
        uint32(std::uint32_t(value >> 32));
    }
    // The length takes one byte. FieldReader::name refuses a length of 0, so a missing name has to
    // be an absent optional, not an empty name.
    void name(const ShortName& value) {
        byte(std::uint8_t(value.view().size()));
        for (const char c : value.view())
            byte(std::uint8_t(c));
    }
    // Takes a pointer to one of the writer's own methods, so a plain and an optional value share
    // their encoding. An absent value takes just its 0 flag, which moves the fields after it:
    // nothing can be found at a fixed offset.
    template <typename T, typename Write>
    void optional(const std::optional<T>& value, Write write) {
        flag(value.has_value());
        if (value) (this->*write)(*value);
    }

  private:
    std::vector<std::uint8_t>& out_;
};

// Reads what FieldWriter wrote, naming the field whose value no reading has.
class FieldReader {
  public:
    // Keeps a view, not a copy: the bytes must outlive the reader.
    explicit FieldReader(std::span<const std::uint8_t> in) : in_(in) {}

    // The other reads take their bytes from here, so this one bounds check covers them too. Fields
    // that run past the end are refused.
    std::uint8_t byte() {
        if (at_ >= in_.size()) throw CoreError(kNotOurs);
        return in_[at_++];
    }
    bool flag(std::string_view field) {
        const std::uint8_t value = byte();
        if (value > 1) refuseValue(field);
        return value == 1;
    }
    std::uint32_t uint32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(byte()) << (8 * i);
        return value;
    }
    std::int32_t int32() { return std::int32_t(uint32()); }
    std::uint64_t uint64() {
        // The low half is read in a statement of its own, because the order in which the operands
        // of | are evaluated is not fixed and the halves could be swapped.
        const std::uint64_t low = uint32();
        return low | std::uint64_t(uint32()) << 32;
    }
    template <typename E>
    E enumeration(E last, std::string_view field) {
        // last has to be the enum's highest value, with no gaps from 0 up to it. An enumerator
        // added behind it is refused until the callers here name the new last one.
        const std::uint8_t value = byte();
        if (value > std::uint8_t(last)) refuseValue(field);
        return E(value);
    }
    ShortName name(std::string_view field) {
        const std::size_t length = byte();
        if (length == 0 || length > ShortName::kCapacity) refuseValue(field);
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t c = byte();
            // Printable ASCII only, 0x20 to 0x7E. The byte is compared unsigned, so values from
            // 0x80 up fail the upper bound.
            if (c < 0x20 || c >= 0x7F) refuseValue(field);
            text += char(c);
        }
        return ShortName(text);
    }
    template <typename T, typename Read>
    std::optional<T> optional(std::string_view field, Read read) {
        // read runs only after a flag of 1, so an absent value uses up one byte, as it did when
        // written.
        if (!flag(field)) return std::nullopt;
        return read();
    }
    std::optional<std::int32_t> optionalInt32(std::string_view field) {
        return optional<std::int32_t>(field, [this] { return int32(); });
    }
    std::optional<std::uint32_t> optionalUint32(std::string_view field) {
        return optional<std::uint32_t>(field, [this] { return uint32(); });
    }
    bool atEnd() const { return at_ == in_.size(); }

  private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

// A change to the order, width or number of fields here or in writeIdentity changes the layout. It
// needs the same change in the reader and a new kReadingTokenFormat, or older tokens would be read
// as the wrong fields.
void writeFacts(FieldWriter& w, const SaveFacts& f) {
    w.flag(f.gameRecord);
    w.int32(f.turnAsRead);
    w.int32(f.turn);
    w.optional(f.year, &FieldWriter::int32);
    w.byte(std::uint8_t(f.calendar));
    w.int32(f.playSeconds);
    w.int32(f.reloads);
    w.flag(f.edited);
    w.flag(f.reloadSection);
    w.flag(f.reloadListWhole);
    w.byte(std::uint8_t(f.saveEnd));
    w.int32(f.gameRecordAt);
    w.int32(f.reloadSectionAt);
}

SaveFacts readFacts(FieldReader& r) {
    SaveFacts f;
    f.gameRecord = r.flag("gameRecord");
    f.turnAsRead = r.int32();
    f.turn = r.int32();
    f.year = r.optionalInt32("year");
    f.calendar = r.enumeration(TurnCalendar::BeyondScenario, "calendar");
    f.playSeconds = r.int32();
    f.reloads = r.int32();
    f.edited = r.flag("edited");
    f.reloadSection = r.flag("reloadSection");
    f.reloadListWhole = r.flag("reloadListWhole");
    f.saveEnd = r.enumeration(SaveEnd::BytesAfter, "saveEnd");
    f.gameRecordAt = r.int32();
    f.reloadSectionAt = r.int32();
    // These two are not in the token, so they cannot disagree with the fields they come from. They
    // are worked out before checkFacts has run.
    f.sessionSeconds = sessionSecondsOf(f.playSeconds, f.reloads);
    f.reloadPercent = reloadPercentOf(f.reloads, f.turn);
    return f;
}

// What analyseSave's facts always are (SaveFacts.h, SaveCalendar.h).
void checkFacts(const SaveFacts& f) {
    // Position 0 means no record, so the flag and the position must tell the same story.
    if (f.gameRecord != (f.gameRecordAt > 0)) refuseValue("gameRecordAt");
    // f.turn is missing from this list because the turn rule below makes it equal turnAsRead, here
    // 0, under the standard calendar.
    if (!f.gameRecord && (f.turnAsRead != 0 || f.year || f.playSeconds != 0 || f.edited ||
                          f.calendar != TurnCalendar::Standard))
        refuseValue("gameRecord");
    const bool beyond =
        f.calendar == TurnCalendar::BeyondStandard || f.calendar == TurnCalendar::BeyondScenario;
    // Beyond its calendar a turn is kept only as read: turnAsRead 12000 goes with turn 0.
    // Otherwise the two are equal and not negative.
    if (beyond ? f.turn != 0 || f.turnAsRead == 0 : f.turn != f.turnAsRead || f.turn < 0)
        refuseValue("turn");
    if (f.calendar == TurnCalendar::Standard && f.turn > kLastTurn) refuseValue("calendar");
    // Milliseconds of a 32-bit field in whole seconds.
    constexpr std::int32_t kLongestPlay = std::numeric_limits<std::int32_t>::max() / 1000;
    // 2147483647 / 1000 gives 2147483. Division rounds towards zero, so the lowest 32-bit value
    // gives -2147483 and the range is symmetric.
    if (f.playSeconds < -kLongestPlay || f.playSeconds > kLongestPlay) refuseValue("playSeconds");
    // -1 stands for no count. It is required without a reload section and allowed with one;
    // anything lower is refused.
    if (f.reloads < -1 || (!f.reloadSection && f.reloads != -1)) refuseValue("reloads");
    if (f.reloadSection != (f.reloadSectionAt > 0)) refuseValue("reloadSectionAt");
    if (!f.reloadSection && f.reloadListWhole) refuseValue("reloadListWhole");
    // With the line above this makes a chain: an end other than Missing needs a whole reload list,
    // and that needs a reload section.
    if (!f.reloadListWhole && f.saveEnd != SaveEnd::Missing) refuseValue("saveEnd");
}

void writeIdentity(FieldWriter& w, const SaveIdentity& id) {
    w.flag(id.startsWithCiv3);
    // Written by hand instead of through optional(), since a version is two fields and the second
    // is itself optional.
    w.flag(id.version.has_value());
    if (id.version) {
        w.int32(id.version->major);
        w.optional(id.version->minor, &FieldWriter::int32);
    }
    // The same position as gameRecordAt in the facts; checkIdentity compares the two.
    w.int32(id.gameRecord);
    w.optional(id.difficulty, &FieldWriter::int32);
    w.optional(id.difficultyName, &FieldWriter::name);
    w.optional(id.players, &FieldWriter::int32);
    w.optional(id.humanPlayerBits, &FieldWriter::uint32);
    w.optional(id.mapWidth, &FieldWriter::int32);
    w.optional(id.mapHeight, &FieldWriter::int32);
    w.optional(id.worldSize, &FieldWriter::int32);
    w.optional(id.worldSizeName, &FieldWriter::name);
    w.optional(id.worldSeed, &FieldWriter::uint32);
    w.optional(id.rules, &FieldWriter::uint32);
    w.optional(id.turnLimit, &FieldWriter::int32);
    w.byte(std::uint8_t(id.state));
    w.optional(id.victoryType, &FieldWriter::int32);
    w.optional(id.winner, &FieldWriter::int32);
    w.optional(id.fingerprint, &FieldWriter::uint64);
    w.flag(id.footprint.c3mt);
    w.flag(id.footprint.powerbar);
    w.flag(id.footprint.megaTrainerXl);
    w.optional(id.footprint.c3xTrailerSize, &FieldWriter::int32);
}

SaveIdentity readIdentity(FieldReader& r) {
    SaveIdentity id;
    id.startsWithCiv3 = r.flag("startsWithCiv3");
    if (r.flag("version")) {
        SaveVersion version;
        version.major = r.int32();
        version.minor = r.optionalInt32("version");
        id.version = version;
        // The product is not stored but follows from the version, so it stays unset without one.
        id.product = productOf(version);
    }
    id.gameRecord = r.int32();
    id.difficulty = r.optionalInt32("difficulty");
    // The name is given twice: once for a bad flag, once for a bad length or character.
    id.difficultyName =
        r.optional<ShortName>("difficultyName", [&] { return r.name("difficultyName"); });
    id.players = r.optionalInt32("players");
    id.humanPlayerBits = r.optionalUint32("humanPlayerBits");
    // One bit for each human player: bits 10010 give 2.
    if (id.humanPlayerBits) id.humanPlayers = std::popcount(*id.humanPlayerBits);
    id.mapWidth = r.optionalInt32("mapWidth");
    id.mapHeight = r.optionalInt32("mapHeight");
    id.worldSize = r.optionalInt32("worldSize");
    id.worldSizeName =
        r.optional<ShortName>("worldSizeName", [&] { return r.name("worldSizeName"); });
    id.worldSeed = r.optionalUint32("worldSeed");
    id.rules = r.optionalUint32("rules");
    id.turnLimit = r.optionalInt32("turnLimit");
    id.state = r.enumeration(GameState::Won, "state");
    id.victoryType = r.optionalInt32("victoryType");
    id.winner = r.optionalInt32("winner");
    id.fingerprint = r.optional<std::uint64_t>("fingerprint", [&] { return r.uint64(); });
    id.footprint.c3mt = r.flag("c3mt");
    id.footprint.powerbar = r.flag("powerbar");
    id.footprint.megaTrainerXl = r.flag("megaTrainerXl");
    id.footprint.c3xTrailerSize = r.optionalInt32("c3xTrailerSize");
    return id;
}

// What readSaveIdentity's identity always is, beside the statistics it was read with.
void checkIdentity(const SaveIdentity& id, const SaveFacts& facts) {
    if (id.version) {
        const SaveVersion& v = *id.version;
        // A minor number must be there exactly when this major stores one, and lie between 0 and
        // kLargestMinor.
        if (!id.startsWithCiv3 || !isKnownMajor(v.major) || storesMinor(v.major) != bool(v.minor) ||
            (v.minor && (*v.minor < 0 || *v.minor > kLargestMinor)))
            refuseValue("version");
    }
    if (id.gameRecord != facts.gameRecordAt) refuseValue("gameRecord");
    const bool game = id.gameRecord > 0;
    // The names, victoryType and winner are tied to these fields by the rules below, so they need
    // no mention. c3xTrailerSize is left out too: it may be present without a record.
    if (!game && (id.difficulty || id.players || id.humanPlayerBits || id.mapWidth ||
                  id.mapHeight || id.worldSize || id.worldSeed || id.rules || id.turnLimit ||
                  id.state != GameState::Unknown || id.fingerprint || id.footprint.c3mt ||
                  id.footprint.powerbar || id.footprint.megaTrainerXl))
        refuseValue("gameRecord");
    if (id.difficultyName && !id.difficulty) refuseValue("difficultyName");
    if (id.worldSizeName && !id.worldSize) refuseValue("worldSizeName");
    if (id.rules && !id.product) refuseValue("rules");  // read from Conquests saves only
    const bool won = id.state == GameState::Won;
    // A won game must have a victory type that is not negative, and any other state must have
    // none.
    if (id.victoryType ? !won || *id.victoryType < 0 : won) refuseValue("victoryType");
    // The winner may be absent even from a won game. If present it is a slot from 0 to
    // kPlayerSlots - 1.
    if (id.winner && (!won || *id.winner < 0 || *id.winner >= kPlayerSlots)) refuseValue("winner");
    if (id.footprint.c3xTrailerSize && *id.footprint.c3xTrailerSize <= 0)
        refuseValue("c3xTrailerSize");
}

// The verdict is the one the facts give, or one that only the compressed stream gives: a
// stream that ends early or holds a bad code (before anything the image holds), or bytes
// after its end code (after a whole save).
void checkIntegrity(Integrity integrity, const SaveReading& reading) {
    // Judged with no word from the stream, so this is what the facts and the opening bytes alone
    // lead to.
    const Integrity fromImage =
        judgeIntegrity(std::nullopt, reading.identity.startsWithCiv3, reading.facts);
    // ExtraBytes is accepted over an image judged Ok, but not over one with another fault. An Ok
    // that the image contradicts is refused below.
    const bool fromStream = integrity == Integrity::Truncated || integrity == Integrity::Damaged ||
                            integrity == Integrity::TooLarge ||
                            (integrity == Integrity::ExtraBytes && fromImage == Integrity::Ok);
    if (integrity != fromImage && !fromStream) refuseValue("integrity");
}

std::uint64_t checkOf(std::span<const std::uint8_t> formatAndFields) {
    return sipHash24(kTokenKey, formatAndFields);
}

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return text;
}

// Capitals are refused, so a given run of bytes has a single spelling.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// The caller puts the format byte first; it is hashed with the fields but not added here.
std::string sealedReadingToken(std::span<const std::uint8_t> formatAndFields) {
    std::vector<std::uint8_t> bytes(formatAndFields.begin(), formatAndFields.end());
    const std::uint64_t check = checkOf(formatAndFields);
    for (std::size_t i = 0; i < kCheckBytes; ++i)
        bytes.push_back(std::uint8_t(check >> (8 * i)));
    return hexOf(bytes);
}

std::string readingToken(const SaveReading& reading) {
    // The braces make a vector of one byte, the format. Parentheses would take the number as a
    // count of zeros.
    std::vector<std::uint8_t> bytes{kReadingTokenFormat};
    FieldWriter writer(bytes);
    writeFacts(writer, reading.facts);
    writeIdentity(writer, reading.identity);
    writer.byte(std::uint8_t(reading.integrity));
    return sealedReadingToken(bytes);
}

SaveReading readingOfToken(std::string_view token) {
    // An even length from 18 characters (format byte and hash, 9 bytes) to 1024, settled before
    // anything is allocated. The lower bound also keeps the subtraction of kCheckBytes below from
    // wrapping.
    if (token.size() % 2 != 0 || token.size() < 2 * (1 + kCheckBytes) ||
        token.size() > kLongestToken)
        throw CoreError(kNotOurs);
    std::vector<std::uint8_t> bytes(token.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexDigit(token[2 * i]);
        const int low = hexDigit(token[2 * i + 1]);
        if (high < 0 || low < 0) throw CoreError(kNotOurs);
        bytes[i] = std::uint8_t(high * 16 + low);
    }
    // Looked at before the hash, so that a token of another format is reported as that and not as
    // changed.
    if (bytes[0] != kReadingTokenFormat) throw CoreError(kOtherFormat);
    const std::span<const std::uint8_t> signedPart(bytes.data(), bytes.size() - kCheckBytes);
    std::uint64_t check = 0;
    for (std::size_t i = 0; i < kCheckBytes; ++i)
        check |= std::uint64_t(bytes[signedPart.size() + i]) << (8 * i);
    // The fields are parsed only once the hash matches, so an altered field is reported as a
    // change and not as an odd value.
    if (check != checkOf(signedPart)) throw CoreError(kChanged);

    FieldReader reader(signedPart.subspan(1));
    SaveReading reading;
    reading.facts = readFacts(reader);
    reading.identity = readIdentity(reader);
    const Integrity integrity = reader.enumeration(Integrity::ExtraBytes, "integrity");
    // Bytes left over mean that the layout was not the one read here.
    if (!reader.atEnd()) throw CoreError(kNotOurs);
    // The order matters: checkIdentity compares with the facts, and checkIntegrity judges from
    // facts and identity together.
    checkFacts(reading.facts);
    checkIdentity(reading.identity, reading.facts);
    checkIntegrity(integrity, reading);
    reading.integrity = integrity;
    return reading;
}

}  // namespace vexmoor::core
