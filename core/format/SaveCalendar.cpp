/*
 * Works out which calendar a save's turns follow and gives a turn its year. The calendar starts
 * out as the standard one, and its scale and turn limit are replaced separately, each only when
 * the image yields a value that passes its checks, so a save with damaged rules can still keep its
 * own limit. The conversion of a turn then needs that calendar alone, not the image. Positions are
 * summed in 64 bits, so a length taken from the image cannot wrap them.
 */
#include "core/format/SaveCalendar.h"

#include <limits>

#include "core/format/BoundedImage.h"

namespace vexmoor::core {

namespace {

// The GAME section of the rules, from its tag: the count of records, the first record's
// length, then the record.
constexpr std::int64_t kCountAt = 4;
constexpr std::int64_t kLengthAt = 8;
constexpr std::int64_t kRecordAt = 12;
// In the record: two flags, then the count of playable civilizations and their numbers.
constexpr std::int64_t kPlayableCountAt = 8;
constexpr std::int64_t kPlayableAt = 12;
constexpr std::int32_t kMostPlayable = 1024;
// After the playable civilizations: the victory flags and five settings (24 bytes), then the
// scale's fields.
constexpr std::int64_t kUnitAt = 24;
constexpr std::int64_t kStartYearAt = 36;
constexpr std::int64_t kTurnsPerPartAt = 48;
// With seven parts the turns take bytes 48 to 75, the units 76 to 103, and the scale ends at 104.
constexpr std::int64_t kUnitsPerTurnAt = kTurnsPerPartAt + 4 * kTimeScaleParts;
constexpr std::int64_t kScaleEnd = kUnitsPerTurnAt + 4 * kTimeScaleParts;

// The save's GAME record (GameRecord.h): the turn limit from version 18.06 on.
constexpr std::int64_t kGameLengthAt = 4;
constexpr std::int64_t kGameBody = 8;
constexpr std::int64_t kTurnLimitAt = 600;
constexpr SaveVersion kTurnLimitSince{18, 6};

std::optional<TimeScale> scaleAt(const BoundedImage& image, RulesRange rules, std::int64_t tag) {
    const std::optional<std::int32_t> count = image.int32At(tag + kCountAt);
    const std::optional<std::int32_t> length = image.int32At(tag + kLengthAt);
    if (!count || *count < 1 || !length || *length < 0) return std::nullopt;
    const std::int64_t record = tag + kRecordAt;
    const std::int64_t end = record + *length;
    // The letters "GAME" can also occur inside other data, so a hit counts only if its record's
    // length leads exactly to the end of the rules or to a LEAD tag.
    if (end > rules.end || (end != rules.end && !image.textAt(end, "LEAD"))) return std::nullopt;
    const std::optional<std::int32_t> playable = image.int32At(record + kPlayableCountAt);
    if (!playable || *playable < 0 || *playable > kMostPlayable) return std::nullopt;
    const std::int64_t fields = record + kPlayableAt + 4 * std::int64_t(*playable);
    // The unchecked reads below rely on this. With 31 playable civilizations the fields start at
    // 12 + 124 = 136, so the record must hold at least 240 bytes.
    if (fields + kScaleEnd > end) return std::nullopt;

    TimeScale scale;
    const std::int32_t unit = *image.int32At(fields + kUnitAt);
    // Checked before the cast, so that no number outside the enumeration becomes a unit.
    if (unit < 0 || unit > std::int32_t(TimeUnit::Weeks)) return std::nullopt;
    scale.unit = TimeUnit(unit);
    scale.startYear = *image.int32At(fields + kStartYearAt);
    for (std::size_t i = 0; i < kTimeScaleParts; ++i) {
        scale.turnsPerPart[i] = *image.int32At(fields + kTurnsPerPartAt + 4 * std::int64_t(i));
        scale.unitsPerTurn[i] = *image.int32At(fields + kUnitsPerTurnAt + 4 * std::int64_t(i));
        if (scale.turnsPerPart[i] < 0 || scale.unitsPerTurn[i] < 0) return std::nullopt;
    }
    return scale;
}

}  // namespace

std::optional<TimeScale> readTimeScale(const BoundedImage& image, RulesRange rules) {
    // Only the rules of Play the World and Conquests hold a scale.
    if (!image.textAt(rules.begin, "BICX") && !image.textAt(rules.begin, "BICQ"))
        return std::nullopt;
    // A rejected hit moves the search on by one byte only; the first hit that passes wins.
    for (std::optional<std::int32_t> at = image.find("GAME", rules.begin, rules.end); at;
         at = image.find("GAME", std::int64_t(*at) + 1, rules.end))
        if (const std::optional<TimeScale> scale = scaleAt(image, rules, *at)) return scale;
    return std::nullopt;
}

std::optional<std::int32_t> readTurnLimit(const BoundedImage& image,
                                          const std::optional<SaveHeader>& header,
                                          std::int32_t gameRecord) {
    if (!header || !versionHolds(header->version, kTurnLimitSince)) return std::nullopt;
    const std::optional<std::int32_t> length =
        image.int32At(std::int64_t(gameRecord) + kGameLengthAt);
    // The offset counts from the tag but the length from byte 8, so a length below 596, or a
    // negative one, gives no limit.
    if (!length || kTurnLimitAt + 4 > kGameBody + *length) return std::nullopt;
    return image.int32At(std::int64_t(gameRecord) + kTurnLimitAt);
}

SaveCalendar readSaveCalendar(const BoundedImage& image, std::int32_t gameRecord) {
    SaveCalendar calendar;
    const std::optional<SaveHeader> header = readSaveHeader(image);
    if (!header) return calendar;
    if (const std::optional<RulesRange> rules = embeddedRules(image, header->rulesBlock))
        if (const std::optional<TimeScale> scale = readTimeScale(image, *rules))
            calendar.scale = *scale;
    const std::optional<std::int32_t> limit = readTurnLimit(image, header, gameRecord);
    // A limit can only extend the calendar: 300 leaves lastTurn at 540, 1000 raises it.
    if (limit && *limit > kLastTurn) calendar.lastTurn = *limit;
    return calendar;
}

TurnYear turnYear(const SaveCalendar& calendar, std::int32_t turnAsRead) {
    TurnYear result;
    const bool within = turnAsRead >= 0 && turnAsRead <= calendar.lastTurn;
    // On the standard scale with a limit of 1000, turn 700 is kept and marked Scenario, while 1001
    // becomes turn 0 and BeyondScenario.
    result.turn = within ? turnAsRead : 0;
    if (!within)
        result.calendar =
            calendar.own() ? TurnCalendar::BeyondScenario : TurnCalendar::BeyondStandard;
    else if (calendar.scale == kStandardTimeScale && turnAsRead <= kLastTurn)
        result.calendar = TurnCalendar::Standard;
    else
        result.calendar = TurnCalendar::Scenario;
    if (calendar.scale.unit != TimeUnit::Years) return result;
    // Takes the replaced turn, not turnAsRead, so a turn outside the calendar gets turn 0's year.
    const std::int64_t year = yearOnScale(calendar.scale, result.turn);
    if (year >= std::numeric_limits<std::int32_t>::min() &&
        year <= std::numeric_limits<std::int32_t>::max())
        result.year = std::int32_t(year);
    return result;
}

}  // namespace vexmoor::core
