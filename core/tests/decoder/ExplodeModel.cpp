#include "core/tests/decoder/ExplodeModel.h"

namespace vexmoor::testkit {

ExplodeModel::Result ExplodeModel::run(const std::uint8_t* in, std::int32_t inSize,
                                       std::int32_t outCap, bool endAtCap) {
    ExplodeModel model(in, inSize, outCap, endAtCap);
    model.decompress();
    model.dataBuf_.resize(std::size_t(model.outLen_));
    Result result{std::move(model.dataBuf_), model.end_, model.damage_, model.bytesAfterEnd_};
    if (model.capReached_) result = {std::move(result.bytes), core::DecodeEnd::OutputFull};
    return result;
}

ExplodeModel::ExplodeModel(const std::uint8_t* in, std::int32_t inSize, std::int32_t outCap,
                           bool endAtCap)
    : inBuf_(in),
      dataSize_(inSize < 0 ? 0 : inSize),
      outCap_(outCap < 0 ? 0 : outCap),
      endAtCap_(endAtCap) {
    dataBuf_.reserve(std::size_t(outCap_ < (1 << 16) ? outCap_ : (1 << 16)));
}

// A byte beyond the cap: the stream is too large, unless the token that made it read past the
// end of the input (a stream cut short, which ends Truncated at the next token). Whether the
// decode ends here.
bool ExplodeModel::dropped() {
    if (!readPastEnd_) capReached_ = true;
    return endAtCap_;
}

void ExplodeModel::endAs(core::DecodeEnd end, core::DecodeDamage damage) {
    end_ = end;
    damage_ = damage;
}

void ExplodeModel::decompress() {
    using core::DecodeDamage;
    using core::DecodeEnd;
    bitsLeft_ = 0;
    queue_init();
    getbits(8);  // literal mode, not used
    dictBits_ = getbits(8);
    if (dictBits_ == 65535) return endAs(DecodeEnd::Truncated);  // no byte 1
    // The window has no room for it: end here.
    if (dictBits_ > 6) return endAs(DecodeEnd::Damaged, DecodeDamage::DictionaryCodeAbove6);
    capacity_ = 64 << dictBits_;
    for (;;) {
        if (inPos_ == dataSize_ && bitsLeft_ == 0) return endAs(DecodeEnd::Truncated);
        const std::int32_t flag = getbits(1);
        if (flag == 0) {
            const auto c = std::uint8_t(getbits(8) & 0xFF);
            if (writeChar(c) == 0 && dropped()) return;
            queue_push(c);
            continue;
        }
        const std::int32_t length = getcopylength();
        if (length == 519) {
            // An end code read from past the end of the input ends a stream cut short.
            if (readPastEnd_) return endAs(DecodeEnd::Truncated);
            // Whole bytes left: not yet staged, or staged and not read.
            bytesAfterEnd_ = inPos_ < dataSize_ || bitsLeft_ >= 8;
            return endAs(DecodeEnd::EndCode);
        }
        const std::int32_t high = getcopyoffsethighorder();
        // Nothing to copy from: end here.
        if (count_ == 0) return endAs(DecodeEnd::Damaged, DecodeDamage::CopyBeforeFirstByte);
        // The distance code ran out of input: end here, as the stream was cut.
        if (high < 0) return endAs(DecodeEnd::Truncated);
        const std::int32_t s = length == 2 ? 2 : dictBits_;
        std::int32_t d = (high << s) | getbits(s);
        d = d % count_;
        std::int32_t src = tail_ >= d ? tail_ - d : capacity_ - (d - tail_);
        for (std::int32_t i = 0; i < length; ++i) {
            const std::uint8_t b = window_[std::size_t(src)];
            if (writeChar(b) == 0 && dropped()) return;
            queue_push(b);
            if (++src == capacity_) src = 0;
        }
    }
}

std::int32_t ExplodeModel::readBuf() {
    std::int32_t i = 0;
    for (; i < 4096; ++i) {
        if (inPos_ == dataSize_) break;
        chunk_[std::size_t(i)] = inBuf_[inPos_];
        ++inPos_;
    }
    return i;
}

void ExplodeModel::copybits(std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < 8; ++j) {
            bits_[std::size_t(8 * i + j)] = chunk_[std::size_t(i)] & 1;
            chunk_[std::size_t(i)] = std::uint8_t(chunk_[std::size_t(i)] >> 1);
        }
    }
}

