/*
 * Packs implode tokens into bytes, low bit first. Every token reaches the buffer through bits(),
 * the one place that appends to bytes_ and advances bitCount_. The constructor writes the header,
 * so the tokens begin at bit 16 and follow in call order. dictCode_ is kept because copy splits
 * distances by it.
 */
#include "core/tests/decoder/StreamBuilder.h"

#include <stdexcept>
#include <string>

namespace vexmoor::testkit {
namespace {

// The format's copy length codes in read order, the first length of each and its extra bits.
struct LengthCode {
    const char* readOrder;
    int base;
    int extraBits;
};
constexpr LengthCode kLengthCodes[] = {
    {"101", 2, 0},     {"11", 3, 0},      {"100", 4, 0},       {"011", 5, 0},
    {"0101", 6, 0},    {"0100", 7, 0},    {"0011", 8, 0},      {"00101", 9, 0},
    {"00100", 10, 1},  {"00011", 12, 2},  {"00010", 16, 3},    {"000011", 24, 4},
    {"000010", 40, 5}, {"000001", 72, 6}, {"0000001", 136, 7}, {"0000000", 264, 8},
};

// The high part of a distance in read order: a prefix, then a group of r bits (written with
// its most significant bit first) holding `top` minus the high part.
std::string highPartCode(int high) {
    auto group = [](int value, int width) {
        std::string s;
        for (int i = width - 1; i >= 0; --i)
            s += ((value >> i) & 1) ? '1' : '0';
        return s;
    };
    if (high == 0) return "11";
    if (high == 1) return "1011";
    if (high == 2) return "1010";
    if (high <= 6) return "100" + group(6 - high, 2);
    // For 7 to 21 the group runs from 15 down to 1: 10 gives 12, so 011100. A group of 0 is left
    // as the shared prefix of the codes for 22 and 23.
    if (high <= 21) return "01" + group(22 - high, 4);
    if (high == 22) return "0100001";
    if (high == 23) return "0100000";
    if (high <= 39) return "001" + group(39 - high, 4);
    if (high <= 47) return "0001" + group(47 - high, 3);
    return "0000" + group(63 - high, 4);
}

}  // namespace

StreamBuilder::StreamBuilder(int dictCode, std::uint8_t literalMode) : dictCode_(dictCode) {
    bits(literalMode, 8);
    bits(std::uint32_t(dictCode), 8);
}

StreamBuilder& StreamBuilder::bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        // A byte is added only on a byte boundary, so bit k of the stream is bit k % 8 of byte k /
        // 8.
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() = std::uint8_t(bytes_.back() | (1 << (bitCount_ % 8)));
        ++bitCount_;
    }
    return *this;
}

StreamBuilder& StreamBuilder::code(std::string_view readOrder) {
    for (char c : readOrder)
        bits(c == '1' ? 1 : 0, 1);
    return *this;
}

StreamBuilder& StreamBuilder::literal(std::uint8_t c) {
    return bits(0, 1).bits(c, 8);
}

StreamBuilder& StreamBuilder::literals(std::string_view text) {
    for (char c : text)
        literal(std::uint8_t(c));
    return *this;
}

StreamBuilder& StreamBuilder::copy(int length, int distance) {
    const int lowBits = length == 2 ? 2 : dictCode_;
    const int reach = length == 2 ? 256 : (64 << dictCode_);
    if (length < 2 || length > 518 || distance < 1 || distance > reach) {
        throw std::invalid_argument("copy outside the format's lengths or distances");
    }
    bits(1, 1);
    const LengthCode* lc = &kLengthCodes[0];
    for (const LengthCode& c : kLengthCodes) {
        // Bases ascend, so the last one not above length wins: 20 picks base 16 and writes 4 in 3
        // extra bits.
        if (c.base <= length) lc = &c;
    }
    code(lc->readOrder);
    bits(std::uint32_t(length - lc->base), lc->extraBits);
    // Distance 700 with dictionary code 6 gives d = 699: high part 10, then 59 in the low six
    // bits.
    const int d = distance - 1;
    code(highPartCode(d >> lowBits));
    return bits(std::uint32_t(d), lowBits);
}

StreamBuilder& StreamBuilder::end() {
    // The last length code with all extra bits set would be 264 + 255 = 519, which is why copy
    // stops at 518.
    return bits(1, 1).code("0000000").bits(0xFF, 8);
}

}  // namespace vexmoor::testkit
