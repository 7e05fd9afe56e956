// The fast decoder against the plain model of the rules on damaged and capped input: streams
// cut inside their last tokens, random bytes after a header, and small output caps. Both must
// give the same bytes and tell the same about how the stream ended.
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

void expectSameAsModel(const Bytes& stream, std::int32_t outCap) {
    const ExplodeModel::Result model = ExplodeModel::run(stream, outCap);
    const Decoded fast = explodeChecked(stream, outCap);
    ASSERT_EQ(fast.outcome, model.outcome())
        << "stream of " << stream.size() << " bytes, cap " << outCap;
    ASSERT_TRUE(fast.bytes == model.bytes)
        << "stream of " << stream.size() << " bytes, cap " << outCap;
}

// Streams whose last tokens use every kind of code.
std::vector<Bytes> sampleStreams() {
    std::vector<Bytes> streams;
    for (const char* name : {"implode-vectors/small.imploded", "implode-vectors/aiai.pk",
                             "implode-vectors/binary.imploded"}) {
        streams.push_back(readSharedFile(name));
    }
    streams.push_back(stormImplode(textData(20000, 21)));
    streams.push_back(stormImplode(saveLikeData(20000, 22), 1024));
    StreamBuilder b(5);
    b.literals("save");
    for (int length : {2, 3, 9, 10, 14, 20, 30, 60, 100, 200, 300, 518})
        b.copy(length, 3);
    b.copy(2, 256).copy(3, 2048).copy(264, 1000).end();
    streams.push_back(b.bytes());
    return streams;
}

// Cut at every byte of the last 10 (a token takes at most 30 bits), and in the last byte kept at
// every bit: the bits above the cut are set to 0 or to 1 (spare bits in both forms). A cut inside
// extra length bits can give a copy of millions of bytes; a cap of 1 MiB keeps the runs short.
TEST(ExplodeVsModel, StreamsCutInTheirLastTokens) {
    for (const Bytes& full : sampleStreams()) {
        const std::size_t first = full.size() > 10 ? full.size() - 10 : 0;
        for (std::size_t size = first; size <= full.size(); ++size) {
            Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(size));
            expectSameAsModel(cut, 1 << 20);
            if (cut.size() < 3) continue;
            for (int bit = 0; bit < 8; ++bit) {
                const std::uint8_t keep = std::uint8_t((1u << bit) - 1u);
                cut.back() = std::uint8_t(full[size - 1] & keep);
                expectSameAsModel(cut, 1 << 20);
                cut.back() = std::uint8_t(full[size - 1] | ~keep);
                expectSameAsModel(cut, 1 << 20);
            }
        }
    }
}

// A stream cut anywhere reads as cut, never as damaged, too large or whole, whatever its
// last bits make of the token they begin: at a spread of cuts through each stream and at
// every byte of its last 40.
TEST(ExplodeVsModel, EveryCutIsTruncated) {
    for (const Bytes& full : sampleStreams()) {
        const std::size_t step = full.size() / 400 + 1;
        for (std::size_t size = 1; size < full.size(); size += size + 40 < full.size() ? step : 1) {
            const Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(size));
            const Decoded out = explodeChecked(cut, 1 << 20);
            ASSERT_EQ(out.outcome.end, DecodeEnd::Truncated) << "cut to " << size << " bytes";
            expectSameAsModel(cut, 1 << 20);
        }
    }
}

TEST(ExplodeVsModel, RandomBytesAfterAHeader) {
    std::mt19937 rng(2024);
    for (int i = 0; i < 3000; ++i) {
        Bytes stream = randomData(rng() % 700, rng());
        if (stream.size() >= 2) stream[1] = std::uint8_t(rng() % 9);  // codes 0 to 8
        expectSameAsModel(stream, i % 3 == 0 ? std::int32_t(rng() % 2000) : 1 << 16);
        if (HasFatalFailure()) return;
    }
}

TEST(ExplodeVsModel, SmallOutputCaps) {
    const Bytes text = textData(60000, 31);
    const Bytes stream = stormImplode(text);
    for (std::int32_t cap :
         {0, 1, 2, 3, 100, 517, 518, 519, 1000, 4095, 4096, 4097, 33333, 59999, 60000, 60001}) {
        SCOPED_TRACE(cap);
        const Decoded out = explodeChecked(stream, cap);
        ASSERT_EQ(out.bytes.size(), std::size_t(std::min<std::int32_t>(cap, 60000)));
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), text.begin()));
        // A cap below the text's length is too small; one the text fills exactly is not, as
        // the end code comes next.
        EXPECT_EQ(out.outcome.end, cap < 60000 ? DecodeEnd::OutputFull : DecodeEnd::EndCode);
        expectSameAsModel(stream, cap);
    }
}

// The fast loop ends with the output exactly full while input is left.
TEST(ExplodeVsModel, CapFilledExactlyByACopy) {
    StreamBuilder b(6);
    b.literal('A').copy(518, 1).literals("BCDEFGHIJKLMNOP").end();
    const Bytes stream = b.bytes();
    Bytes full(519, 'A');
    for (char c = 'B'; c <= 'P'; ++c)
        full.push_back(std::uint8_t(c));
    for (std::int32_t cap : {518, 519, 520}) {
        SCOPED_TRACE(cap);
        EXPECT_EQ(decodeChecked(stream, cap), Bytes(full.begin(), full.begin() + cap));
        expectSameAsModel(stream, cap);
    }
}

}  // namespace
}  // namespace vexmoor::testkit