std::int32_t ExplodeModel::getbits(std::int32_t n) {
    if (bitsLeft_ == 0) {
        const std::int32_t k = readBuf();
        if (k > 0) copybits(k);
        bitsLeft_ = 8 * k;
        bitIndex_ = 0;
    }
    if (bitsLeft_ <= 0) {
        readPastEnd_ = true;
        return 65535;
    }
    if (bitsLeft_ < n) {
        const std::int32_t a = bitsLeft_;
        const std::int32_t lo = getbits(a);
        const std::int32_t hi = getbits(n - a);
        return lo | (hi << a);
    }
    std::int32_t result = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        if (bits_[std::size_t(bitIndex_ + i)] == 1) result = set_bit(result, i);
    }
    bitsLeft_ -= n;
    bitIndex_ += n;
    return result;
}

std::int32_t ExplodeModel::getreversebits(std::int32_t n) {
    const std::int32_t v = getbits(n);
    std::int32_t result = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        if (get_bit(std::uint32_t(v), n - 1 - i) == 1) result = set_bit(result, i);
    }
    return result;
}

std::int32_t ExplodeModel::get_bit(std::uint32_t v, std::int32_t i) {
    return (v >> (i & 31)) & 1;
}

std::int32_t ExplodeModel::set_bit(std::int32_t v, std::int32_t i) {
    return std::int32_t(std::uint32_t(v) | (1u << (i & 31)));
}

std::int32_t ExplodeModel::getcopylength() {
    auto bit = [this] { return getbits(1) != 0; };
    std::int32_t base = 0;
    std::int32_t extra = 0;
    if (bit()) {
        if (bit()) {
            base = 3;  // 11
        } else {
            base = bit() ? 2 : 4;  // 101, 100
        }
    } else if (bit()) {
        if (bit()) {
            base = 5;  // 011
        } else {
            base = bit() ? 6 : 7;  // 0101, 0100
        }
    } else if (bit()) {
        if (bit()) {
            base = 8;  // 0011
        } else if (bit()) {
            base = 9;  // 00101
        } else {
            base = 10;  // 00100
            extra = 1;
        }
    } else if (bit()) {
        if (bit()) {
            base = 12;  // 00011
            extra = 2;
        } else {
            base = 16;  // 00010
            extra = 3;
        }
    } else if (bit()) {
        if (bit()) {
            base = 24;  // 000011
            extra = 4;
        } else {
            base = 40;  // 000010
            extra = 5;
        }
    } else if (bit()) {
        base = 72;  // 000001
        extra = 6;
    } else if (bit()) {
        base = 136;  // 0000001
        extra = 7;
    } else {
        base = 264;  // 0000000
        extra = 8;
    }
    return extra > 0 ? base + getbits(extra) : base;
}

std::int32_t ExplodeModel::getcopyoffsethighorder() {
    auto bit = [this] { return getbits(1) != 0; };
    if (bit()) {
        if (bit()) return 0;               // 11
        if (bit()) return 2 - getbits(1);  // 101 b
        return 6 - getreversebits(2);      // 100 rr
    }
    if (bit()) {  // 01 rrrr
        const std::int32_t r = getreversebits(4);
        if (r != 0) return 22 - r;
        return 23 - getbits(1);  // 010000 b
    }
    if (bit()) return 39 - getreversebits(4);  // 001 rrrr
    if (bit()) return 47 - getreversebits(3);  // 0001 rrr
    return 63 - getreversebits(4);             // 0000 rrrr
}

std::int32_t ExplodeModel::writeChar(std::uint8_t c) {
    if (outLen_ >= outCap_) return 0;
    dataBuf_.push_back(c);
    ++outLen_;
    return 1;
}

void ExplodeModel::queue_init() {
    head_ = 0;
    tail_ = -1;
    count_ = 0;
}

void ExplodeModel::queue_push(std::uint8_t c) {
    if (count_ == capacity_) queue_pop();
    if (++tail_ == capacity_) tail_ = 0;
    window_[std::size_t(tail_)] = c;
    ++count_;
}

void ExplodeModel::queue_pop() {
    ++head_;
    --count_;
    if (head_ == capacity_) head_ = 0;
}

}  // namespace vexmoor::testkit
