#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// What the fuzz targets share: the fuzzer's bytes taken in turn as the choices that build an
// input, and a failure that says what did not hold.
namespace vexmoor::fuzzing {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The next byte; zero once the input is used up.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A number from 0 to below bound (at least 1), of up to two bytes.
    std::size_t below(std::size_t bound) {
        const std::size_t value = std::size_t(byte()) | std::size_t(byte()) << 8;
        return value % bound;
    }
    std::int32_t int32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(byte()) << (8 * i);
        return std::int32_t(value);
    }
    // Up to n of the next bytes.
    std::vector<std::uint8_t> bytes(std::size_t n) {
        const std::size_t taken = n < size_ - at_ ? n : size_ - at_;
        std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + taken);
        at_ += taken;
        return out;
    }
    std::vector<std::uint8_t> rest() { return bytes(size_ - at_); }
    bool empty() const { return at_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

}  // namespace vexmoor::fuzzing
