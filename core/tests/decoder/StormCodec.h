#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmoor::testkit {

// StormLib's implode and explode (the PKWARE Data Compression Library's interface), used as an
// independent encoder and decoder in tests and benchmarks.

// Compresses with binary (uncoded) literals and a dictionary of 1,024, 2,048 or 4,096 bytes.
std::vector<std::uint8_t> stormImplode(const std::uint8_t* data, std::size_t size,
                                       unsigned dictSize = 4096);
inline std::vector<std::uint8_t> stormImplode(const std::vector<std::uint8_t>& data,
                                              unsigned dictSize = 4096) {
    return stormImplode(data.data(), data.size(), dictSize);
}

// A reusable explode: decodes into a caller's buffer, keeping at most outCap bytes.
class StormExploder {
  public:
    StormExploder();
    // Returns the number of bytes kept, or -1 when StormLib reports an error.
    std::int64_t explode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                         std::size_t outCap);

  private:
    std::vector<char> work_;
};

// Expands a whole stream with StormLib; throws std::runtime_error on an error it reports.
std::vector<std::uint8_t> stormExplode(const std::vector<std::uint8_t>& in,
                                       std::size_t outCap = 12'000'000);

}  // namespace vexmoor::testkit
