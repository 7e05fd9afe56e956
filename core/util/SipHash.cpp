#include "core/util/SipHash.h"

#include <bit>
#include <cstddef>

#include "core/util/LittleEndian.h"

namespace vexmoor::core {

namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13) ^ v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16) ^ v2;
        v0 += v3;
        v3 = std::rotl(v3, 21) ^ v0;
        v2 += v1;
        v1 = std::rotl(v1, 17) ^ v2;
        v2 = std::rotl(v2, 32);
    }

    // Two rounds per 8-byte word: the "2" of SipHash-2-4.
    void compress(std::uint64_t word) {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

}  // namespace

std::uint64_t sipHash24(const SipKey& key, std::span<const std::uint8_t> message) {
    SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
               key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
    const std::size_t whole = message.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8)
        s.compress(loadLittle64(message.data() + at));
    // The last word: the bytes left over, and the message's length in its top byte.
    std::uint64_t last = std::uint64_t(message.size() & 0xff) << 56;
    for (std::size_t i = whole; i < message.size(); ++i)
        last |= std::uint64_t(message[i]) << (8 * (i - whole));
    s.compress(last);
    // Four finishing rounds: the "4".
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace vexmoor::core
