// The deflate decoder against zlib, its reference: the same bytes for what zlib makes at
// every level and strategy, the same verdict (whole or not) for streams with faults, the
// capacity never passed, and CRC-32 as zlib computes it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/format/Inflate.h"
#include "core/tests/decoder/RealSaves.h"
#include "core/util/Crc32.h"
#include "tests/support/ZipBuilder.h"

namespace vexmoor::core {
namespace {

using testing::rawDeflate;

const std::uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// zlib's raw inflate of a whole stream: the bytes, or none where it does not end whole.
std::optional<std::string> zlibInflate(const std::string& stream, std::size_t capacity) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    std::string out(capacity, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int status = ::inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(z.total_out);
    return out;
}

struct Decoded {
    InflateOutcome outcome;
    std::string out;
};

Decoded decode(const std::string& stream, std::size_t capacity) {
    Decoded decoded{{}, std::string(capacity, '\0')};
    decoded.outcome = inflate(bytesOf(stream), stream.size(),
                              reinterpret_cast<std::uint8_t*>(decoded.out.data()), capacity);
    decoded.out.resize(decoded.outcome.size);
    return decoded;
}

// The same, with the input handed over in pieces of 1 to 7 bytes, so that every refill of
// the bit buffer meets the end of a piece.
Decoded decodeInPieces(const std::string& stream, std::size_t capacity) {
    std::size_t at = 0, piece = 0;
    const InflateInput input = [&](std::uint8_t* to, std::size_t most) {
        const std::size_t n = std::min({most, stream.size() - at, piece++ % 7 + 1});
        std::copy_n(stream.data() + at, n, to);
        at += n;
        return n;
    };
    Decoded decoded{{}, std::string(capacity, '\0')};
    decoded.outcome = inflate(input, reinterpret_cast<std::uint8_t*>(decoded.out.data()), capacity);
    decoded.out.resize(decoded.outcome.size);
    return decoded;
}

std::vector<std::string> samples() {
    std::vector<std::string> samples{"", "a", std::string(100000, 'x')};
    std::mt19937 random(7);
    std::string noise(70000, '\0');
    for (char& c : noise)
        c = char(random());
    samples.push_back(noise);
    std::string text;
    while (text.size() < 200000)
        text += "Gandhi of the Indians, " + std::to_string(text.size() % 977) + " AD; ";
    samples.push_back(text);
    for (const testkit::RealSave& save :
         testkit::readRealSaves(VEXMOOR_TEST_DATA_DIR "/civ3-saves"))
        samples.emplace_back(save.stored.begin(), save.stored.end());
    return samples;
}

TEST(InflateTest, GivesWhatZlibMadeAtEveryLevelAndStrategy) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const std::string& data : samples()) {
        for (const int level : {0, 1, 6, 9}) {
            for (const int strategy : strategies) {
                if (level == 0 && strategy != Z_DEFAULT_STRATEGY) continue;
                const std::string stream = rawDeflate(data, level, strategy);
                SCOPED_TRACE(std::to_string(data.size()) + " bytes, level " +
                             std::to_string(level) + ", strategy " + std::to_string(strategy));
                for (const Decoded& decoded :
                     {decode(stream, data.size()), decodeInPieces(stream, data.size())}) {
                    EXPECT_EQ(decoded.outcome.end, InflateEnd::StreamEnd);
                    EXPECT_EQ(decoded.outcome.inputUsed, stream.size());
                    EXPECT_TRUE(decoded.out == data);
                }
            }
        }
    }
}

// The capacity is the most it writes: a stream that gives one byte more stops there, and a
// stream cut anywhere is truncated, never taken for whole.
TEST(InflateTest, StopsAtTheCapacityAndAtTheEndOfItsInput) {
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += char('a' + i % 7) + std::to_string(i * i % 101);
    for (const int level : {0, 9}) {
        const std::string stream = rawDeflate(data, level);
        const Decoded short1 = decode(stream, data.size() - 1);
        EXPECT_EQ(short1.outcome.end, InflateEnd::OutputFull);
        EXPECT_EQ(short1.out, data.substr(0, data.size() - 1));
        EXPECT_EQ(decode(stream, 0).outcome.end, InflateEnd::OutputFull);
        const Decoded exact = decode(stream, data.size());
        EXPECT_EQ(exact.outcome.end, InflateEnd::StreamEnd);
        for (std::size_t cut = 0; cut < stream.size(); ++cut) {
            const Decoded decoded = decode(stream.substr(0, cut), data.size());
            ASSERT_EQ(decoded.outcome.end, InflateEnd::Truncated) << "cut at " << cut;
            EXPECT_EQ(decoded.out, data.substr(0, decoded.out.size()));
        }
    }
    // Bytes after the last block are not its: the input it used says where it ended.
    const std::string stream = rawDeflate(data) + "after";
    EXPECT_EQ(decode(stream, data.size()).outcome.inputUsed, stream.size() - 5);
}

