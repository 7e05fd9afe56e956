#include "core/format/Explode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/format/ExplodeCodes.h"
#include "core/util/LittleEndian.h"

// Decoder for the implode format of the PKWARE Data Compression Library (uncoded literals).
//
// The decoder follows the save format's reading rules, under their names where it reads bit
// by bit (`getbits`, `getcopylength`, `getcopyoffsethighorder`; see ExplodeCodes.h). The
// rules also say what a damaged stream gives:
//
// - Bits come byte after byte, each byte from its least significant bit. A read past the end
//   gives 65,535; a read that finds only a (< n) bits gives those bits with 65,535 shifted
//   left by a above them. A read of 0 bits gives 0, or 65,535 once no bit is left.
// - A token starts only while bits are left. Tree bits take any non-zero read as a 1, a
//   literal keeps the low 8 bits of its read, and extra length bits and low distance bits are
//   used as read (so a copy cut inside its extra bits can come out millions of bytes long).
// - A back offset that reaches before the first byte produced is reduced modulo the number of
//   bytes in the window.
// - The decode ends, keeping what it produced, at the end code (length 519), when the input
//   runs out before a token, at a distance code whose single-bit leaf read the end-of-input
//   value (the high part comes out negative), as Damaged at a copy before any byte exists and
//   at once for a dictionary size code above 6.
// - How it ended: a token that read past the end of the input belongs to a stream cut short
//   (Truncated, even where it reads as the end code); Damaged only for what no stream holds,
//   cut or not.
//
// The window of the rules (the last 64 << dictBits bytes produced) is the tail of the output
// itself. Every byte produced is stored until the cap is reached; nothing that follows can
// change the bytes kept, so the decode ends at the first byte beyond the cap (OutputFull). A
// stream whose output fills the cap exactly and then holds its end code is whole.
//
// Speed: a fast loop decodes whole tokens from a 64-bit bit buffer, refilled from eight input
// bytes before each token, with table lookups for the two codes. It stores the next two
// literals' bytes before it knows whether they are literals and keeps those that are, so a
// short run of literals costs no branch, and it copies in whole 16-byte blocks, which may
// write up to kExplodeScratchBytes past the bytes decoded; the decode clears them at the end.
// The fast loop runs while a refill lies within the input and the output has room for the
// longest copy with its overrun (the invariants below); the last bytes of the input, the last
// bytes before the cap and every token that ends the decode go through the exact path, which
// reads bit by bit with the exact end-of-input values.

