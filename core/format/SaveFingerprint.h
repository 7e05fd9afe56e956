#pragma once

#include <cstdint>
#include <span>
#include <string>

// A fingerprint of one game: the same in every save of the game, different between games.
namespace vexmoor::core {

// What stays fixed while a game is played: the rules it was started with (embedded in every
// save) and the map, which the world seed and the map size pin down.
struct GameConstants {
    std::span<const std::uint8_t> embeddedRules;
    std::uint32_t worldSeed = 0;
    std::int32_t mapWidth = 0;
    std::int32_t mapHeight = 0;
};

// 64-bit FNV-1a over the embedded rules, then the seed, width and height as little-endian
// 32-bit values. Not a protection against forgery, only a way to tell games apart.
std::uint64_t gameFingerprint(const GameConstants& constants);

// The fingerprint as 16 lower-case hexadecimal digits.
std::string fingerprintText(std::uint64_t fingerprint);

}  // namespace vexmoor::core
