// Expected outputs of the explode decoder: fixed streams, the shared vectors, streams written
// token by token, and round trips through StormLib's implode.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/tests/decoder/DecodeHelpers.h"
#include "core/tests/decoder/ExplodeModel.h"
#include "core/tests/decoder/SampleData.h"
#include "core/tests/decoder/StormCodec.h"
#include "core/tests/decoder/StreamBuilder.h"

namespace vexmoor::testkit {
namespace {

Bytes hex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size() + 1; i += 3) {
        out.push_back(std::uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

Bytes ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A builder that also keeps the output the tokens stand for, copied byte by byte.
struct TokenStream {
    explicit TokenStream(int dictCode) : builder(dictCode) {}
    void literal(std::uint8_t c) {
        builder.literal(c);
        expected.push_back(c);
    }
    void copy(int length, int distance) {
        builder.copy(length, distance);
        for (int i = 0; i < length; ++i)
            expected.push_back(expected[expected.size() - distance]);
    }
    Bytes end() {
        builder.end();
        return builder.bytes();
    }
    StreamBuilder builder;
    Bytes expected;
};

struct FixedCase {
    const char* name;
    Bytes stream;
    Bytes expected;
    DecodeEnd end;
    DecodeDamage damage = DecodeDamage::None;
    bool bytesAfterEnd = false;
    std::int32_t cap = kMaxDecodedSize;
};

TEST(Explode, FixedStreams) {
    using enum DecodeEnd;
    using enum DecodeDamage;
    const Bytes abccccc = hex("00 06 82 08 19 9A 81 80 7F");
    const FixedCase cases[] = {
        {"header only", hex("00 06"), {}, Truncated},
        {"end code at once", hex("00 06 01 FF"), {}, EndCode},
        {"copy at distance 1", abccccc, ascii("ABCCCCC"), EndCode},
        {"copy at distance 3", hex("00 06 82 08 19 9A 85 80 7F"), ascii("ABCABCA"), EndCode},
        {"distance beyond the output", hex("00 06 82 08 19 9A 89 80 7F"), ascii("ABCBCBC"),
         EndCode},
        {"length 2", hex("00 06 F0 76 02 FE 01"), ascii("xxx"), EndCode},
        {"literals fill the last byte", hex("00 06 82 08 19 42 A4 88 91 23 48"), ascii("ABCDEFGH"),
         Truncated},
        {"spare 0 bits", hex("00 06 82 00"), hex("41 C0"), Truncated},
        {"spare 1 bits", hex("00 06 82 FE"), ascii("AAAA"), Truncated},
        {"bytes after the end code", hex("00 06 82 02 FE 01 12 34"), ascii("A"), EndCode, None,
         true},
        {"one byte after the end code", hex("00 06 01 FF 00"), {}, EndCode, None, true},
        {"cap inside a copy", abccccc, ascii("ABCC"), OutputFull, None, false, 4},
        {"cap filled exactly, then the end code", abccccc, ascii("ABCCCCC"), EndCode, None, false,
         7},
        {"cap filled exactly, then one more byte",
         StreamBuilder(6).literals("ABC").copy(4, 1).literal('D').end().bytes(), ascii("ABCCCCC"),
         OutputFull, None, false, 7},
        {"cap 0", abccccc, {}, OutputFull, None, false, 0},
        {"empty stream", {}, {}, Truncated},
        {"one byte", hex("00"), {}, Truncated},
        {"dictionary code 7", hex("00 07 82 08 19 9A 81 80 7F"), {}, Damaged, DictionaryCodeAbove6},
        {"dictionary code 255",
         hex("00 FF 82 08 19 9A 81 80 7F"),
         {},
         Damaged,
         DictionaryCodeAbove6},
        {"dictionary code 0", StreamBuilder(0).literals("ABCDEFGH").copy(5, 8).end().bytes(),
         ascii("ABCDEFGHABCDE"), EndCode},
        {"copy before any byte",
         StreamBuilder(6).copy(3, 1).literal('A').end().bytes(),
         {},
         Damaged,
         CopyBeforeFirstByte},
        // 101 then the bit b from past the end: the high part 2 - 65535 ends the decode, which
        // is that of a stream cut short.
        {"distance leaf 101 cut", StreamBuilder(6).literals("AB").bits(1, 1).code("11101").bytes(),
         ascii("AB"), Truncated},
        // 010000 then the bit b from past the end.
        {"distance leaf 010000 cut",
         StreamBuilder(6)
             .literals("ABC")
             .bits(1, 1)
             .code("00100")
             .bits(0, 1)
             .code("010000")
             .bytes(),
         ascii("ABC"), Truncated},
        // A copy cut inside its extra length bits reads millions of bytes long: cut, not too
        // large for the cap.
        {"copy cut in its extra bits, beyond the cap",
         StreamBuilder(6).literals("A").bits(1, 1).code("0000000").bytes(), ascii("AAAAAAAAAA"),
         Truncated, None, false, 10},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeOutcome expected{std::int32_t(c.expected.size()), c.end, c.damage,
                                     c.bytesAfterEnd};
        const Decoded fast = explodeChecked(c.stream, c.cap);
        EXPECT_EQ(fast.bytes, c.expected);
        EXPECT_EQ(fast.outcome, expected);
        const ExplodeModel::Result model = ExplodeModel::run(c.stream, c.cap);
        EXPECT_EQ(model.bytes, c.expected);
        EXPECT_EQ(model.outcome(), expected);
    }
}

TEST(Explode, SharedVectors) {
    for (const char* name : {"aiai", "small", "medium", "large", "binary"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string("implode-vectors/") + name;
        const Bytes stream =
            readSharedFile(base + (name == std::string("aiai") ? ".pk" : ".imploded"));
        const Bytes expected =
            readSharedFile(base + (name == std::string("aiai") ? ".txt" : ".decomp"));
        ASSERT_FALSE(expected.empty());
        const Decoded fast = explodeChecked(stream);
        EXPECT_EQ(fast.bytes, expected);
        EXPECT_EQ(fast.outcome.end, DecodeEnd::EndCode);
        EXPECT_EQ(ExplodeModel::decode(stream), expected);
    }
}

// Every length with distances at and near its limits, and every distance, for each dictionary.
TEST(Explode, AllLengthsAndDistances) {
    for (int dictCode : {4, 5, 6}) {
        SCOPED_TRACE(dictCode);
        const int reach = 64 << dictCode;
        TokenStream s(dictCode);
        for (std::uint8_t c : randomData(std::size_t(reach), std::uint32_t(dictCode)))
            s.literal(c);
        for (int length = 2; length <= 518; ++length) {
            const int limit = length == 2 ? 256 : reach;
            for (int distance : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, limit - 1, limit}) {
                s.copy(length, distance);
            }
        }
        for (int distance = 1; distance <= reach; ++distance) {
            if (distance <= 256) s.copy(2, distance);
            s.copy(3 + distance % 516, distance);
        }
        const Bytes stream = s.end();
        EXPECT_EQ(decodeChecked(stream), s.expected);
        EXPECT_EQ(ExplodeModel::decode(stream), s.expected);
        EXPECT_EQ(stormExplode(stream), s.expected);
    }
}

// Random tokens shifted by 0 to 15 leading literals, so that literals, length codes, extra
// bits, distance codes and low bits straddle the 4,096-byte input blocks at many bit phases.
TEST(Explode, TokensAcrossInputBlocks) {
    for (int shift = 0; shift < 16; ++shift) {
        SCOPED_TRACE(shift);
        std::mt19937 rng(std::uint32_t(100 + shift));
        TokenStream s(6);
        for (int i = 0; i < shift + 300; ++i)
            s.literal(std::uint8_t(rng()));
        while (s.builder.bitCount() < 3 * 4096 * 8 + 200) {
            const int produced = int(s.expected.size());
            switch (rng() % 4) {
                case 0:
                    s.literal(std::uint8_t(rng()));
                    break;
                case 1:
                    s.copy(2, 1 + int(rng() % 256));
                    break;
                default:
                    s.copy(3 + int(rng() % 516),
                           1 + int(rng() % std::uint32_t(std::min(produced, 4096))));
            }
        }
        const Bytes stream = s.end();
        EXPECT_EQ(decodeChecked(stream), s.expected);
        EXPECT_EQ(ExplodeModel::decode(stream), s.expected);
    }
}

TEST(Explode, LongestCopyFromOldestByte) {
    TokenStream s(6);
    for (std::uint8_t c : randomData(4096, 7))
        s.literal(c);
    s.copy(518, 4096);
    const Bytes stream = s.end();
    const Bytes out = decodeChecked(stream);
    ASSERT_EQ(out.size(), 4096u + 518u);
    EXPECT_TRUE(std::equal(out.begin() + 4096, out.end(), out.begin()));
    EXPECT_EQ(out, s.expected);
    EXPECT_EQ(ExplodeModel::decode(stream), s.expected);
}

TEST(Explode, StormLibRoundTrips) {
    const Bytes inputs[] = {
        {},
        ascii("A"),
        ascii("AIAIAIAIAIAIA"),
        Bytes(100000, 0),
        randomData(70000, 3),
        textData(300000, 4),
        saveLikeData(500000, 5),
    };
    for (unsigned dictSize : {1024u, 2048u, 4096u}) {
        for (const Bytes& data : inputs) {
            SCOPED_TRACE(testing::Message() << dictSize << " " << data.size());
            const Bytes stream = stormImplode(data, dictSize);
            const Decoded fast = explodeChecked(stream);
            EXPECT_EQ(fast.bytes, data);
            EXPECT_EQ(fast.outcome, (DecodeOutcome{std::int32_t(data.size()), DecodeEnd::EndCode}));
            // StormLib's explode takes no stream of 4 bytes or fewer.
            if (stream.size() > 4) {
                EXPECT_EQ(stormExplode(stream), data);
            }
        }
    }
}

TEST(Explode, RealSaveMatchesStormLibAndModel) {
    const Bytes stream = readSharedFile("civ3-saves/cotm162.SAV");
    ASSERT_GE(stream.size(), 2u);
    ASSERT_EQ(stream[1], 6);
    const Decoded fast = explodeChecked(stream);
    EXPECT_EQ(fast.outcome, (DecodeOutcome{2'664'877, DecodeEnd::EndCode}));
    EXPECT_EQ(fast.bytes, stormExplode(stream));
    EXPECT_EQ(fast.bytes, ExplodeModel::decode(stream));
}

// A stream that expands past the 12,000,000-byte cap keeps exactly its first 12,000,000 bytes;
// one that expands to exactly that many is whole.
TEST(Explode, OutputCapOnStormLibStream) {
    const Bytes data = randomData(12'050'000, 9);
    const Decoded out = explodeChecked(stormImplode(data));
    ASSERT_EQ(out.outcome, (DecodeOutcome{kMaxDecodedSize, DecodeEnd::OutputFull}));
    EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), data.begin()));

    const Bytes exact(data.begin(), data.begin() + kMaxDecodedSize);
    const Decoded whole = explodeChecked(stormImplode(exact));
    EXPECT_EQ(whole.outcome, (DecodeOutcome{kMaxDecodedSize, DecodeEnd::EndCode}));
    EXPECT_TRUE(whole.bytes == exact);
}

}  // namespace
}  // namespace vexmoor::testkit
