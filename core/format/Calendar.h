#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The game's calendar: the year of each turn from 0 to 540, and the time scale a scenario's
// rules give instead (core/format/SaveCalendar.h reads it from a save).
namespace vexmoor::core {

inline constexpr std::int32_t kLastTurn = 540;

// A stretch of turns that all advance the year by the same number of years.
struct CalendarEra {
    std::int32_t firstTurn;
    std::int32_t lastTurn;
    std::int32_t yearAtFirstTurn;
    std::int32_t yearsPerTurn;
};

inline constexpr std::array<CalendarEra, 8> kCalendar{{
    {0, 25, -4000, 50},
    {26, 50, -2710, 40},
    {51, 90, -1725, 25},
    {91, 140, -730, 20},  // from -10 (turn 127) straight to 10: there is no year 0
    {141, 240, 260, 10},
    {241, 340, 1255, 5},
    {341, 440, 1752, 2},
    {441, 540, 1951, 1},
}};

constexpr std::int32_t yearAtLastTurn(const CalendarEra& era) {
    return era.yearAtFirstTurn + era.yearsPerTurn * (era.lastTurn - era.firstTurn);
}

// The eras cover turn 0 to kLastTurn without a gap, and each one goes on from the year
// where the one before it ends.
constexpr bool calendarJoins() {
    if (kCalendar.front().firstTurn != 0 || kCalendar.back().lastTurn != kLastTurn) return false;
    for (std::size_t i = 1; i < kCalendar.size(); ++i) {
        const CalendarEra& before = kCalendar[i - 1];
        const CalendarEra& era = kCalendar[i];
        if (era.firstTurn != before.lastTurn + 1) return false;
        if (era.yearAtFirstTurn != yearAtLastTurn(before) + era.yearsPerTurn) return false;
    }
    return true;
}
static_assert(calendarJoins());
static_assert(yearAtLastTurn(kCalendar.back()) == 2050);

// Whether the calendar gives a turn its own year. A game extended by a mod plays past
// kLastTurn; the statistics take such a turn as turn 0.
constexpr bool inStandardCalendar(std::int32_t turn) {
    return turn >= 0 && turn <= kLastTurn;
}

// Year of a turn from 0 to kLastTurn, by the standard calendar. A turn outside that range
// counts as turn 0, as the statistics of a save take it.
constexpr std::int32_t yearOfTurn(std::int32_t turn) {
    if (!inStandardCalendar(turn)) turn = 0;
    for (const CalendarEra& era : kCalendar)
        if (turn <= era.lastTurn)
            return era.yearAtFirstTurn + era.yearsPerTurn * (turn - era.firstTurn);
    return kCalendar.front().yearAtFirstTurn;  // not reached: the eras end at kLastTurn
}

// A time scale as the rules' GAME section holds it: the start year, then up to seven parts
// of the game, each so many turns of so many time units per turn; after the last part a turn
// adds one unit. The base unit is a year, a month or a week.
enum class TimeUnit : std::int32_t { Years = 0, Months = 1, Weeks = 2 };
inline constexpr std::size_t kTimeScaleParts = 7;

struct TimeScale {
    TimeUnit unit = TimeUnit::Years;
    std::int32_t startYear = 0;
    std::array<std::int32_t, kTimeScaleParts> turnsPerPart{};
    std::array<std::int32_t, kTimeScaleParts> unitsPerTurn{};

    friend constexpr bool operator==(const TimeScale&, const TimeScale&) = default;
};

// The standard calendar as a time scale, which Conquests saves on the standard rules carry.
inline constexpr TimeScale kStandardTimeScale{
    TimeUnit::Years, -4000, {{25, 25, 40, 50, 100, 100, 100}}, {{50, 40, 25, 20, 10, 5, 2}}};

// The years counted from the start year to a turn at or above 0 (in the scale's units: years
// for a scale in years), without a year 0 yet: 64 bits, so that no scale overflows.
constexpr std::int64_t unitsToTurn(const TimeScale& scale, std::int64_t turn) {
    std::int64_t units = 0;
    for (std::size_t i = 0; i < kTimeScaleParts && turn > 0; ++i) {
        const std::int64_t turns = turn < scale.turnsPerPart[i] ? turn : scale.turnsPerPart[i];
        units += turns * scale.unitsPerTurn[i];
        turn -= turns;
    }
    return units + turn;
}

// The year of a turn at or above 0 on a scale in years. There is no year 0: the game names it
// 1 AD (a scenario from -4000 at 50, 25 and 10 years a turn reaches it at turn 165).
constexpr std::int64_t yearOnScale(const TimeScale& scale, std::int64_t turn) {
    const std::int64_t year = scale.startYear + unitsToTurn(scale, turn);
    return year == 0 ? 1 : year;
}

// The standard scale is the standard calendar, turn by turn.
static_assert([] {
    for (std::int32_t turn = 0; turn <= kLastTurn; ++turn)
        if (yearOnScale(kStandardTimeScale, turn) != yearOfTurn(turn)) return false;
    return true;
}());

}  // namespace vexmoor::core
