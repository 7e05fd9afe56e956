#include "core/Explode.h"

#include <array>
#include <bit>
#include <cstring>

// Decoder for the implode format of the PKWARE Data Compression Library (uncoded literals).
//
// The decoder follows the save format's reading rules step by step, under the same names:
// `decompress` runs the token loop, `getbits` reads groups of bits, `getcopylength` and
// `getcopyoffsethighorder` walk the two code trees bit by bit, and `writeChar` appends a byte
// up to the output cap. The rules also say what a damaged stream gives:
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
//   runs out before a token, at a copy before any byte exists, at a distance code whose single
//   bit leaf read the end-of-input value (the high part comes out negative), and at once for a
//   dictionary size code above 6.
//
// The window of the rules (the last 64 << dictBits bytes produced) is the tail of the output
// itself: every byte produced is stored until the cap is reached, and once it is, nothing that
// follows can change the result, so the decode returns there.
//
// Speed: a 64-bit bit buffer refilled eight bytes at a time serves a fast loop that decodes
// whole tokens with 256-entry tables. The tables are filled by running the two tree walks on
// every 8-bit pattern, so they decode exactly what the walks decode. The fast loop runs while
// a refill stays within the input and the output has room for the longest copy (the
// invariants below); the last bytes of the input and the last bytes before the cap go
// through the walks themselves, with the exact end-of-input reads.

