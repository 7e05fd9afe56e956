#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of zip archives (and of zlib, PNG, gzip): the reflected polynomial 0xEDB88320,
// starting from all ones and inverted at the end.
namespace vexmoor::core {

// The CRC-32 of data[0, size), going on from crc, the CRC-32 of the bytes before them (0
// before the first byte).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace vexmoor::core
