#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/judge/ReloadControl.h"

// A save's place in a series: the saves that a referee puts together as one player's game.
// Each save after the first is judged against the save before it in the game's order
// (core/judge/SaveSeries.h): what was played between the two, the reload control over that
// stretch, and whatever breaks the line of play.
namespace vexmoor::core {

// What breaks a series, in the order they are reported.
enum class Continuity : std::uint8_t {
    OtherGame,    // fingerprint or world seed differ from the first save's
    TurnBack,     // saved after a save of a later turn (only the order of saving shows it)
    Replayed,     // a turn saved twice with different playing time
    TimeBack,     // less playing time than the save before, at a later turn
    ReloadsBack,  // fewer reloads than the save before
    Changed,      // version, difficulty, rules or map size differ from the first save's
    ToolMark,     // an outside tool's mark that the save before did not have
    NotWhole,     // not a whole save (its integrity), or not loaded at all
};

// "other game", "turn back", "replayed", "time back", "reloads back", "changed",
// "tool mark", "not whole".
std::string_view continuityName(Continuity flag);

struct ContinuityFlag {
    Continuity flag;
    std::string reason;  // short, in the save's terms: "6 reloads, below 8 at turn 100"
};

// From the save before to this one. Turns are any 32-bit values a damaged save holds, so
// their difference takes 64 bits; playing times are whole seconds of at most 2^31 / 1000 and
// reload counts at most an image's size / 17, so those differences fit in 32 bits.
struct SeriesInterval {
    std::int64_t turnsPlayed = 0;
    std::int32_t playSecondsAdded = 0;
    std::int32_t reloadsAdded = 0;
    // The reload control over the interval; none where it failed (controlError says why)
    // and where the time or the reloads went back, which leave nothing to judge.
    std::optional<ReloadVerdict> verdict;
    std::string controlError;
};

// What the table and the interval's text say of an interval left unjudged.
inline constexpr std::string_view kIntervalNotJudged = "not judged";

struct SeriesPlace {
    std::int32_t series = 0;              // the series' number, from 1
    std::optional<std::string> previous;  // the file of the save before, none for the first
    // None for the first save, and where either save has no GAME record (or was not loaded).
    std::optional<SeriesInterval> interval;
    std::vector<ContinuityFlag> flags;  // in the order of Continuity; empty: continuous
};

}  // namespace vexmoor::core
