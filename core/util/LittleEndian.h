#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vexmoor::core {

// Loads of the save format's little-endian numbers at any alignment, on any machine: one
// memcpy, which compilers turn into a single load (and a byte swap on a big-endian one).
// The bytes must all be readable; bounds are the caller's.

inline std::uint64_t loadLittle64(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

inline std::uint32_t loadLittle32(const std::uint8_t* bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
    return word;
}

}  // namespace vexmoor::core
