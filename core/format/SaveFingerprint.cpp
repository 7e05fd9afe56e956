/*
 * Folds the constants of one game into a 64-bit hash and spells a hash as text; the order and
 * width of the mixed values are part of the result, so changing either changes every fingerprint.
 */
#include "core/format/SaveFingerprint.h"

namespace vexmoor::core {

namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

std::uint64_t mixByte(std::uint64_t hash, std::uint8_t byte) {
    return (hash ^ byte) * kFnvPrime;
}

std::uint64_t mixWord(std::uint64_t hash, std::uint32_t word) {
    // Low byte first, whatever the host's byte order: 0x01020304 is mixed as 04, 03, 02, 01.
    for (int i = 0; i < 4; ++i)
        hash = mixByte(hash, std::uint8_t(word >> (8 * i)));
    return hash;
}

}  // namespace

std::uint64_t gameFingerprint(const GameConstants& constants) {
    std::uint64_t hash = kFnvOffsetBasis;
    for (const std::uint8_t byte : constants.embeddedRules)
        hash = mixByte(hash, byte);
    hash = mixWord(hash, constants.worldSeed);
    hash = mixWord(hash, std::uint32_t(constants.mapWidth));
    hash = mixWord(hash, std::uint32_t(constants.mapHeight));
    return hash;
}

std::string fingerprintText(std::uint64_t fingerprint) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Filled from the right, since the low four bits are the last digit.
    for (int i = 15; i >= 0; --i, fingerprint >>= 4)
        text[std::size_t(i)] = kDigits[fingerprint & 0xF];
    return text;
}

}  // namespace vexmoor::core
