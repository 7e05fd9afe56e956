#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/format/SaveFacts.h"
#include "core/format/SaveIdentity.h"
#include "core/format/SaveIntegrity.h"
#include "core/judge/ReloadControl.h"
#include "core/judge/SeriesPlace.h"

// A series: saves that a referee puts together as one player's game, judged save by save
// against the one before. The saves are ordered as the game went: by turn, then playing
// time (saves without a GAME record come after, then those that could not be loaded, each
// in the order given). Whether they are one game is what the fingerprint says; whether
// they are one player's line of play is what the turns, playing times and reload counts
// say. The first save is the reference for the game's identity (fingerprint, seed,
// version, difficulty, rules, map size): the first that holds a value stands for it.
namespace vexmoor::core {

// What a series needs of one save: its name, whether it was loaded, and what the load read.
struct SeriesEntry {
    std::string file;
    bool loaded = false;  // false: the save could not be loaded, nothing below is set
    SaveFacts facts;
    SaveIdentity identity;
    Integrity integrity = Integrity::Ok;
};

// The game's order of saves as positions into saves; equal saves keep the order given.
std::vector<std::size_t> seriesOrder(std::span<const SeriesEntry> saves);

// The place (SeriesPlace) of each save in series number, in the game's order (order, as
// seriesOrder gives it): the previous save's file, the interval from it (turns played,
// playing time and reloads added, and the reload control with parameters over the
// interval's playing time and reloads, red when the save is edited, as for a whole save)
// and the continuity flags. `turn back` needs the order of saving, which a folder does not
// give: see SeriesLog.
std::vector<SeriesPlace> seriesPlaces(std::span<const SeriesEntry> saves,
                                      std::span<const std::size_t> order, std::int32_t number,
                                      const ReloadParameters& parameters);

// A series as its saves are made (a watched folder): the saves already there, then each
// new one as it settles, judged within the series so far. It keeps the game's order as the
// saves come, so a save is placed by a binary search and judged against the save before
// it, whatever the number of saves: what seriesPlaces would give it among the saves seen.
class SeriesLog {
  public:
    SeriesLog(std::int32_t number, const ReloadParameters& parameters);

    // A save that was there before the watch began; its place in the order of saving is
    // not known, so it is never `turn back`, but a later save can be.
    void addEarlier(SeriesEntry save);

    // A save just made (or made again): its place within the series so far, `turn back`
    // when its turn is below that of a save seen before it.
    SeriesPlace add(SeriesEntry save);

    // Whether every save seen so far that has a fingerprint has the same one.
    bool oneGame() const;

    // The parameters of the reload control over the intervals of the saves added from now.
    void setParameters(const ReloadParameters& parameters) { parameters_ = parameters; }

  private:
    // Keeps save among the saves seen; returns its position in the game's order.
    std::size_t enter(SeriesEntry save);

    std::int32_t number_;
    ReloadParameters parameters_;
    std::vector<SeriesEntry> seen_;   // in the order of saving
    std::vector<std::size_t> order_;  // positions in seen_, in the game's order
    // The saves (positions in seen_, in the game's order) that stand for the game's
    // identity: each the first in the game's order to hold one of its values.
    std::vector<std::size_t> referenceSaves_;
    std::optional<std::int32_t> latestTurn_;  // the highest turn of a played save seen
    std::optional<std::uint64_t> firstFingerprint_;
    bool oneGame_ = true;
};

// A save's continuity for people: "first save" or "continuous" without a flag, else each
// flag with its reason, separated by "; ".
std::string continuityText(const SeriesPlace& place);

// A save's interval for people: "4 turns, 0:33:20 and 1 reload since 2.sav: max 1, green";
// "first save"; "since 2.sav" alone where either save has no GAME record.
std::string intervalText(const SeriesPlace& place);

}  // namespace vexmoor::core
