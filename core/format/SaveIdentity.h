#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/format/SaveFootprint.h"
#include "core/format/SaveHeader.h"
#include "core/format/ShortName.h"

// What a referee needs to know about a save besides its reloads: the version of the game
// that wrote it, the settings of the game, how it stands, a fingerprint that tells games
// apart, and the marks of outside tools. Every value is read from the expanded image; a
// value whose bytes the image does not hold, or whose meaning is not known for the save's
// version, is absent rather than guessed. docs/save-format.md gives each offset and the
// sources and saves that confirm it.
namespace vexmoor::core {

// How the game stands according to its GAME record.
enum class GameState {
    Unknown,  // no GAME record, or one cut before these fields, or an unknown value
    Running,  // no victory recorded yet
    Won,      // the record holds a victory
};

// One of the rules that a game is set up with, as its bit in the rules word.
struct RuleFlag {
    std::string_view name;
    std::uint32_t mask;
};

// The named bits of the rules word of a Conquests save. Bit 0x20 is left out: its meaning
// is not settled by the sources.
inline constexpr std::array<RuleFlag, 18> kRuleFlags{{
    {"dominationVictory", 0x1},
    {"spaceRaceVictory", 0x2},
    {"diplomaticVictory", 0x4},
    {"conquestVictory", 0x8},
    {"culturalVictory", 0x10},
    {"culturallyLinkedStarts", 0x40},
    {"respawnAiPlayers", 0x80},
    {"preserveRandomSeed", 0x100},
    {"acceleratedProduction", 0x200},
    {"elimination", 0x400},
    {"regicide", 0x800},
    {"massRegicide", 0x1000},
    {"victoryPointScoring", 0x2000},
    {"captureThePrincess", 0x4000},
    {"culturalConversions", 0x8000},
    {"wonderVictory", 0x10000},
    {"reverseCaptureTheFlag", 0x20000},
    {"scientificLeaders", 0x40000},
}};

// The players a game has room for; a winner is one of them.
inline constexpr std::int32_t kPlayerSlots = 32;

struct SaveIdentity {
    bool startsWithCiv3 = false;  // the image opens with the save's "CIV3" header

    // The version, when the header has a known layout (see SaveHeader.h): nothing of what
    // depends on the layout (the embedded rules, their names, the fingerprint, the turn
    // limit) is read without it.
    std::optional<SaveVersion> version;
    std::optional<std::string_view> product;  // "Conquests 1.22", or "Conquests" for 24.x

    // Position of the GAME record, found as the statistics find it; 0 without one.
    std::int32_t gameRecord = 0;

    // The level, an index into the rules' difficulty levels, and its name: the save's own
    // when plain ASCII, else the standard name where the save's list has the standard
    // length (a localized install writes its names in its own code page, which the save
    // does not name), else none. Likewise the world size.
    std::optional<std::int32_t> difficulty;
    std::optional<ShortName> difficultyName;
    // Civilizations the game began with (barbarians not counted), and those in human hands.
    std::optional<std::int32_t> players;
    std::optional<std::int32_t> humanPlayers;
    std::optional<std::uint32_t> humanPlayerBits;  // bit n set: player number n is human

    std::optional<std::int32_t> mapWidth;
    std::optional<std::int32_t> mapHeight;
    std::optional<std::int32_t> worldSize;  // index into the rules' world sizes
    std::optional<ShortName> worldSizeName;
    std::optional<std::uint32_t> worldSeed;  // the seed the map was made from

    std::optional<std::uint32_t> rules;  // the rules word; see kRuleFlags (Conquests saves only)
    // The last turn of the game (GAME+600, saves from 18.06 on); a game extended by a mod
    // goes past the standard 540.
    std::optional<std::int32_t> turnLimit;

    GameState state = GameState::Unknown;
    std::optional<std::int32_t> victoryType;  // the game's own code for the victory, when won
    std::optional<std::int32_t> winner;       // number of the winning player, when won

    // Stays the same in every save of one game: a hash of the embedded rules, the world
    // seed and the map size. Absent when any of them cannot be read.
    std::optional<std::uint64_t> fingerprint;

    SaveFootprint footprint;

    bool operator==(const SaveIdentity&) const = default;
};

// The product a version names: "Conquests 1.22" for 24.10, "Conquests" for another 24.x,
// none for an older game.
std::optional<std::string_view> productOf(const SaveVersion& version);

// Reads the identity of the save image data[0, size), whose GAME record the statistics
// found at gameRecord (SaveFacts::gameRecordAt, 0 without one). Reads nothing outside the
// image, needs no guard bytes, allocates nothing and never fails: damaged input gives
// absent values.
SaveIdentity readSaveIdentity(const std::uint8_t* data, std::int32_t size, std::int32_t gameRecord);

}  // namespace vexmoor::core
