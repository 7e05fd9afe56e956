#pragma once

#include <cstdint>
#include <optional>

#include "core/format/Calendar.h"
#include "core/format/EmbeddedRules.h"
#include "core/format/SaveHeader.h"

// The calendar a save's own turns follow: the time scale of the rules it embeds (a
// scenario's, or the standard one that the standard rules carry) and its turn limit, which a
// scenario or a mod may set past the standard 540. docs/save-format.md has the layout.
namespace vexmoor::core {

class BoundedImage;

// The time scale in the GAME section of the embedded rules (rules tag "BICX" or "BICQ", which
// hold it; Quintillus, biqFile/IO.java, inputGAME): its count of records, then the first
// record's length, the default rules and victory flags, the playable civilizations (their
// count and each one's number), the victory flags, five settings, the base time unit, the
// start month, week and year, two time limits, then seven turns per part and seven units per
// turn. The section is the one whose record ends the rules or is followed by their LEAD
// section. Nothing when it is not there whole, or a value is out of its range.
std::optional<TimeScale> readTimeScale(const BoundedImage& image, RulesRange rules);

// The turn limit of the save's GAME record at gameRecord: GAME+600, from version 18.06 on,
// in a record long enough to hold it (Quintillus, savFile/GameData.java; QueryCiv3).
std::optional<std::int32_t> readTurnLimit(const BoundedImage& image,
                                          const std::optional<SaveHeader>& header,
                                          std::int32_t gameRecord);

// Which calendar gives a save's turn its year.
enum class TurnCalendar : std::uint8_t {
    Standard,        // the standard one: the standard scale (or none), a turn from 0 to 540
    Scenario,        // the save's own: its time scale, or a turn past 540 within its limit
    BeyondStandard,  // a turn outside the standard calendar, whose year is then turn 0's
    BeyondScenario,  // a turn outside the save's own calendar, whose year is then turn 0's
};

struct SaveCalendar {
    TimeScale scale = kStandardTimeScale;
    std::int32_t lastTurn = kLastTurn;  // the turn limit where it is above 540

    // The calendar differs from the standard one.
    bool own() const { return scale != kStandardTimeScale || lastTurn != kLastTurn; }
};

// The calendar of the save whose GAME record is at gameRecord (above 0): its embedded rules'
// scale where they hold one, and its turn limit.
SaveCalendar readSaveCalendar(const BoundedImage& image, std::int32_t gameRecord);

// A turn as the statistics take it: the turn (0 for one outside the calendar's 0 to
// lastTurn), its year (none on a scale in months or weeks, which Vexmoor does not read, and
// none beyond 32 bits) and the calendar.
struct TurnYear {
    std::int32_t turn = 0;
    std::optional<std::int32_t> year;
    TurnCalendar calendar = TurnCalendar::Standard;
};
TurnYear turnYear(const SaveCalendar& calendar, std::int32_t turnAsRead);

}  // namespace vexmoor::core
