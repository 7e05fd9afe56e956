#pragma once

#include <cstdint>

namespace vexmoor::core {

// Most bytes a decode writes; the image buffer holds one byte more.
inline constexpr std::int32_t kMaxDecodedSize = 12'000'000;

// Bytes right after the decoded ones that a decode uses as scratch (copies are made in whole
// blocks) and leaves at zero; see `explode`.
inline constexpr std::int32_t kExplodeScratchBytes = 128;

// How a compressed stream ended.
enum class DecodeEnd : std::uint8_t {
    EndCode,     // at its end code, read from the input's own bits: the whole stream
    Truncated,   // the input ran out before an end code, or inside the token that ended it
    OutputFull,  // the stream holds a byte beyond the cap; the rest of it was not read
    Damaged,     // at a code that no stream holds, cut or not (DecodeDamage says which)
};

// The codes that end a decode as damaged.
enum class DecodeDamage : std::uint8_t {
    None,
    CopyBeforeFirstByte,   // a copy token before any byte was produced: nothing to copy from
    DictionaryCodeAbove6,  // byte 1 asks for a dictionary larger than 4,096 bytes
};

struct DecodeOutcome {
    std::int32_t size = 0;  // bytes decoded into out[0, size)
    DecodeEnd end = DecodeEnd::Truncated;
    DecodeDamage damage = DecodeDamage::None;
    // At the end code: whole bytes of input follow the byte that holds its last bit.
    bool bytesAfterEnd = false;

    friend bool operator==(const DecodeOutcome&, const DecodeOutcome&) = default;
};

// Expands a stream in the PKWARE DCL implode format (two header bytes, then the bit stream)
// from in[0, inSize) into out[0, size) and tells how the stream ended. Damaged input never
// fails: the decode keeps what it produced (see Explode.cpp for what a damaged stream gives).
// A stream shorter than its two header bytes is Truncated. The first outCap bytes are kept;
// a stream that holds more ends at the first byte beyond them (OutputFull), one that fills
// them exactly and then holds its end code ends there (EndCode).
//
// Reads nothing outside in[0, inSize) and writes nothing outside out[0, outCap). Besides the
// decoded bytes, it leaves out[size, size + kExplodeScratchBytes) (as far as it lies below
// outCap) at zero and everything beyond untouched. Allocates nothing.
DecodeOutcome explode(const std::uint8_t* in, std::int32_t inSize, std::uint8_t* out,
                      std::int32_t outCap = kMaxDecodedSize);

// The number of bytes `explode` decodes.
inline std::int32_t decompress(const std::uint8_t* in, std::int32_t inSize, std::uint8_t* out,
                               std::int32_t outCap = kMaxDecodedSize) {
    return explode(in, inSize, out, outCap).size;
}

}  // namespace vexmoor::core
