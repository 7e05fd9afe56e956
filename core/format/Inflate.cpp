#include "core/format/Inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vexmoor::core {

namespace {

constexpr int kLongestCode = 15;
// Codes up to this long are read with one look-up; longer ones (rare: they stand for the
// rarest symbols) bit by bit.
constexpr int kFastBits = 10;
constexpr std::size_t kLiteralLengthCodes = 288;  // 286 in a dynamic block, 288 in the fixed
constexpr std::size_t kDistanceCodes = 32;        // 30 in a dynamic block, 32 in the fixed
constexpr std::size_t kMostDynamicLiteralLengths = 286;
constexpr std::size_t kMostDynamicDistances = 30;
constexpr std::size_t kEndOfBlock = 256;
constexpr std::size_t kChunkBytes = 1 << 16;  // input read from an InflateInput at a time

constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                    15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                    67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                      4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                      9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths of its code-length code.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

// A prefix code: a table indexed by the next kFastBits bits of the stream for codes up to
// that long (each entry the code's length << 9 | its symbol, 0 where a longer code begins
// or none), and the canonical counts and symbols by length for the longer ones.
struct PrefixCode {
    std::array<std::uint16_t, 1 << kFastBits> fast{};
    std::array<std::uint16_t, kLongestCode + 1> counts{};
    std::array<std::uint16_t, kLiteralLengthCodes> symbols{};  // by length, then symbol
};
static_assert(kLiteralLengthCodes < 1 << 9, "a symbol fits below the length in a fast entry");

enum class CodeKind { CodeLengths, Other };

// Builds the code of lengths[0, n), by zlib's rule: an over-subscribed set is refused, and
// an incomplete one too, except a set of one code of one bit (and, but for the code
// lengths' own code, a set of none), whose unused codes fail when they are read.
bool buildCode(PrefixCode& code, const std::uint8_t* lengths, std::size_t n, CodeKind kind) {
    code.counts.fill(0);
    for (std::size_t symbol = 0; symbol < n; ++symbol)
        ++code.counts[lengths[symbol]];
    code.counts[0] = 0;
    int longest = kLongestCode;
    while (longest > 0 && code.counts[std::size_t(longest)] == 0)
        --longest;
    code.fast.fill(0);
    if (longest == 0) return kind != CodeKind::CodeLengths;
    int left = 1;
    for (int length = 1; length <= kLongestCode; ++length) {
        left = 2 * left - code.counts[std::size_t(length)];
        if (left < 0) return false;  // over-subscribed
    }
    if (left > 0 && (kind == CodeKind::CodeLengths || longest != 1)) return false;

    std::array<std::uint16_t, kLongestCode + 2> offsets{};
    std::array<std::uint32_t, kLongestCode + 1> next{};
    std::uint32_t first = 0;
    for (int length = 1; length <= kLongestCode; ++length) {
        offsets[std::size_t(length) + 1] =
            std::uint16_t(offsets[std::size_t(length)] + code.counts[std::size_t(length)]);
        first = (first + (length > 1 ? code.counts[std::size_t(length) - 1] : 0)) << 1;
        next[std::size_t(length)] = first;
    }
    for (std::size_t symbol = 0; symbol < n; ++symbol) {
        const int length = lengths[symbol];
        if (length == 0) continue;
        code.symbols[offsets[std::size_t(length)]++] = std::uint16_t(symbol);
        if (length > kFastBits) continue;
        // The stream sends a code's bits from its first, which the table sees lowest.
        std::uint32_t canonical = next[std::size_t(length)]++;
        std::uint32_t reversed = 0;
        for (int bit = 0; bit < length; ++bit, canonical >>= 1)
            reversed = reversed << 1 | (canonical & 1);
        for (std::uint32_t i = reversed; i < code.fast.size(); i += 1u << length)
            code.fast[i] = std::uint16_t(length << 9 | int(symbol));
    }
    return true;
}

class Decoder {
  public:
    Decoder(const InflateInput* input, const std::uint8_t* in, std::size_t size, std::uint8_t* out,
            std::size_t capacity)
        : input_(input), next_(in), end_(in + size), out_(out), capacity_(capacity) {
        if (input_) chunk_.resize(kChunkBytes);
        fetched_ = size;
    }

    InflateOutcome run() {
        for (;;) {
            if (!need(3)) return finish(InflateEnd::Truncated);
            const bool last = take(1);
            const std::uint32_t type = take(2);
            InflateEnd end = InflateEnd::StreamEnd;
            if (type == 0)
                end = storedBlock();
            else if (type == 1)
                end = fixedBlock();
            else if (type == 2)
                end = dynamicBlock();
            else
                end = damaged(InflateDamage::BlockType);
            if (end != InflateEnd::StreamEnd) return finish(end);
            if (last) return finish(InflateEnd::StreamEnd);
        }
    }

  private:
    // Input. The bit buffer holds count_ bits, the next one lowest; bits above them are 0.
    bool fetch() {
        if (!input_ || ended_) return false;
        const std::size_t got = (*input_)(chunk_.data(), chunk_.size());
        if (got == 0) {
            ended_ = true;
            return false;
        }
        next_ = chunk_.data();
        end_ = next_ + got;
        fetched_ += got;
        return true;
    }

