#include "core/format/SaveFacts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/format/Calendar.h"
#include "core/format/SaveCalendar.h"
#include "core/tests/SaveBytes.h"

namespace vexmoor::core {

// The statistics the cases below set: the facts but the calendar, the positions and the
// RPLS section's shape.
bool sameStatistics(const SaveFacts& a, const SaveFacts& b) {
    return a.gameRecord == b.gameRecord && a.turnAsRead == b.turnAsRead && a.turn == b.turn &&
           a.year == b.year && a.playSeconds == b.playSeconds && a.reloads == b.reloads &&
           a.sessionSeconds == b.sessionSeconds && a.reloadPercent == b.reloadPercent &&
           a.edited == b.edited;
}

void PrintTo(const SaveFacts& f, std::ostream* out) {
    *out << "{record " << f.gameRecord << ", turn " << f.turnAsRead << "/" << f.turn << ", year "
         << (f.year ? std::to_string(*f.year) : "none") << ", play " << f.playSeconds
         << ", reloads " << f.reloads << ", session " << f.sessionSeconds << ", percent "
         << double(f.reloadPercent) << ", edited " << f.edited << "}";
}

namespace {

using testing::SaveBytes;

SaveFacts analysed(const SaveBytes& save) {
    const std::vector<std::uint8_t> image = save.image();
    return analyseSave(image.data(), std::int32_t(save.bytes().size()));
}

// Facts of a save with a GAME record; reloadPercent is what "x,y" shows.
SaveFacts withRecord(std::int32_t turnAsRead, std::int32_t year, std::int32_t playSeconds,
                     std::int32_t reloads, std::int32_t sessionSeconds, long double percent,
                     bool edited = false) {
    const std::int32_t turn = turnAsRead < 0 || turnAsRead > kLastTurn ? 0 : turnAsRead;
    SaveFacts facts;
    facts.gameRecord = true;
    facts.turnAsRead = turnAsRead;
    facts.turn = turn;
    facts.year = year;
    facts.playSeconds = playSeconds;
    facts.reloads = reloads;
    facts.sessionSeconds = sessionSeconds;
    facts.reloadPercent = percent;
    facts.edited = edited;
    return facts;
}

SaveFacts withoutRecord(std::int32_t reloads) {
    SaveFacts facts;
    facts.reloads = reloads;
    return facts;
}

TEST(SaveFactsTest, FactsOfSaves) {
    struct Case {
        const char* name;
        SaveBytes save;
        SaveFacts facts;
    };
    const auto game = [](std::int32_t turn, std::int32_t ms, std::int32_t header = 848) {
        return SaveBytes().pad(37).game(turn, ms, false, header);
    };
    const Case cases[] = {
        {"turn 100 with three sessions", game(100, 3725000).pad(5).rpls("TTTE"),
         withRecord(100, -550, 3725, 2, 1862, 2)},
        {"header 300", game(100, 3725000, 300).rpls("TTTE"),
         withRecord(100, -550, 3725, 2, 1862, 2)},
        {"header 798", game(100, 3725000, 798).rpls("TTTE"),
         withRecord(100, -550, 3725, 2, 1862, 2)},
        {"header 301 is no GAME record", game(100, 3725000, 301).rpls("TTTTE"), withoutRecord(3)},
        {"GAME tag at position 0", SaveBytes().game(100, 3725000).rpls("TTTTE"), withoutRecord(3)},
        {"848 wins over an earlier 300",
         SaveBytes().pad(1).game(7, 0, false, 300).game(100, 3725000).rpls("TTTE"),
         withRecord(100, -550, 3725, 2, 1862, 2)},
        {"no RPLS section", game(100, 3725000), withRecord(100, -550, 3725, -1, 3725, -1)},
        {"first record E", game(100, 3725000).rpls("ETT"),
         withRecord(100, -550, 3725, -1, 3725, -1)},
        {"no E: counted to the end of the image", game(100, 3725000).rpls("TxTT"),
         withRecord(100, -550, 3725, 2, 1862, 2)},
        {"turn 541", game(541, 0).rpls("TTE"), withRecord(541, -4000, 0, 1, 0, 0)},
        {"turn -5", game(-5, 0).rpls("TTE"), withRecord(-5, -4000, 0, 1, 0, 0)},
        {"turn 540", game(540, 7200000).rpls("TTE"), withRecord(540, 2050, 7200, 1, 7200, 0.2L)},
        {"62.5 rounds to even", game(16, 0).rpls("TTE"), withRecord(16, -3200, 0, 1, 0, 6.2L)},
        {"turn 80, two records", game(80, 0).rpls("TTE"), withRecord(80, -1000, 0, 1, 0, 1.2L)},
        {"37.5 rounds to even", game(80, 0).rpls("TTTTE"), withRecord(80, -1000, 0, 3, 0, 3.8L)},
        {"negative playing time", game(100, -1500).rpls("TE"), withRecord(100, -550, -1, 0, -1, 0)},
        {"the edited mark", SaveBytes().pad(8).game(100, 3725000, true).rpls("TTTE"),
         withRecord(100, -550, 3725, 2, 1862, 2, true)},
        {"a record cut by the end of the image: the rest reads as zero",
         SaveBytes().pad(8).raw("GAME").raw(std::string_view("\x50\x03\0\0", 4)).pad(11).raw("@"),
         withRecord(0, -4000, 0, -1, 0, 0, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PRED2(sameStatistics, analysed(c.save), c.facts);
    }
}

TEST(SaveFactsTest, AnEmptyImageHasNoRecords) {
    const std::uint8_t guard[kImageGuardBytes] = {};
    EXPECT_PRED2(sameStatistics, analyseSave(guard, 0), withoutRecord(-1));
}

TEST(SaveFactsTest, YearOfTurnAtEveryEraBound) {
    const std::pair<std::int32_t, std::int32_t> years[] = {
        {0, -4000},  {25, -2750}, {26, -2710}, {50, -1750}, {51, -1725},  {90, -750},  {91, -730},
        {127, -10},  {128, 10},   {140, 250},  {141, 260},  {240, 1250},  {241, 1255}, {340, 1750},
        {341, 1752}, {440, 1950}, {441, 1951}, {540, 2050}, {541, -4000}, {-1, -4000}};
    for (const auto& [turn, year] : years)
        EXPECT_EQ(yearOfTurn(turn), year) << "turn " << turn;
}

// The save's calendar turn by turn: the standard one, extended by a turn limit past 540, a
// scenario's scale (no year 0), a scale in months (no year read), and years beyond 32 bits.
TEST(SaveCalendarTest, TurnsAndTheirYears) {
    using enum TurnCalendar;
    const SaveCalendar standard;
    const SaveCalendar extended{kStandardTimeScale, 1000};
    const SaveCalendar scenario{
        {TimeUnit::Years, -4000, {{40, 50, 100, 310, 500}}, {{50, 25, 10, 5, 1}}}, 1000};
    const SaveCalendar months{{TimeUnit::Months, 1939, {{100}}, {{1}}}, kLastTurn};
    const SaveCalendar huge{{TimeUnit::Years, 0, {{kLastTurn}}, {{2147483647}}}, kLastTurn};
    const struct {
        const SaveCalendar& calendar;
        std::int32_t turnAsRead;
        TurnYear expected;
    } cases[] = {
        {standard, 0, {0, -4000, Standard}},
        {standard, 540, {540, 2050, Standard}},
        {standard, 541, {0, -4000, BeyondStandard}},
        {standard, -1, {0, -4000, BeyondStandard}},
        {extended, 300, {300, 1550, Standard}},
        {extended, 553, {553, 2063, Scenario}},
        {extended, 1000, {1000, 2510, Scenario}},
        {extended, 1001, {0, -4000, BeyondScenario}},
        {scenario, 164, {164, -10, Scenario}},
        {scenario, 165, {165, 1, Scenario}},
        {scenario, 166, {166, 10, Scenario}},
        {scenario, 2147483647, {0, -4000, BeyondScenario}},
        {months, 20, {20, std::nullopt, Scenario}},
        {huge, 1, {1, 2147483647, Scenario}},
        {huge, 2, {2, std::nullopt, Scenario}},
    };
    for (const auto& c : cases) {
        const TurnYear got = turnYear(c.calendar, c.turnAsRead);
        EXPECT_EQ(got.turn, c.expected.turn) << c.turnAsRead;
        EXPECT_EQ(got.year, c.expected.year) << c.turnAsRead;
        EXPECT_EQ(got.calendar, c.expected.calendar) << c.turnAsRead;
    }
}

}  // namespace
}  // namespace vexmoor::core
