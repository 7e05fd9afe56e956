#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmoor::testkit {

// Deterministic sample data for round trips and benchmarks, made from a seed.

// Save-like bytes: tagged sections ("GAME", "CITY", "UNIT", ...) of fixed-layout records with
// small integers, zero runs, short names and a few random bytes.
std::vector<std::uint8_t> saveLikeData(std::size_t size, std::uint32_t seed = 1);
// English-like text: words, punctuation and line breaks.
std::vector<std::uint8_t> textData(std::size_t size, std::uint32_t seed = 1);
// Uniformly random bytes.
std::vector<std::uint8_t> randomData(std::size_t size, std::uint32_t seed = 1);

}  // namespace vexmoor::testkit
