#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/format/ReloadList.h"
#include "core/format/SaveCalendar.h"
#include "core/util/Wording.h"

namespace vexmoor::core {

// What the statistics of a save read from its GAME record, its RPLS section and the calendar
// of its embedded rules.
struct SaveFacts {
    bool gameRecord = false;      // a GAME record was found (header value 848, 300 or 798)
    std::int32_t turnAsRead = 0;  // the record's turn as stored; 0 without a record
    // The same, taken as 0 when outside the save's calendar: below 0, or above 540 and the
    // save's turn limit.
    std::int32_t turn = 0;
    // The year of turn by the save's calendar (SaveCalendar.h); none without a record, and
    // on a scale in months or weeks.
    std::optional<std::int32_t> year;
    TurnCalendar calendar = TurnCalendar::Standard;  // the calendar that gave it
    std::int32_t playSeconds = 0;        // total playing time, whole seconds (truncated)
    std::int32_t reloads = -1;           // reload records ("T") minus one; -1 without any
    std::int32_t sessionSeconds = 0;     // playSeconds / reloads, divided by 1 below 1 reload
    long double reloadPercent = 0;       // reloads per hundred turns, one decimal; 0 at turn 0
    bool edited = false;                 // the GAME record carries the C3MT editor's mark
    bool reloadSection = false;          // an RPLS section was found (ReloadList.h)
    bool reloadListWhole = false;        // its list holds the turn records it counts, and ends
    SaveEnd saveEnd = SaveEnd::Missing;  // what follows a whole list
    std::int32_t gameRecordAt = 0;       // the GAME record's position (GameRecord.h); 0 without
    std::int32_t reloadSectionAt = 0;    // the RPLS section's position; 0 without

    bool operator==(const SaveFacts&) const = default;
};

// Reads the statistics of the save image data[0, size). The kImageGuardBytes bytes after
// the image must be readable and zero (see TagSearch.h); nothing beyond them is read.
// Fields of a record that reach past the end of the image read as zero. Never fails.
SaveFacts analyseSave(const std::uint8_t* data, std::int32_t size);

// The statistics that follow from the others: the playing time per session (playSeconds /
// reloads, divided by 1 below 1 reload) and the reloads per hundred turns (one decimal, 0 at
// turn 0).
std::int32_t sessionSecondsOf(std::int32_t playSeconds, std::int32_t reloads);
long double reloadPercentOf(std::int32_t reloads, std::int32_t turn);

// The year as the window's field shows it: its integer text, empty without one.
std::string yearText(const SaveFacts& facts);

// The note beside a year that is not its turn's: the statistics give a turn beyond the
// calendar turn 0's year (-4000 by the standard calendar, a scenario's start year by its own).
inline constexpr Wording kBeyondCalendarNote{"beyond the standard calendar",
                                             "за пределами стандартного календаря"};
inline constexpr Wording kBeyondSaveCalendarNote{"beyond the save's calendar",
                                                 "за пределами календаря сохранения"};
// The note beside the save's year where it is not its turn's (beyond the calendar), if any.
std::optional<Wording> yearNote(const SaveFacts& facts);

}  // namespace vexmoor::core
