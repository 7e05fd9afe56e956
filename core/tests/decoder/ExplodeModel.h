#pragma once

#include <cstdint>
#include <vector>

namespace vexmoor::testkit {

// A plain, step-by-step model of the save format's explode rules, kept slow on purpose so
// that it can be read against them line by line: input staged in 4,096-byte blocks and spread
// into a bit array, reads that straddle a block or the end of the input, the two code trees
// walked bit by bit, a ring window, and an output cap that drops bytes while decoding goes on.
//
// Where the rules leave the choice to the implementer, the model ends the decode and keeps
// what it produced: a copy before any byte exists, a distance code whose single-bit leaf read
// the end-of-input value, and a dictionary size code above 6.
class ExplodeModel {
  public:
    // Decodes in[0, inSize) and returns the bytes kept under the cap. Decoding goes on past
    // the cap, as the rules say, unless endAtCap is set: then it ends when the cap is reached,
    // which gives the same bytes sooner (the fuzz target's copies can run to millions).
    static std::vector<std::uint8_t> decode(const std::uint8_t* in, std::int32_t inSize,
                                            std::int32_t outCap = 12'000'000,
                                            bool endAtCap = false);
    static std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& in,
                                            std::int32_t outCap = 12'000'000) {
        return decode(in.data(), std::int32_t(in.size()), outCap);
    }

  private:
    ExplodeModel(const std::uint8_t* in, std::int32_t inSize, std::int32_t outCap, bool endAtCap);

    void decompress();
    std::int32_t readBuf();
    void copybits(std::int32_t n);
    std::int32_t getbits(std::int32_t n);
    std::int32_t getreversebits(std::int32_t n);
    static std::int32_t get_bit(std::uint32_t v, std::int32_t i);
    static std::int32_t set_bit(std::int32_t v, std::int32_t i);
    std::int32_t getcopylength();
    std::int32_t getcopyoffsethighorder();
    std::int32_t writeChar(std::uint8_t c);
    void queue_init();
    void queue_push(std::uint8_t c);
    void queue_pop();

    const std::uint8_t* inBuf_;
    std::int32_t dataSize_;
    std::int32_t inPos_ = 0;
    std::int32_t outLen_ = 0;
    std::int32_t outCap_;
    bool endAtCap_;
    std::vector<std::uint8_t> dataBuf_;

    std::vector<std::uint8_t> chunk_ = std::vector<std::uint8_t>(4097);
    std::vector<std::uint8_t> bits_ = std::vector<std::uint8_t>(32769);
    std::int32_t bitsLeft_ = 0;
    std::int32_t bitIndex_ = 0;
    std::int32_t dictBits_ = 0;
    std::int32_t capacity_ = 0;
    std::vector<std::uint8_t> window_ = std::vector<std::uint8_t>(4097);
    std::int32_t head_ = 0;
    std::int32_t tail_ = -1;
    std::int32_t count_ = 0;
};

}  // namespace vexmoor::testkit
