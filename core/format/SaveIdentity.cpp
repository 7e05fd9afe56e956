#include "core/format/SaveIdentity.h"

#include <bit>

#include "core/format/BoundedImage.h"
#include "core/format/EmbeddedRules.h"
#include "core/format/SaveCalendar.h"
#include "core/format/SaveFingerprint.h"

namespace vexmoor::core {

namespace {

constexpr std::int32_t kConquests = 24;
constexpr std::int32_t kConquestsLastPatch = 10;  // 24.10: Conquests 1.22

// The GAME record (GameRecord.h): its tag, the length of the rest of the record (848, 300 or
// 798), then the fields, counted here from the tag's first byte.
constexpr std::int64_t kGameBody = 8;  // tag and length
constexpr std::int64_t kShortestGameLength = 300;
constexpr std::int64_t kRulesAt = 16;
constexpr std::int64_t kDifficultyAt = 24;
constexpr std::int64_t kVictoryTypeAt = 52;
constexpr std::int64_t kWinnerAt = 56;
constexpr std::int64_t kHumanPlayersAt = 80;  // one bit per player number
constexpr std::int64_t kPlayersAt = 304;
constexpr std::int32_t kNoVictory = -1;

// The world: three WRLD records in a row, of 2, 164 and 52 bytes after tag and length. The
// second holds the map's height and width and the world seed, the third the world size.
constexpr std::int32_t kFirstWorldLength = 2;
constexpr std::int32_t kSecondWorldLength = 164;
constexpr std::int32_t kThirdWorldLength = 52;
constexpr std::int64_t kMapHeightAt = 12;
constexpr std::int64_t kMapWidthAt = 32;
constexpr std::int64_t kWorldSeedAt = 164;
constexpr std::int64_t kWorldSizeAt = 56;

// The GAME record found in the image, by the position of its tag. Every field read here lies
// within the shortest of its lengths; the turn limit, which does not, is the calendar's
// (SaveCalendar.h), which checks the length.
struct GameRecord {
    std::int32_t position = 0;
    std::int32_t length = 0;  // of the record after its tag and length

