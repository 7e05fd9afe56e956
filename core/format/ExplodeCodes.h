#pragma once

// The two code trees of the implode format and the tables the decoder's fast loop reads them
// from. Internal to Explode.cpp.
//
// The trees are walked bit by bit under the names of the save format's reading rules:
// `getcopylength` and `getcopyoffsethighorder` read single bits with `getbits(1)`, any
// non-zero value counting as a 1. The tables are filled by running the same walks on every
// bit pattern, so they decode exactly what the walks decode.

#include <array>
#include <cstdint>

namespace vexmoor::core::explode_codes {

inline constexpr std::int32_t kEndOfInput = 65535;  // what a read past the end gives
inline constexpr std::int32_t kEndCode = 519;       // copy length that ends the stream
inline constexpr std::int32_t kLongestCopy = 518;
inline constexpr std::int32_t kMaxDictBits = 6;  // the window holds at most 64 << 6 = 4,096 bytes

// The widest parts of a token, in bits.
inline constexpr int kLiteralBits = 1 + 8;     // flag and byte
inline constexpr int kMaxLengthCodeBits = 7;   // 0000000, 0000001
inline constexpr int kMaxExtraLengthBits = 8;  // after 0000000
inline constexpr int kMaxDistanceCodeBits = 8;
inline constexpr int kMaxLowDistanceBits = kMaxDictBits;
inline constexpr int kLongestCopyBits =
    1 + kMaxLengthCodeBits + kMaxExtraLengthBits + kMaxDistanceCodeBits + kMaxLowDistanceBits;

// A leaf of the copy length tree: the base length and the number of extra bits added to it.
struct LengthLeaf {
    std::int32_t base;
    std::int32_t extraBits;
};

// The copy length tree, walked bit by bit. The extra bits are left to the caller.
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

inline constexpr int kLengthIndexBits = 1 + kMaxLengthCodeBits;  // the flag and the code
inline constexpr int kDistanceIndexBits = kMaxDistanceCodeBits;
inline constexpr std::size_t kLengthEntries = 1 << kLengthIndexBits;
inline constexpr std::size_t kDistanceRow = 1 << kDistanceIndexBits;

// Indexed by the flag of a copy and the 7 bits after it (entries whose flag is 0 are not
// used): the length's base and the mask of its extra bits, where they start and where the
// distance code starts (counted in bits from the flag), and the row of the distance table
// and the mask for the low bits after the distance code (2 bits for length 2, else dictBits).
// One array per field, so that the fast loop reads each field with one indexed load.
struct LengthTable {
    std::array<std::uint16_t, kLengthEntries> base{};
    std::array<std::uint16_t, kLengthEntries> distanceRow{};  // kDistanceRow times the low bits
    std::array<std::uint8_t, kLengthEntries> extraMask{};
    std::array<std::uint8_t, kLengthEntries> extraStart{};     // after the flag and the code
    std::array<std::uint8_t, kLengthEntries> distanceStart{};  // after the extra bits
    std::array<std::uint8_t, kLengthEntries> lowMask{};
};

// Row s, indexed by the 8 bits where a distance code starts, for s low bits after the code:
// the high part shifted left by s, the bits of the code, and those of the code and the low
// bits together.
struct DistanceTable {
    static constexpr std::size_t kEntries = (kMaxLowDistanceBits + 1) * kDistanceRow;
    std::array<std::uint16_t, kEntries> highShifted{};
    std::array<std::uint8_t, kEntries> codeBits{};
    std::array<std::uint8_t, kEntries> bits{};
};

// A length table for each dictionary size code, and the distance table.
struct CodeTables {
    std::array<LengthTable, kMaxDictBits + 1> length{};
    DistanceTable distance{};
};

constexpr CodeTables buildCodeTables() {
    CodeTables t;
    for (int dictBits = 0; dictBits <= kMaxDictBits; ++dictBits) {
        LengthTable& table = t.length[std::size_t(dictBits)];
        for (std::uint32_t i = 1; i < kLengthEntries; i += 2) {
            IndexBits lengthBits{i >> 1};
            const LengthLeaf leaf = walkLengthTree(lengthBits);
            const int lowBits = leaf.base == 2 ? 2 : dictBits;
            table.base[i] = std::uint16_t(leaf.base);
            table.distanceRow[i] = std::uint16_t(std::size_t(lowBits) * kDistanceRow);
            table.extraMask[i] = std::uint8_t((1u << leaf.extraBits) - 1u);
            table.extraStart[i] = std::uint8_t(1 + lengthBits.taken);
            table.distanceStart[i] = std::uint8_t(1 + lengthBits.taken + leaf.extraBits);
            table.lowMask[i] = std::uint8_t((1u << lowBits) - 1u);
        }
    }
    for (int lowBits = 0; lowBits <= kMaxLowDistanceBits; ++lowBits) {
        for (std::uint32_t i = 0; i < kDistanceRow; ++i) {
            IndexBits distanceBits{i};
            const std::int32_t high = getcopyoffsethighorder(distanceBits);
            const std::size_t at = std::size_t(lowBits) * kDistanceRow + i;
            t.distance.highShifted[at] = std::uint16_t(high << lowBits);
            t.distance.codeBits[at] = std::uint8_t(distanceBits.taken);
            t.distance.bits[at] = std::uint8_t(distanceBits.taken + lowBits);
        }
    }
    return t;
}

inline constexpr CodeTables kCodeTables = buildCodeTables();

// Every code fits its table index, a whole copy token the widths counted above, and the
// lengths stop at the end code.
constexpr bool codeTablesFit() {
    for (const LengthTable& table : kCodeTables.length) {
        for (std::uint32_t i = 1; i < kLengthEntries; i += 2) {
            if (table.extraStart[i] > kLengthIndexBits) return false;
            if (table.distanceStart[i] - table.extraStart[i] > kMaxExtraLengthBits) return false;
            if (table.base[i] + table.extraMask[i] > kEndCode) return false;
            if (table.distanceRow[i] >= DistanceTable::kEntries) return false;
        }
    }
    const DistanceTable& d = kCodeTables.distance;
    for (std::size_t i = 0; i < DistanceTable::kEntries; ++i) {
        if (d.codeBits[i] > kDistanceIndexBits || d.bits[i] - d.codeBits[i] > kMaxLowDistanceBits)
            return false;
    }
    return true;
}
static_assert(codeTablesFit());
static_assert(kLongestCopyBits == 30);

}  // namespace vexmoor::core::explode_codes