// Streams that are not deflate: each fault named, and refused by zlib as well.
TEST(InflateTest, NamesEachFaultThatZlibRefusesToo) {
    const struct {
        const char* what;
        std::string stream;
        InflateDamage damage;
    } cases[] = {
        {"block type 3", std::string("\x07", 1), InflateDamage::BlockType},
        {"stored length", std::string("\x01\x05\x00\xfb\xff", 5), InflateDamage::StoredLength},
        // HLIT 30 (287 codes), HDIST 0, HCLEN 0.
        {"too many codes", std::string("\xf5\x00\x00\x00", 4), InflateDamage::CodeCounts},
        // HCLEN 0 (4 lengths), one code of one bit for the code lengths: incomplete.
        {"code lengths' code", std::string("\x05\x00\x02\x00", 4), InflateDamage::CodeLengthsSet},
        // Fixed code, the literal/length code 286 (11000110).
        {"code 286", std::string("\x1b\x03", 2), InflateDamage::InvalidCode},
        // Fixed code, literal 'a' then a copy from distance 2, one byte back too far.
        {"too far back", std::string("\x4b\x04\x42\x00", 4), InflateDamage::DistanceTooFarBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = decode(c.stream, 1000);
        EXPECT_EQ(decoded.outcome.end, InflateEnd::Damaged);
        EXPECT_EQ(decoded.outcome.damage, c.damage) << inflateDamageText(decoded.outcome.damage);
        EXPECT_FALSE(zlibInflate(c.stream, 1000));
    }
}

// Every other fault: zlib's streams with bytes changed at random. Whatever zlib takes whole
// gives the same bytes here, and whatever it refuses is refused here.
TEST(InflateTest, AgreesWithZlibOnStreamsWithChangedBytes) {
    std::string data;
    for (int i = 0; i < 4000; ++i)
        data += "turn " + std::to_string(i % 540) + (i % 3 ? " reload " : " save ");
    std::mt19937 random(31);
    int whole = 0;
    for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY}) {
        const std::string stream = rawDeflate(data, 9, strategy);
        for (int round = 0; round < 1500; ++round) {
            std::string changed = stream;
            const int changes = 1 + int(random() % 3);
            for (int k = 0; k < changes; ++k)
                changed[random() % changed.size()] ^= char(1 + random() % 255);
            const std::size_t capacity = 2 * data.size();
            const std::optional<std::string> reference = zlibInflate(changed, capacity);
            const Decoded decoded = decode(changed, capacity);
            ASSERT_EQ(decoded.outcome.end == InflateEnd::StreamEnd, reference.has_value())
                << "round " << round << ": " << inflateDamageText(decoded.outcome.damage);
            if (reference) {
                ++whole;
                ASSERT_TRUE(decoded.out == *reference) << "round " << round;
            }
        }
    }
    EXPECT_GT(whole, 0);  // some changes leave a stream zlib takes
}

TEST(Crc32Test, IsZlibsAtAnyLengthAndAlignment) {
    std::mt19937 random(3);
    std::string data(4096, '\0');
    for (char& c : data)
        c = char(random());
    for (const std::size_t start : {0u, 1u, 3u, 7u})
        for (const std::size_t length : {0u, 1u, 7u, 8u, 9u, 63u, 4000u}) {
            const std::string part = data.substr(start, length);
            EXPECT_EQ(crc32(bytesOf(part), part.size()), testing::zlibCrc(part));
        }
    // Going on from the CRC of the bytes before.
    EXPECT_EQ(crc32(bytesOf(data) + 100, 3996, crc32(bytesOf(data), 100)), testing::zlibCrc(data));
}

}  // namespace
}  // namespace vexmoor::core
