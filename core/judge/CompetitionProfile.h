#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/SaveIdentity.h"
#include "core/format/SaveIntegrity.h"

// The rules of a competition that a save can be checked against: which versions of the
// game, difficulty levels and map sizes it allows, how many players and opponents a game
// must begin with, which rules must be on or off, which outside tools may have touched a
// save, which start files a game must come from, and which save of a game is asked for
// (its turn or year, a victory stored in it). Written as a JSON object (see README,
// "Competition profiles"):
//   {"name": "...", "version": "24.10" | [...], "difficulty": "Deity" | 6 | [...],
//    "mapSize": "Standard" | 2 | [...], "minPlayers": 8,
//    "minOpponents": 4 | {"Tiny": 2, "Small": 3, ...}, "requiredRules": [...],
//    "forbiddenRules": [...], "noFootprint": true, "allowedMarks": [...] | "refusedMarks":
//    [...], "fingerprint": "0123456789abcdef", "seed": 12345 | "startFiles": [{"name": ...,
//    "fingerprint": ..., "seed": ...}, ...], "turn": 0 | {"from": 0, "to": 100},
//    "year": -4000 | {...}, "victory": "any" | "human", "saves": [{"name": ..., "turn",
//    "year" or "victory"}, ...]}
// Only "name" is needed; a key left out checks nothing. "fingerprint" and "seed" name the
// game of the competition's own start file, so that a save of any other game fails;
// "startFiles" names several, and a save must come from one of them. "turn", "year" and
// "victory" ask every save for that moment of the game; "saves" names the saves a
// competition asks for, each by its own rules, and a save must be one of them. The year is
// the one the save's facts give by its own calendar (SaveFacts::year); a save without one,
// or whose turn lies beyond its calendar, has no year to meet.
namespace vexmoor::core {

// A difficulty level or world size a profile allows: a level, an index into the rules' list,
// given by its number or by its standard name (any ASCII case), which stands for its place
// in the standard list ("Deity" is level 6). The save's own names never change which level
// it is: a level the rules call "Deity" is still the level its number says.
struct LevelChoice {
    std::int32_t level = 0;
    std::string name;  // the standard name as the profile spells it; empty for a number

    bool operator==(const LevelChoice&) const = default;
};

// The fewest opponents (the players a game began with but one) on a map of a size; without
// a size, on any map.
struct OpponentMinimum {
    std::optional<LevelChoice> mapSize;
    std::int32_t opponents = 0;

    bool operator==(const OpponentMinimum&) const = default;
};

// A start file of the competition, by the game it begins (either value, or both).
struct StartFile {
    std::string name;
    std::optional<std::uint64_t> fingerprint;  // the game's, see core/format/SaveFingerprint.h
    std::optional<std::uint32_t> seed;         // the world seed its map was made from

    bool operator==(const StartFile&) const = default;
};

// Whole numbers from `from` to `to`, both included; an end left out is open. A single
// number is a range from it to itself.
struct NumberRange {
    std::optional<std::int32_t> from;
    std::optional<std::int32_t> to;

    bool operator==(const NumberRange&) const = default;
};

// Which victory a save must hold: any stored victory, or one of a human player.
enum class VictoryRule { Any, Human };

// The moment of a game a save is asked for: its turn, its year, a victory stored in it.
struct SaveMoment {
    std::optional<NumberRange> turn;
    std::optional<NumberRange> year;
    std::optional<VictoryRule> victory;

    bool operator==(const SaveMoment&) const = default;
};

// One of the saves a competition asks for ("4000 BC", "after the victory").
struct AskedSave {
    std::string name;
    SaveMoment moment;

    bool operator==(const AskedSave&) const = default;
};

struct CompetitionProfile {
    std::string name;
    std::vector<SaveVersion> versions;  // any when empty
    std::vector<LevelChoice> difficulties;
    std::vector<LevelChoice> mapSizes;
    std::optional<std::int32_t> minPlayers;
    std::vector<OpponentMinimum> minOpponents;  // the first whose size matches applies
    std::uint32_t requiredRules = 0;            // masks of kRuleFlags
    std::uint32_t forbiddenRules = 0;
    // Marks of outside tools, bits of footprintBits: noFootprint refuses every mark,
    // allowedMarks every mark but those, refusedMarks those.
    bool noFootprint = false;
    std::optional<std::uint32_t> allowedMarks;
    std::uint32_t refusedMarks = 0;
    std::optional<std::uint64_t> fingerprint;  // the game's, see core/format/SaveFingerprint.h
    std::optional<std::uint32_t> seed;         // the world seed its map was made from
    std::vector<StartFile> startFiles;         // instead of fingerprint and seed
    SaveMoment moment;                         // asked of every save
    std::vector<AskedSave> saves;              // a save must be one of these, when any
};

// The profile in a JSON text. Unknown keys, unknown rule names, a version the game never
// wrote (see SaveHeader.h: "24.10", "18.06", "14"), a name that is not a standard difficulty
// level or world size, a level beyond a list's length, a rule both required and forbidden,
// and values of the wrong kind are errors, so that a profile with a typing error fails when
// it is read rather than on every save: throws CoreError with the reason.
CompetitionProfile parseCompetitionProfile(std::string_view json);

// A profile is a few hundred bytes; a file longer than this is not one, and a reader
// needs to take no more than one byte beyond it to tell.
inline constexpr std::size_t kLargestProfileBytes = 1 << 20;

// The profile in the text of the file a user named fileName (its bytes), as every face
// reports it: throws CoreError with "The profile "NAME" is too large" or "... is not
// valid: REASON", control characters of the name and the reason escapedControls'.
CompetitionProfile readCompetitionProfile(std::string_view fileName, std::string_view text);

// The message of a profile file that could not be read, for the reason the system gave.
std::string unreadableProfileMessage(std::string_view fileName, std::string_view reason);

// Whether a save meets a profile, and each rule it breaks ("difficulty Emperor, not
// Deity"). A value the save does not hold fails the check that needs it ("players
// unknown"): a referee cannot accept what cannot be read.
struct ProfileVerdict {
    std::string name;  // the profile's
    bool ok = true;
    std::vector<std::string> reasons;
    // Where the profile names start files: those the save's game comes from (more than one
    // where their games cannot be told apart), none when it comes from none of them.
    std::optional<std::vector<std::string>> startFiles;
    // Where the profile names the saves it asks for: those this save is.
    std::optional<std::vector<std::string>> saves;
};
ProfileVerdict checkProfile(const CompetitionProfile& profile, const SaveReading& reading);

}  // namespace vexmoor::core
