#pragma once

#include <cstdint>
#include <vector>

#include "core/format/Explode.h"

namespace vexmoor::testkit {

// A plain, step-by-step model of the save format's explode rules, kept slow on purpose so
// that it can be read against them line by line: input staged in 4,096-byte blocks and spread
// into a bit array, reads that straddle a block or the end of the input, the two code trees
// walked bit by bit, a ring window, and an output cap that drops bytes while decoding goes on.
//
// Where the rules leave the choice to the implementer, the model ends the decode and keeps
// what it produced: a copy before any byte exists, a distance code whose single-bit leaf read
// the end-of-input value, and a dictionary size code above 6.
//
// It also tells how the decode ended, in the decoder's terms: at the end code (and whether
// whole bytes of input follow the byte that holds its last bit), with the input used up
// (also when the header itself is cut short, and whenever a token read past the end of the
// input, the end code and the distance code above included), beyond the output cap (a byte
// the cap dropped, of a token read whole), or at one of the two damaged codes.
class ExplodeModel {
  public:
    struct Result {
        std::vector<std::uint8_t> bytes;
        core::DecodeEnd end = core::DecodeEnd::Truncated;
        core::DecodeDamage damage = core::DecodeDamage::None;
        bool bytesAfterEnd = false;

        core::DecodeOutcome outcome() const {
            return {std::int32_t(bytes.size()), end, damage, bytesAfterEnd};
        }
    };

    // Decodes in[0, inSize). Decoding goes on past the cap, as the rules say, unless endAtCap
    // is set: then it ends at the first byte the cap drops, which gives the same result
    // sooner (the fuzz target's copies can run to millions).
    static Result run(const std::uint8_t* in, std::int32_t inSize, std::int32_t outCap = 12'000'000,
                      bool endAtCap = false);
    static Result run(const std::vector<std::uint8_t>& in, std::int32_t outCap = 12'000'000) {
        return run(in.data(), std::int32_t(in.size()), outCap);
    }
    // The bytes kept under the cap.
    static std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& in,
                                            std::int32_t outCap = 12'000'000) {
        return run(in, outCap).bytes;
    }

  private:
    ExplodeModel(const std::uint8_t* in, std::int32_t inSize, std::int32_t outCap, bool endAtCap);

    void decompress();
    void endAs(core::DecodeEnd end, core::DecodeDamage damage = core::DecodeDamage::None);
    bool dropped();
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
    bool capReached_ = false;
    bool readPastEnd_ = false;  // a read found no bit left: the stream was cut
    core::DecodeEnd end_ = core::DecodeEnd::Truncated;
    core::DecodeDamage damage_ = core::DecodeDamage::None;
    bool bytesAfterEnd_ = false;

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
