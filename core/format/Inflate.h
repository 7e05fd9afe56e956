#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// The decoder of deflate streams (RFC 1951), as zip archives hold their entries. It accepts
// and refuses what zlib's raw inflate does, and gives the same bytes (the tests and the
// fuzzer compare the two). The whole output is the decoder's history, so it decodes into
// one buffer and never writes beyond the capacity it is given: a stream that expands to
// more stops there, however much more it would give.
namespace vexmoor::core {

// The compressed bytes, handed over in order: puts up to most bytes at to and returns how
// many, 0 only at their end. It may throw; the decode ends and the exception goes on.
using InflateInput = std::function<std::size_t(std::uint8_t* to, std::size_t most)>;

enum class InflateEnd : std::uint8_t {
    StreamEnd,   // the last block ended
    OutputFull,  // the stream goes on beyond the capacity
    Truncated,   // the input ended before the last block did
    Damaged,     // a block that is not deflate (see InflateDamage)
};

// What makes a stream not deflate.
enum class InflateDamage : std::uint8_t {
    None,
    BlockType,           // block type 3
    StoredLength,        // a stored block's length does not match its complement
    CodeCounts,          // more than 286 literal/length or 30 distance codes
    CodeLengthsSet,      // the code lengths' own code is over-subscribed or incomplete
    LengthRepeat,        // a repeat of the previous code length before the first
    LengthsOverrun,      // code lengths that run past the codes counted
    NoEndOfBlock,        // no code for the end of the block
    LiteralLengthSet,    // the literal/length code is over-subscribed or incomplete
    DistanceSet,         // the distance code is over-subscribed or incomplete
    InvalidCode,         // a code that stands for no symbol of its set
    DistanceTooFarBack,  // a distance before the start of the output
};

// "a block of type 3", "a code that stands for no symbol", ...
std::string_view inflateDamageText(InflateDamage damage);

struct InflateOutcome {
    std::size_t size = 0;  // bytes written
    InflateEnd end = InflateEnd::Truncated;
    InflateDamage damage = InflateDamage::None;
    // Input bytes the stream took up to the end of its last block (its last byte partly),
    // at StreamEnd.
    std::uint64_t inputUsed = 0;
};

// Decodes the stream that input gives into out[0, capacity).
InflateOutcome inflate(const InflateInput& input, std::uint8_t* out, std::size_t capacity);

// The same for a stream held in memory.
InflateOutcome inflate(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                       std::size_t capacity);

}  // namespace vexmoor::core
