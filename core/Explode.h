#pragma once

#include <cstdint>

namespace vexmoor::core {

// Most bytes a decode writes; the image buffer holds one byte more.
inline constexpr std::int32_t kMaxDecodedSize = 12'000'000;

// Expands a stream in the PKWARE DCL implode format (two header bytes, then the bit
// stream) from in[0, inSize) into out[0, result). Never fails: damaged input ends quietly
// with what was produced (see Explode.cpp for what a damaged stream gives). Reads nothing
// outside in[0, inSize) and writes nothing outside out[0, result); result <= outCap. The
// first outCap bytes are kept; what follows them cannot change the result, so the decode
// returns as soon as the output is full. Allocates nothing.
std::int32_t decompress(const std::uint8_t* in, std::int32_t inSize, std::uint8_t* out,
                        std::int32_t outCap = kMaxDecodedSize);

}  // namespace vexmoor::core
