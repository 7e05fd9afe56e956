#pragma once

#include <cstdint>
#include <span>

// SipHash-2-4 (Aumasson and Bernstein, "SipHash: a fast short-input PRF", 2012): a 64-bit
// keyed hash. Without the key no one can make a message match a value, and any change to a
// message changes its value but for a chance of 2^-64.
namespace vexmoor::core {

struct SipKey {
    std::uint64_t k0 = 0;  // the key's first 8 bytes, little-endian
    std::uint64_t k1 = 0;  // its last 8
};

std::uint64_t sipHash24(const SipKey& key, std::span<const std::uint8_t> message);

}  // namespace vexmoor::core
