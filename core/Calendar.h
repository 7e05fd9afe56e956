#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The game's calendar: the year of each turn from 0 to 540.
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

// Year of a turn from 0 to kLastTurn. A turn outside that range counts as turn 0, as the
// statistics of a save take it.
constexpr std::int32_t yearOfTurn(std::int32_t turn) {
    if (!inStandardCalendar(turn)) turn = 0;
    for (const CalendarEra& era : kCalendar)
        if (turn <= era.lastTurn)
            return era.yearAtFirstTurn + era.yearsPerTurn * (turn - era.firstTurn);
    return kCalendar.front().yearAtFirstTurn;  // not reached: the eras end at kLastTurn
}

}  // namespace vexmoor::core