namespace vexmoor::core {
namespace {

using namespace explode_codes;

// A refill loads eight input bytes at once and keeps the whole bytes that fit, which leaves
// 56 to 63 bits in the 64-bit buffer: enough for two literals and the longest copy after them.
constexpr int kRefillBytes = 8;
constexpr int kMinBitsAfterRefill = 64 - 8;  // 0b111000: ORed into the count, see the refill
constexpr int kLiteralsWithoutBranch = 2;
static_assert(kLiteralsWithoutBranch * kLiteralBits + kLongestCopyBits <= kMinBitsAfterRefill);

// Copies move whole 16-byte blocks, a chunk of four at a time when they copy from at least
// one block back, so that most copies take no branch on their length; one longer than a
// chunk copies at least kLongCopyChunks chunks. A token thus writes below op + the largest
// of length + kCopyBlock, length rounded up to whole chunks and kLongCopyChunks chunks (two
// literal bytes at most), all of it within kFastOutputRoom. What it writes past the bytes it
// produces (at most kLongCopyChunks * kCopyChunk - kCopyChunk - 1 bytes, for a copy one byte
// longer than a chunk) later tokens overwrite or the decode clears at its end.
constexpr int kCopyBlock = 16;
constexpr int kCopyChunk = 4 * kCopyBlock;
constexpr int kLongCopyChunks = 3;
constexpr std::int32_t kFastOutputRoom = (kLongestCopy + kCopyChunk - 1) / kCopyChunk * kCopyChunk;
static_assert(kFastOutputRoom >= kLongestCopy + kCopyBlock);
static_assert(kFastOutputRoom >= kLongCopyChunks * kCopyChunk);
static_assert(kFastOutputRoom >= kLiteralsWithoutBranch);
static_assert(kLongCopyChunks * kCopyChunk - kCopyChunk - 1 <= kExplodeScratchBytes);
static_assert(kCopyChunk - 2 <= kExplodeScratchBytes && kCopyBlock <= kExplodeScratchBytes);

// One 16-byte block; source and destination may overlap.
inline void copyBlock(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint8_t block[kCopyBlock];
    std::memcpy(block, src, kCopyBlock);
    std::memcpy(dst, block, kCopyBlock);
}

// Four blocks, each read after the one before it is stored.
inline void copyChunk(std::uint8_t* dst, const std::uint8_t* src) {
    static_assert(kCopyChunk == 4 * kCopyBlock);
    copyBlock(dst, src);
    copyBlock(dst + kCopyBlock, src + kCopyBlock);
    copyBlock(dst + 2 * kCopyBlock, src + 2 * kCopyBlock);
    copyBlock(dst + 3 * kCopyBlock, src + 3 * kCopyBlock);
}

// Appends length bytes copied from dist bytes back (1 <= dist <= op - start of the output),
// byte by byte in effect: a copy longer than its distance repeats the last dist bytes. The
// common copy, from at least a block back and at most a chunk long, is one chunk; the others
// share a single branch to their own ways.
inline void copyMatch(std::uint8_t* op, std::uint32_t dist, std::uint32_t length) {
    const std::uint8_t* src = op - dist;
    if (dist >= kCopyBlock && length <= kCopyChunk) [[likely]] {
        copyChunk(op, src);
        return;
    }
    if (dist >= kCopyBlock) {
        // Most of the longer copies take no more than these, again without a branch.
        static_assert(kLongCopyChunks == 3);
        copyChunk(op, src);
        copyChunk(op + kCopyChunk, src + kCopyChunk);
        copyChunk(op + 2 * kCopyChunk, src + 2 * kCopyChunk);
        for (std::uint32_t i = kLongCopyChunks * kCopyChunk; i < length; i += kCopyChunk)
            copyChunk(op + i, src + i);
        return;
    }
    // A block stored from dist back makes the next dist bytes right; after it the bytes
    // repeat with twice the period, read from the same place. At most four rounds (dist 1).
    std::uint8_t* const end = op + length;
    while (dist < kCopyBlock) {
        copyBlock(op, src);
        op += dist;
        dist *= 2;
    }
    for (; op < end; op += kCopyBlock, src += kCopyBlock)
        copyBlock(op, src);
}

// Where the fast loop stands: the next input byte of a refill, the bit buffer (bit 0 is the
// next bit of the stream) and its count of valid bits, and the next output byte.
struct FastState {
    const std::uint8_t* ip;
    std::uint64_t bitbuf;
    unsigned bitcnt;
    std::uint8_t* op;
};

// Decodes whole tokens while a refill lies within the input (ip <= ipLast) and op is below
// opStop. Returns true when it stopped in front of a token left to the exact path: the end
// code, or (in the warm-up) a copy before any byte.
//
// The warm-up runs while copies can reach before the first byte of the output, and reduces
// their back offsets; after it every back offset lies within the output.
template <bool kWarmUp>
__attribute__((noinline)) bool decodeFast(FastState& state, const std::uint8_t* const ipLast,
                                          std::uint8_t* const out, const std::uint8_t* const opStop,
                                          const LengthTable& lengths,
                                          const DistanceTable& distances,
                                          const std::uint32_t capacity) {
    const std::uint8_t* ip = state.ip;
    std::uint64_t bitbuf = state.bitbuf;
    unsigned bitcnt = state.bitcnt;
    std::uint8_t* op = state.op;
    bool stoppedAtToken = false;

    while (ip <= ipLast && op < opStop) {
        bitbuf |= loadLittle64(ip) << bitcnt;
        ip += (63 - bitcnt) >> 3;       // the whole bytes that fit
        bitcnt |= kMinBitsAfterRefill;  // the same as adding 8 per byte kept: 56 to 63

        // Up to two literals: both bytes are stored, and op moves past those that are.
        const std::uint64_t flags = ~bitbuf;
        const unsigned first = unsigned(flags) & 1u;
        const unsigned literals = first + (first & unsigned(flags >> kLiteralBits));
        op[0] = std::uint8_t(bitbuf >> 1);
        op[1] = std::uint8_t(bitbuf >> (kLiteralBits + 1));
        op += literals;
        bitbuf >>= kLiteralBits * literals;
        bitcnt -= kLiteralBits * literals;
        if ((bitbuf & 1) == 0) continue;  // a third literal in a row

        const std::size_t l = bitbuf & (kLengthEntries - 1);
        const std::uint32_t length =
            lengths.base[l] +
            (std::uint32_t(bitbuf >> lengths.extraStart[l]) & lengths.extraMask[l]);
        if (length == kEndCode || (kWarmUp && op == out)) {
            stoppedAtToken = true;
            break;
        }
        const std::uint64_t rest = bitbuf >> lengths.distanceStart[l];
        const std::size_t d = lengths.distanceRow[l] + (rest & (kDistanceRow - 1));
        std::uint32_t back = distances.highShifted[d] |
                             (std::uint32_t(rest >> distances.codeBits[d]) & lengths.lowMask[l]);
        const unsigned used = lengths.distanceStart[l] + distances.bits[d];
        bitbuf >>= used;
        bitcnt -= used;
        if constexpr (kWarmUp) {
            const std::uint32_t count = std::min(std::uint32_t(op - out), capacity);
            if (back >= count) back %= count;
        }
        copyMatch(op, back + 1, length);
        op += length;
    }

    state = {ip, bitbuf, bitcnt, op};
    return stoppedAtToken;
}

// Decodes from bit `pos` of the stream on, bit by bit, to the end of the decode.
//
// How it ends: a stream that holds a byte beyond the cap is OutputFull, even where its end
// code would come next, and a stream whose output just fills the cap is whole when the end
// code follows. A token that read past the end of the input (the end-of-input values above)
// belongs to a stream cut short: Truncated, whatever it would have read as, an end code, a
// copy past the cap or a distance below zero.
__attribute__((noinline)) DecodeOutcome finishExact(const std::uint8_t* in, std::int32_t inSize,
                                                    std::uint8_t* out, std::int32_t outCap,
                                                    std::int32_t dictBits, std::int64_t pos,
                                                    std::int32_t outLen) {
    const std::int64_t totalBits = std::int64_t(inSize) * 8;
    const std::int32_t capacity = 64 << dictBits;
    bool cut = false;  // a read found fewer bits than it asked for

    auto getbits = [&](int n) -> std::int32_t {
        if (pos >= totalBits) {
            cut = true;
            return kEndOfInput;
        }
        const int a = totalBits - pos >= n ? n : int(totalBits - pos);
        std::int32_t v = 0;
        for (int taken = 0; taken < a;) {
            const int shift = int(pos & 7);
            const int step = std::min(8 - shift, a - taken);
            v |= std::int32_t((in[pos >> 3] >> shift) & ((1u << step) - 1u)) << taken;
            taken += step;
            pos += step;
        }
        if (a == n) return v;
        cut = true;
        return v | (kEndOfInput << a);
    };
    const auto beyondCap = [&] {
        return DecodeOutcome{outLen, cut ? DecodeEnd::Truncated : DecodeEnd::OutputFull};
    };

    for (;;) {
        if (pos >= totalBits) return {outLen, DecodeEnd::Truncated};
        if (getbits(1) == 0) {
            const auto literal = std::uint8_t(getbits(8));
            if (outLen == outCap) return beyondCap();
            out[outLen++] = literal;
            continue;
        }
        const std::int32_t length = getcopylength(getbits);
        if (length == kEndCode) {
            if (cut) return {outLen, DecodeEnd::Truncated};
            const bool bytesAfter = (pos + 7) / 8 < inSize;
            return {outLen, DecodeEnd::EndCode, DecodeDamage::None, bytesAfter};
        }
        const std::int32_t high = getcopyoffsethighorder(getbits);
        if (outLen == 0) return {0, DecodeEnd::Damaged, DecodeDamage::CopyBeforeFirstByte};
        // Only the end-of-input value makes the high part negative.
        if (high < 0) return {outLen, DecodeEnd::Truncated};
        const int s = length == 2 ? 2 : dictBits;
        const std::int32_t back = ((high << s) | getbits(s)) % std::min(outLen, capacity);
        const std::int32_t n = std::min(length, outCap - outLen);
        for (std::int32_t i = 0; i < n; ++i, ++outLen)
            out[outLen] = out[outLen - back - 1];
        if (n < length) return beyondCap();
    }
}

DecodeOutcome decode(const std::uint8_t* in, std::int32_t inSize, std::uint8_t* out,
                     std::int32_t outCap) {
    // Byte 0 (the literal mode) is ignored; byte 1 is the dictionary size code.
    if (in == nullptr || inSize < 2) return {0, DecodeEnd::Truncated};
    const std::int32_t dictBits = in[1];
    if (dictBits > kMaxDictBits) return {0, DecodeEnd::Damaged, DecodeDamage::DictionaryCodeAbove6};
    const std::uint32_t capacity = 64u << dictBits;

    FastState state{in + 2, 0, 0, out};
    if (inSize >= 2 + kRefillBytes && outCap >= kFastOutputRoom) {
        const std::uint8_t* const ipLast = in + inSize - kRefillBytes;
        const std::uint8_t* const opEnd = out + (outCap - kFastOutputRoom);
        // A back offset is below 64 << dictBits and, for length 2, below 256: once the output
        // holds that many bytes, every copy lies within it.
        const std::int32_t warmUp = dictBits >= 2 ? std::int32_t(capacity) : outCap;
        const std::uint8_t* const warmEnd = out + std::min(warmUp, outCap - kFastOutputRoom);
        const LengthTable& lengths = kCodeTables.length[std::size_t(dictBits)];
        const DistanceTable& distances = kCodeTables.distance;
        if (!decodeFast<true>(state, ipLast, out, warmEnd, lengths, distances, capacity))
            decodeFast<false>(state, ipLast, out, opEnd, lengths, distances, capacity);
    }
    const std::int64_t pos = (state.ip - in) * std::int64_t(8) - state.bitcnt;
    return finishExact(in, inSize, out, outCap, dictBits, pos, std::int32_t(state.op - out));
}

}  // namespace

DecodeOutcome explode(const std::uint8_t* in, std::int32_t inSize, std::uint8_t* out,
                      std::int32_t outCap) {
    if (out == nullptr || outCap < 0) outCap = 0;
    const DecodeOutcome outcome = decode(in, inSize, out, outCap);
    const std::int32_t scratch = std::min(kExplodeScratchBytes, outCap - outcome.size);
    if (scratch > 0) std::memset(out + outcome.size, 0, std::size_t(scratch));
    return outcome;
}

}  // namespace vexmoor::core