    std::optional<std::uint32_t> field(const BoundedImage& image, std::int64_t offset) const {
        return image.uint32At(position + offset);
    }
    std::optional<std::int32_t> signedField(const BoundedImage& image, std::int64_t offset) const {
        return image.int32At(position + offset);
    }
};
static_assert(kPlayersAt + 4 <= kGameBody + kShortestGameLength);

bool worldRecordAt(const BoundedImage& image, std::int64_t position, std::int32_t length) {
    return image.textAt(position, "WRLD") && image.int32At(position + 4) == length;
}

// The second and third WRLD records, searched from the GAME record on.
std::optional<std::array<std::int64_t, 2>> findWorld(const BoundedImage& image, std::int64_t from) {
    for (std::optional<std::int32_t> at = image.find("WRLD", from, image.size()); at;
         at = image.find("WRLD", std::int64_t(*at) + 1, image.size())) {
        const std::int64_t second = *at + 8 + kFirstWorldLength;
        const std::int64_t third = second + 8 + kSecondWorldLength;
        if (worldRecordAt(image, *at, kFirstWorldLength) &&
            worldRecordAt(image, second, kSecondWorldLength) &&
            worldRecordAt(image, third, kThirdWorldLength))
            return std::array<std::int64_t, 2>{second, third};
    }
    return std::nullopt;
}

// A name from the save's own copy of the list when it is plain ASCII. A Conquests save takes
// the standard name instead where it carries no copy, or a copy of the standard length whose
// name is not ASCII: a localized install writes the standard levels in its own code page,
// which the save does not name (the bytes of a Chinese name read as Windows-1252 too), so
// the standard name is the one text that is right for every install. The standard lists
// are those of Conquests; an older game's lists differ, so it gets no standard name.
template <std::size_t N>
std::optional<ShortName> nameOf(const BoundedImage& image, std::optional<RulesRange> rules,
                                const std::optional<SaveVersion>& version, RulesList list,
                                std::optional<std::int32_t> index,
                                const std::array<std::string_view, N>& standardNames) {
    if (!index || !rules) return std::nullopt;
    const RulesName embedded = embeddedName(image, *rules, list, *index);
    if (embedded.name) return embedded.name;
    if (embedded.listEmbedded && std::size_t(embedded.count) != N) return std::nullopt;
    if (!version || version->major != kConquests) return std::nullopt;
    if (*index < 0 || std::size_t(*index) >= N) return std::nullopt;
    return ShortName(standardNames[std::size_t(*index)]);
}

void readGameRecord(const BoundedImage& image, const GameRecord& game, SaveIdentity& identity) {
    identity.difficulty = game.signedField(image, kDifficultyAt);
    identity.players = game.signedField(image, kPlayersAt);
    if (const std::optional<std::uint32_t> humans = game.field(image, kHumanPlayersAt)) {
        identity.humanPlayerBits = humans;
        identity.humanPlayers = std::popcount(*humans);
    }
    if (identity.version && identity.version->major == kConquests)
        identity.rules = game.field(image, kRulesAt);

    const std::optional<std::int32_t> victory = game.signedField(image, kVictoryTypeAt);
    const std::optional<std::int32_t> winner = game.signedField(image, kWinnerAt);
    if (victory == kNoVictory) {
        identity.state = GameState::Running;
    } else if (victory && *victory >= 0) {
        identity.state = GameState::Won;
        identity.victoryType = victory;
        if (winner && *winner >= 0 && *winner < kPlayerSlots) identity.winner = winner;
    }
}

void readWorld(const BoundedImage& image, std::int64_t second, std::int64_t third,
               SaveIdentity& identity) {
    identity.mapHeight = image.int32At(second + kMapHeightAt);
    identity.mapWidth = image.int32At(second + kMapWidthAt);
    identity.worldSeed = image.uint32At(second + kWorldSeedAt);
    identity.worldSize = image.int32At(third + kWorldSizeAt);
}

}  // namespace

std::optional<std::string_view> productOf(const SaveVersion& version) {
    if (version.major != kConquests) return std::nullopt;
    return version.minor == kConquestsLastPatch ? "Conquests 1.22" : "Conquests";
}

SaveIdentity readSaveIdentity(const std::uint8_t* data, std::int32_t size,
                              std::int32_t gameRecord) {
    const BoundedImage image(data, size);
    SaveIdentity identity;

    identity.startsWithCiv3 = image.textAt(0, "CIV3");
    const std::optional<SaveHeader> header = readSaveHeader(image);
    if (header) {
        identity.version = header->version;
        identity.product = productOf(header->version);
    }

    // A position outside the image (none, or a caller's slip) is no record.
    const bool hasGame = gameRecord > 0 && gameRecord < image.size();
    const GameRecord game{hasGame ? gameRecord : 0,
                          hasGame ? image.int32At(std::int64_t(gameRecord) + 4).value_or(0) : 0};
    if (hasGame) {
        identity.gameRecord = game.position;
        readGameRecord(image, game, identity);
        identity.turnLimit = readTurnLimit(image, header, game.position);
        if (const auto world = findWorld(image, game.position))
            readWorld(image, (*world)[0], (*world)[1], identity);
    }

    const std::optional<RulesRange> rules =
        header ? embeddedRules(image, header->rulesBlock) : std::nullopt;
    identity.difficultyName = nameOf(image, rules, identity.version, RulesList::DifficultyLevels,
                                     identity.difficulty, kStandardDifficultyNames);
    identity.worldSizeName = nameOf(image, rules, identity.version, RulesList::WorldSizes,
                                    identity.worldSize, kStandardWorldSizeNames);

    // The save's own records follow the embedded rules directly; only then is the range
    // certain to be the rules.
    if (rules && hasGame && rules->end == game.position && identity.worldSeed &&
        identity.mapWidth && identity.mapHeight) {
        identity.fingerprint =
            gameFingerprint({image.bytes(rules->begin, rules->end - rules->begin),
                             *identity.worldSeed, *identity.mapWidth, *identity.mapHeight});
    }

    identity.footprint = readFootprint(image, identity.gameRecord);
    return identity;
}

}  // namespace vexmoor::core
