#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vexmoor::testkit {

// Writes implode streams token by token, for tests: the two header bytes, then literals,
// copies of a given length and distance, and the end code, with the format's codes for
// dictionary size codes 4, 5 and 6 (distance up to 1,024, 2,048 or 4,096; 256 for length 2).
class StreamBuilder {
  public:
    explicit StreamBuilder(int dictCode = 6, std::uint8_t literalMode = 0);

    StreamBuilder& literal(std::uint8_t c);
    StreamBuilder& literals(std::string_view text);
    // A copy of `length` (2 to 518) bytes from `distance` (1 up to the dictionary) back.
    StreamBuilder& copy(int length, int distance);
    StreamBuilder& end();
    // Raw bits, the first of `count` taken from bit 0 of `value`.
    StreamBuilder& bits(std::uint32_t value, int count);
    // Code bits written in read order, as a string of '0' and '1'.
    StreamBuilder& code(std::string_view readOrder);

    std::size_t bitCount() const { return bitCount_; }
    // The stream so far; a partly filled last byte is padded with 0 bits.
    std::vector<std::uint8_t> bytes() const { return bytes_; }

  private:
    int dictCode_;
    std::vector<std::uint8_t> bytes_;
    std::size_t bitCount_ = 0;
};

}  // namespace vexmoor::testkit
