#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SaveIdentity.h"

// The rules of a competition that a save can be checked against: which versions of the
// game, difficulty levels and map sizes it allows, how many players a game must begin
// with, which rules must be on or off, and whether outside tools may have touched a save.
// Written as a JSON object (see README, "Competition profiles"):
//   {"name": "...", "version": "24.10" | [...], "difficulty": "Deity" | 6 | [...],
//    "mapSize": "Standard" | 2 | [...], "minPlayers": 8, "requiredRules": [...],
//    "forbiddenRules": [...], "noFootprint": true, "fingerprint": "0123456789abcdef",
//    "seed": 12345}
// Only "name" is needed; a key left out checks nothing. "fingerprint" and "seed" name the
// game of the competition's own start file, so that a save of any other game fails.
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

struct CompetitionProfile {
    std::string name;
    std::vector<SaveVersion> versions;  // any when empty
    std::vector<LevelChoice> difficulties;
    std::vector<LevelChoice> mapSizes;
    std::optional<std::int32_t> minPlayers;
    std::uint32_t requiredRules = 0;  // masks of kRuleFlags
    std::uint32_t forbiddenRules = 0;
    bool noFootprint = false;
    std::optional<std::uint64_t> fingerprint;  // the game's, see core/SaveFingerprint.h
    std::optional<std::uint32_t> seed;         // the world seed its map was made from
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
};
ProfileVerdict checkProfile(const CompetitionProfile& profile, const SaveIdentity& identity);

}  // namespace vexmoor::core