    // Whether n bits (at most 57) are there, reading more as far as it can.
    bool need(int n) {
        while (count_ < n) {
            if (next_ == end_ && !fetch()) return false;
            bits_ |= std::uint64_t(*next_++) << count_;
            count_ += 8;
        }
        return true;
    }

    std::uint32_t take(int n) {
        const std::uint32_t value = std::uint32_t(bits_ & ((std::uint64_t(1) << n) - 1));
        bits_ >>= n;
        count_ -= n;
        return value;
    }

    InflateEnd damaged(InflateDamage damage) {
        damage_ = damage;
        return InflateEnd::Damaged;
    }

    // The input used: what was fetched but for the bytes not yet taken into the bit buffer
    // and the whole bytes still in it.
    InflateOutcome finish(InflateEnd end) {
        const std::uint64_t unread = std::uint64_t(end_ - next_) + std::uint64_t(count_ / 8);
        return {written_, end, damage_, end == InflateEnd::StreamEnd ? fetched_ - unread : 0};
    }

    // A symbol of code; -1 when the input ends first, -2 for a code of no symbol.
    int symbol(const PrefixCode& code) {
        need(kLongestCode);
        const std::uint16_t entry = code.fast[bits_ & ((1u << kFastBits) - 1)];
        if (entry != 0) {
            const int length = entry >> 9;
            if (length > count_) return -1;
            take(length);
            return entry & 0x1FF;
        }
        // Canonical decoding, one bit at a time: the codes of each length follow those of
        // the length before, doubled.
        int value = 0, first = 0, index = 0;
        for (int length = 1; length <= kLongestCode; ++length) {
            if (length > count_) return -1;
            value |= int(bits_ >> (length - 1) & 1);
            const int count = code.counts[std::size_t(length)];
            if (value - first < count) {
                take(length);
                return code.symbols[std::size_t(index + value - first)];
            }
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        return -2;
    }

    InflateEnd storedBlock() {
        take(count_ & 7);  // to the next whole byte
        if (!need(32)) return InflateEnd::Truncated;
        const std::uint32_t length = take(16);
        if ((take(16) ^ 0xFFFF) != length) return damaged(InflateDamage::StoredLength);
        std::size_t left = length;
        // Whole bytes still in the bit buffer first, then straight from the input.
        while (left > 0 && count_ >= 8) {
            if (written_ == capacity_) return InflateEnd::OutputFull;
            out_[written_++] = std::uint8_t(take(8));
            --left;
        }
        while (left > 0) {
            if (next_ == end_ && !fetch()) return InflateEnd::Truncated;
            const std::size_t n = std::min({left, std::size_t(end_ - next_), capacity_ - written_});
            if (n == 0) return InflateEnd::OutputFull;
            std::memcpy(out_ + written_, next_, n);
            next_ += n;
            written_ += n;
            left -= n;
        }
        return InflateEnd::StreamEnd;
    }

    InflateEnd fixedBlock() {
        if (!fixedBuilt_) {
            std::array<std::uint8_t, kLiteralLengthCodes> lengths{};
            std::fill(lengths.begin(), lengths.begin() + 144, 8);
            std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
            std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
            std::fill(lengths.begin() + 280, lengths.end(), 8);
            buildCode(fixedLiterals_, lengths.data(), lengths.size(), CodeKind::Other);
            std::array<std::uint8_t, kDistanceCodes> distances{};
            distances.fill(5);
            buildCode(fixedDistances_, distances.data(), distances.size(), CodeKind::Other);
            fixedBuilt_ = true;
        }
        return codes(fixedLiterals_, fixedDistances_);
    }

    InflateEnd dynamicBlock() {
        if (!need(14)) return InflateEnd::Truncated;
        const std::size_t literals = take(5) + 257;
        const std::size_t distances = take(5) + 1;
        const std::size_t codeLengths = take(4) + 4;
        if (literals > kMostDynamicLiteralLengths || distances > kMostDynamicDistances)
            return damaged(InflateDamage::CodeCounts);
        std::array<std::uint8_t, 19> order{};
        for (std::size_t i = 0; i < codeLengths; ++i) {
            if (!need(3)) return InflateEnd::Truncated;
            order[kCodeLengthOrder[i]] = std::uint8_t(take(3));
        }
        if (!buildCode(dynamicLiterals_, order.data(), order.size(), CodeKind::CodeLengths))
            return damaged(InflateDamage::CodeLengthsSet);

        std::array<std::uint8_t, kMostDynamicLiteralLengths + kMostDynamicDistances> lengths{};
        for (std::size_t have = 0; have < literals + distances;) {
            const int code = symbol(dynamicLiterals_);
            if (code == -1) return InflateEnd::Truncated;
            if (code == -2) return damaged(InflateDamage::InvalidCode);
            if (code < 16) {
                lengths[have++] = std::uint8_t(code);
                continue;
            }
            std::uint8_t repeated = 0;
            std::size_t times = 0;
            if (code == 16) {
                if (have == 0) return damaged(InflateDamage::LengthRepeat);
                if (!need(2)) return InflateEnd::Truncated;
                repeated = lengths[have - 1];
                times = 3 + take(2);
            } else if (code == 17) {
                if (!need(3)) return InflateEnd::Truncated;
                times = 3 + take(3);
            } else {
                if (!need(7)) return InflateEnd::Truncated;
                times = 11 + take(7);
            }
            if (have + times > literals + distances) return damaged(InflateDamage::LengthsOverrun);
            std::fill_n(lengths.begin() + std::ptrdiff_t(have), times, repeated);
            have += times;
        }
        if (lengths[kEndOfBlock] == 0) return damaged(InflateDamage::NoEndOfBlock);
        if (!buildCode(dynamicLiterals_, lengths.data(), literals, CodeKind::Other))
            return damaged(InflateDamage::LiteralLengthSet);
        if (!buildCode(dynamicDistances_, lengths.data() + literals, distances, CodeKind::Other))
            return damaged(InflateDamage::DistanceSet);
        return codes(dynamicLiterals_, dynamicDistances_);
    }

    // The literals and copies of a block, to its end code.
    InflateEnd codes(const PrefixCode& literalsCode, const PrefixCode& distancesCode) {
        for (;;) {
            const int literal = symbol(literalsCode);
            if (literal == -1) return InflateEnd::Truncated;
            if (literal < 0) return damaged(InflateDamage::InvalidCode);
            if (literal < int(kEndOfBlock)) {
                if (written_ == capacity_) return InflateEnd::OutputFull;
                out_[written_++] = std::uint8_t(literal);
                continue;
            }
            if (literal == int(kEndOfBlock)) return InflateEnd::StreamEnd;
            const std::size_t lengthCode = std::size_t(literal) - kEndOfBlock - 1;
            if (lengthCode >= kLengthBase.size()) return damaged(InflateDamage::InvalidCode);
            if (!need(kLengthExtra[lengthCode])) return InflateEnd::Truncated;
            const std::size_t length = kLengthBase[lengthCode] + take(kLengthExtra[lengthCode]);

            const int distanceCode = symbol(distancesCode);
            if (distanceCode == -1) return InflateEnd::Truncated;
            if (distanceCode < 0 || std::size_t(distanceCode) >= kDistanceBase.size())
                return damaged(InflateDamage::InvalidCode);
            const std::size_t code = std::size_t(distanceCode);
            if (!need(kDistanceExtra[code])) return InflateEnd::Truncated;
            const std::size_t distance = kDistanceBase[code] + take(kDistanceExtra[code]);
            if (distance > written_) return damaged(InflateDamage::DistanceTooFarBack);

            // Byte by byte: a copy may overlap the bytes it makes (distance < length).
            const std::size_t room = capacity_ - written_;
            const std::uint8_t* from = out_ + written_ - distance;
            std::uint8_t* to = out_ + written_;
            const std::size_t n = std::min(length, room);
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
            written_ += n;
            if (n < length) return InflateEnd::OutputFull;
        }
    }

    const InflateInput* input_;
    std::vector<std::uint8_t> chunk_;
    const std::uint8_t* next_;
    const std::uint8_t* end_;
    std::uint64_t fetched_ = 0;  // bytes taken from the input so far
    bool ended_ = false;
    std::uint64_t bits_ = 0;
    int count_ = 0;

    std::uint8_t* out_;
    std::size_t capacity_;
    std::size_t written_ = 0;
    InflateDamage damage_ = InflateDamage::None;

    bool fixedBuilt_ = false;
    PrefixCode fixedLiterals_, fixedDistances_, dynamicLiterals_, dynamicDistances_;
};

}  // namespace

std::string_view inflateDamageText(InflateDamage damage) {
    switch (damage) {
        case InflateDamage::None:
            return "no damage";
        case InflateDamage::BlockType:
            return "a block of type 3";
        case InflateDamage::StoredLength:
            return "a stored block whose length does not match its complement";
        case InflateDamage::CodeCounts:
            return "more literal/length or distance codes than deflate has";
        case InflateDamage::CodeLengthsSet:
            return "a code for the code lengths that is not whole";
        case InflateDamage::LengthRepeat:
            return "a repeat of the code length before the first";
        case InflateDamage::LengthsOverrun:
            return "code lengths beyond the codes counted";
        case InflateDamage::NoEndOfBlock:
            return "no code for the end of a block";
        case InflateDamage::LiteralLengthSet:
            return "a literal/length code that is not whole";
        case InflateDamage::DistanceSet:
            return "a distance code that is not whole";
        case InflateDamage::InvalidCode:
            return "a code that stands for no symbol";
        case InflateDamage::DistanceTooFarBack:
            return "a copy from before the first byte";
    }
    return "damage";
}

InflateOutcome inflate(const InflateInput& input, std::uint8_t* out, std::size_t capacity) {
    return Decoder(&input, nullptr, 0, out, capacity).run();
}

InflateOutcome inflate(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                       std::size_t capacity) {
    return Decoder(nullptr, in, size, out, capacity).run();
}

}  // namespace vexmoor::core