namespace vexmoor::core {
namespace {

constexpr std::int32_t kEndOfInput = 65535;  // what a read past the end gives
constexpr std::int32_t kEndCode = 519;       // copy length that ends the stream
constexpr std::int32_t kLongestCopy = 518;
constexpr std::int32_t kMaxDictBits = 6;  // the window holds at most 64 << 6 = 4,096 bytes

// The widest parts of a token, in bits.
constexpr int kLiteralBits = 1 + 8;     // flag and byte
constexpr int kMaxLengthCodeBits = 7;   // 0000000, 0000001
constexpr int kMaxExtraLengthBits = 8;  // after 0000000
constexpr int kMaxDistanceCodeBits = 8;
constexpr int kMaxLowDistanceBits = kMaxDictBits;
constexpr int kLongestTokenBits =
    1 + kMaxLengthCodeBits + kMaxExtraLengthBits + kMaxDistanceCodeBits + kMaxLowDistanceBits;

// The fast loop. A refill loads eight input bytes at once and keeps the whole bytes that
// fit, which leaves 56 to 63 bits in the 64-bit buffer: enough for the longest token, or
// for two literals. It runs only while a refill's eight bytes lie within the input and
// the output has room for the longest copy (or two literals).
constexpr int kRefillBytes = 8;
constexpr int kMinBitsAfterRefill = 64 - 8;  // 0b111000: ORed into the count, see the refill
constexpr std::int32_t kFastOutputRoom = kLongestCopy;
static_assert(kLongestTokenBits == 30 && kLongestTokenBits <= kMinBitsAfterRefill);
static_assert(2 * kLiteralBits <= kMinBitsAfterRefill);
static_assert(kFastOutputRoom >= kLongestCopy && kFastOutputRoom >= 2);

// A leaf of the copy length tree: the base length and the number of extra bits added to it.
struct LengthLeaf {
    std::int32_t base;
    std::int32_t extraBits;
};

// The copy length tree, walked bit by bit; `getbits(1)` reads one bit and any non-zero value
// counts as a 1. The extra bits are left to the caller (see `getcopylength`).
template <class GetBits>
constexpr LengthLeaf walkLengthTree(GetBits& getbits) {
    auto bit = [&getbits] { return getbits(1) != 0; };
    if (bit()) {
        if (bit()) return {3, 0};                            // 11
        return bit() ? LengthLeaf{2, 0} : LengthLeaf{4, 0};  // 101, 100
    }
    if (bit()) {
        if (bit()) return {5, 0};                            // 011
        return bit() ? LengthLeaf{6, 0} : LengthLeaf{7, 0};  // 0101, 0100
    }
    if (bit()) {
        if (bit()) return {8, 0};                             // 0011
        return bit() ? LengthLeaf{9, 0} : LengthLeaf{10, 1};  // 00101, 00100
    }
    if (bit()) return bit() ? LengthLeaf{12, 2} : LengthLeaf{16, 3};  // 00011, 00010
    if (bit()) return bit() ? LengthLeaf{24, 4} : LengthLeaf{40, 5};  // 000011, 000010
    if (bit()) return {72, 6};                                        // 000001
    return bit() ? LengthLeaf{136, 7} : LengthLeaf{264, 8};           // 0000001, 0000000
}

// Copy length with its extra bits, read in one group and added to the base; 519 is the end
// code. A leaf without extra bits reads nothing more.
template <class GetBits>
constexpr std::int32_t getcopylength(GetBits& getbits) {
    const LengthLeaf leaf = walkLengthTree(getbits);
    return leaf.extraBits == 0 ? leaf.base : leaf.base + getbits(leaf.extraBits);
}

// n bits read with `getbits`, the first bit read becoming the most significant; bits of the
// read above bit n - 1 are ignored.
template <class GetBits>
constexpr std::int32_t getreversebits(GetBits& getbits, int n) {
    const std::uint32_t v = std::uint32_t(getbits(n));
    std::int32_t result = 0;
    for (int i = 0; i < n; ++i)
        result |= std::int32_t((v >> (n - 1 - i)) & 1u) << i;
    return result;
}

// High-order part of a copy's back offset, 0 to 63. The two single-bit leaves subtract the
// value read, so an end-of-input read there makes the result negative.
template <class GetBits>
constexpr std::int32_t getcopyoffsethighorder(GetBits& getbits) {
    auto bit = [&getbits] { return getbits(1) != 0; };
    if (bit()) {
        if (bit()) return 0;                    // 11
        if (bit()) return 2 - getbits(1);       // 101 b
        return 6 - getreversebits(getbits, 2);  // 100 rr
    }
    if (bit()) {  // 01 rrrr
        const std::int32_t r = getreversebits(getbits, 4);
        return r != 0 ? 22 - r : 23 - getbits(1);  // 010000 b
    }
    if (bit()) return 39 - getreversebits(getbits, 4);  // 001 rrrr
    if (bit()) return 47 - getreversebits(getbits, 3);  // 0001 rrr
    return 63 - getreversebits(getbits, 4);             // 0000 rrrr
}

// Reads the bits of one table index, bit 0 first, and counts how many were taken.
struct IndexBits {
    std::uint32_t index;
    int taken = 0;
    constexpr std::int32_t operator()(int n) {
        const std::int32_t v = std::int32_t((index >> taken) & ((1u << n) - 1u));
        taken += n;
        return v;
    }
};

// Length code for each pattern of the 8 bits that follow a copy flag.
struct LengthEntry {
    std::uint16_t base;
    std::uint8_t codeBits;   // bits of the tree code
    std::uint8_t extraBits;  // extra bits that follow it
};

// Distance code (high part) for each pattern of the next 8 bits.
struct DistanceEntry {
    std::uint8_t high;
    std::uint8_t codeBits;
};

struct Tables {
    std::array<LengthEntry, 256> length{};
    std::array<DistanceEntry, 256> distance{};
};

constexpr Tables buildTables() {
    Tables t;
    for (std::uint32_t i = 0; i < 256; ++i) {
        IndexBits lengthBits{i};
        const LengthLeaf leaf = walkLengthTree(lengthBits);
        t.length[i] = {std::uint16_t(leaf.base), std::uint8_t(lengthBits.taken),
                       std::uint8_t(leaf.extraBits)};
        IndexBits distanceBits{i};
        const std::int32_t high = getcopyoffsethighorder(distanceBits);
        t.distance[i] = {std::uint8_t(high), std::uint8_t(distanceBits.taken)};
    }
    return t;
}

constexpr Tables kTables = buildTables();

// Every code fits its table and the widths the fast loop counts on.
constexpr bool tablesFit() {
    for (std::uint32_t i = 0; i < 256; ++i) {
        if (kTables.length[i].codeBits > kMaxLengthCodeBits) return false;
        if (kTables.length[i].extraBits > kMaxExtraLengthBits) return false;
        if (kTables.distance[i].codeBits > kMaxDistanceCodeBits) return false;
        if (kTables.distance[i].high > 63) return false;
    }
    return true;
}
static_assert(tablesFit());

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Appends len bytes copied from dist bytes back (dist >= 1), byte by byte in effect: a copy
// longer than its distance repeats the last dist bytes. Writes exactly dst[0, len).
inline void copyBack(std::uint8_t* dst, std::int32_t dist, std::int32_t len) {
    const std::uint8_t* src = dst - dist;
    if (dist >= 16 && len >= 16) {
        std::int32_t i = 0;
        for (; i + 16 <= len; i += 16)
            std::memcpy(dst + i, src + i, 16);
        if (i < len) std::memcpy(dst + len - 16, src + len - 16, 16);
    } else if (dist >= 8) {
        if (len >= 8) {
            std::int32_t i = 0;
            for (; i + 8 <= len; i += 8)
                std::memcpy(dst + i, src + i, 8);
            if (i < len) std::memcpy(dst + len - 8, src + len - 8, 8);
        } else if (len >= 4) {
            std::memcpy(dst, src, 4);
            std::memcpy(dst + len - 4, src + len - 4, 4);
        } else {
            for (std::int32_t i = 0; i < len; ++i)
                dst[i] = src[i];
        }
    } else if (dist == 1) {
        std::memset(dst, src[0], std::size_t(len));
    } else {
        // Short period: store an 8-byte pattern of the last dist bytes, stepping by the
        // largest multiple of dist that fits in 8 so that the pattern stays in phase.
        std::int32_t i = 0;
        if (len >= 8) {
            std::uint8_t pattern[8];
            for (int k = 0; k < 8; ++k)
                pattern[k] = src[k % dist];
            const std::int32_t step = 8 - 8 % dist;
            for (; i + 8 <= len; i += step)
                std::memcpy(dst + i, pattern, 8);
        }
        for (; i < len; ++i)
            dst[i] = src[i];
    }
}

}  // namespace

std::int32_t decompress(const std::uint8_t* in, std::int32_t inSize, std::uint8_t* out,
                        std::int32_t outCap) {
    // Byte 0 (the literal mode) is ignored. Byte 1 is the dictionary size code; a stream of
    // fewer than two bytes reads 65,535 for it, which, like any code above 6, ends the decode.
    if (in == nullptr || inSize < 2 || out == nullptr || outCap <= 0) return 0;
    const std::int32_t dictBits = in[1];
    if (dictBits > kMaxDictBits) return 0;
    const std::int32_t capacity = 64 << dictBits;

    std::int32_t outLen = 0;
    const std::int64_t totalBits = std::int64_t(inSize) * 8;

    // ---- Fast loop: whole tokens from the 64-bit bit buffer. ----
    const std::uint8_t* ip = in + 2;
    const std::uint8_t* const inEnd = in + inSize;
    std::uint64_t bitbuf = 0;
    int bitcnt = 0;  // bits in bitbuf; bit 0 is the next one
    const std::uint64_t lowMask = (std::uint64_t(1) << dictBits) - 1;

    while (inEnd - ip >= kRefillBytes && outCap - outLen >= kFastOutputRoom) {
        bitbuf |= load64(ip) << bitcnt;
        ip += (63 - bitcnt) >> 3;       // the whole bytes that fit
        bitcnt |= kMinBitsAfterRefill;  // the same as adding 8 per byte kept: 56 to 63

        if ((bitbuf & 1) == 0) {  // literal
            out[outLen++] = std::uint8_t(bitbuf >> 1);
            bitbuf >>= 9;
            bitcnt -= 9;
            if ((bitbuf & 1) == 0) {  // a second literal fits without refilling
                out[outLen++] = std::uint8_t(bitbuf >> 1);
                bitbuf >>= 9;
                bitcnt -= 9;
            }
            continue;
        }
        const LengthEntry le = kTables.length[(bitbuf >> 1) & 0xFF];
        const int lengthBits = 1 + le.codeBits;
        const std::int32_t length =
            le.base + std::int32_t((bitbuf >> lengthBits) & ((1u << le.extraBits) - 1u));
        if (length == kEndCode) return outLen;
        bitbuf >>= lengthBits + le.extraBits;
        const DistanceEntry de = kTables.distance[bitbuf & 0xFF];
        bitbuf >>= de.codeBits;
        std::uint32_t d;
        int lowBits;
        if (length == 2) {
            d = (std::uint32_t(de.high) << 2) | std::uint32_t(bitbuf & 3);
            lowBits = 2;
        } else {
            d = (std::uint32_t(de.high) << dictBits) | std::uint32_t(bitbuf & lowMask);
            lowBits = dictBits;
        }
        bitbuf >>= lowBits;
        bitcnt -= lengthBits + le.extraBits + de.codeBits + lowBits;

        if (outLen == 0) return 0;  // a copy before any byte: nothing to copy from
        const std::uint32_t count = std::uint32_t(outLen < capacity ? outLen : capacity);
        if (d >= count) d %= count;
        copyBack(out + outLen, std::int32_t(d) + 1, length);
        outLen += length;
    }

    if (outLen == outCap) return outLen;  // the last copy filled the output exactly

    // ---- Exact path: the last input bytes and the last bytes before the cap. ----
    std::int64_t pos = (ip - in) * 8 - bitcnt;  // next bit of the stream

    auto getbits = [&](int n) -> std::int32_t {
        if (pos >= totalBits) return kEndOfInput;
        const int a = totalBits - pos >= n ? n : int(totalBits - pos);
        std::int32_t v = 0;
        for (int taken = 0; taken < a;) {
            const int shift = int(pos & 7);
            const int step = 8 - shift < a - taken ? 8 - shift : a - taken;
            v |= std::int32_t((in[pos >> 3] >> shift) & ((1u << step) - 1u)) << taken;
            taken += step;
            pos += step;
        }
        return a == n ? v : v | (kEndOfInput << a);
    };
    auto writeChar = [&](std::uint8_t c) { out[outLen++] = c; };

    while (pos < totalBits) {
        if (getbits(1) == 0) {
            writeChar(std::uint8_t(getbits(8)));
            if (outLen == outCap) return outLen;
            continue;
        }
        const std::int32_t length = getcopylength(getbits);
        if (length == kEndCode) break;
        const std::int32_t high = getcopyoffsethighorder(getbits);
        if (outLen == 0 || high < 0) break;
        const int s = length == 2 ? 2 : dictBits;
        std::int32_t d = (high << s) | getbits(s);
        const std::int32_t count = outLen < capacity ? outLen : capacity;
        d %= count;
        const std::int32_t n = length < outCap - outLen ? length : outCap - outLen;
        copyBack(out + outLen, d + 1, n);
        outLen += n;
        if (outLen == outCap) break;
    }
    return outLen;
}

}  // namespace vexmoor::core
