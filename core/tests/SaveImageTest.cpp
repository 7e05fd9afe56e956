// The save image's buffers: what a read expands, how much fits, and that a read which
// fails or is not committed changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/format/SaveImage.h"
#include "core/format/TagSearch.h"
#include "core/util/CoreError.h"

namespace vexmoor::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ABCCCCC: three literals, a copy of length 4 at distance 1, the end code.
const Bytes kCompressed{0x00, 0x06, 0x82, 0x08, 0x19, 0x9a, 0x81, 0x80, 0x7f};

Bytes imageOf(const SaveImage& image) {
    return Bytes(image.data(), image.data() + image.size());
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

void load(SaveImage& image, const Bytes& bytes, std::int64_t modified = 0) {
    image.readBytes("save.sav", bytes.data(), std::int64_t(bytes.size()), modified);
    image.commitLoad();
}

TEST(SaveImageTest, OnlyTheHeader0006IsExpanded) {
    const std::pair<Bytes, Bytes> cases[] = {
        {kCompressed, text("ABCCCCC")},
        {{0x00, 0x04, 0x01, 0x02}, {0x00, 0x04, 0x01, 0x02}},
        {{0x00, 0x05, 0x82, 0x08}, {0x00, 0x05, 0x82, 0x08}},
        {{0x01, 0x06, 0x82, 0x08}, {0x01, 0x06, 0x82, 0x08}},
        {{0x06, 0x00, 0x82, 0x08}, {0x06, 0x00, 0x82, 0x08}},
        {{}, {}},
        {{0x00}, {0x00}},
    };
    SaveImage image;
    for (const auto& [file, expanded] : cases) {
        load(image, file);
        EXPECT_EQ(imageOf(image), expanded);
    }
}

TEST(SaveImageTest, SavesUpToTheCapacitiesLoadWhole) {
    SaveImage image;
    Bytes plain(kImageCapacity, 'x');
    plain.back() = 'z';
    load(image, plain);
    EXPECT_EQ(image.size(), kImageCapacity);
    EXPECT_EQ(image.data()[kImageCapacity - 1], 'z');
    for (std::int32_t i = 0; i < kImageGuardBytes; ++i)
        ASSERT_EQ(image.data()[kImageCapacity + i], 0) << i;  // the guard after the buffer

    // After the header, zero bits are literal zero bytes, one per nine bits; the 7 bits
    // left at the end start one more literal, completed by the end-of-input value.
    Bytes compressed(kInputCapacity, 0);
    compressed[1] = 0x06;
    load(image, compressed);
    EXPECT_EQ(image.size(), (kInputCapacity - 2) * 8 / 9 + 1);
    EXPECT_EQ(image.data()[image.size() - 1], 0xC0);
}

TEST(SaveImageTest, ASaveTooLargeIsRefusedWithoutReading) {
    SaveImage image;
    load(image, text("kept"), 10);
    const struct {
        std::int64_t length;
        bool compressed;
        const char* message;
    } cases[] = {
        {kImageCapacity + 1, false,
         "Cannot load \"big.sav\": it is too large for a plain save (12000002 bytes, at most "
         "12000001)"},
        {kInputCapacity + 1, true,
         "Cannot load \"big.sav\": it is too large for a compressed save (1200002 bytes, at "
         "most 1200001)"},
    };
    for (const auto& c : cases) {
        bool read = false;
        try {
            image.readFrom(
                "big.sav", c.length, c.compressed, [&](std::uint8_t*) { read = true; }, 20);
            ADD_FAILURE() << c.message;
        } catch (const CoreError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_FALSE(read);
        image.commitLoad();
        EXPECT_EQ(imageOf(image), text("kept"));
        EXPECT_EQ(image.fileTime(), 10);
    }
}

// A reader that fails leaves nothing to commit, and neither does a read discarded or
// begun and not ended; a read that succeeded waits for its commit.
TEST(SaveImageTest, OnlyAWholeReadIsCommitted) {
    SaveImage image;
    load(image, text("first"), 100);
    EXPECT_THROW(image.readFrom(
                     "failing.sav", 6, false,
                     [](std::uint8_t* destination) {
                         destination[0] = 'X';
                         throw std::runtime_error("read error");
                     },
                     200),
                 std::runtime_error);
    image.commitLoad();
    EXPECT_EQ(imageOf(image), text("first"));

    const Bytes second = text("second");
    image.readBytes("second.sav", second.data(), 6, 300);
    image.discardRead();
    image.commitLoad();
    EXPECT_EQ(imageOf(image), text("first"));

    image.beginRead("third.sav", 5, false)[0] = 'T';
    image.commitLoad();
    EXPECT_EQ(imageOf(image), text("first"));
    EXPECT_EQ(image.fileTime(), 100);

    std::uint8_t* place = image.beginRead("fourth.sav", 2, false);
    place[0] = 'G';
    place[1] = 'A';
    image.endRead(401);
    EXPECT_EQ(imageOf(image), text("first"));  // not before the commit
    image.commitLoad();
    EXPECT_EQ(imageOf(image), text("GA"));
    EXPECT_EQ(image.fileTime(), 400);
}

TEST(SaveImageTest, BytesBeyondAShorterImageReadZero) {
    SaveImage image;
    load(image, Bytes(1000, 'L'));
    load(image, Bytes(2000, 'M'));
    load(image, kCompressed);
    load(image, text("GA"));
    EXPECT_EQ(image.size(), 2);
    for (int i = 2; i < 2000 + kImageGuardBytes; ++i)
        ASSERT_EQ(image.data()[i], 0) << i;
}

TEST(SaveImageTest, EvenSecondsCountTowardThePast) {
    const std::int64_t cases[][2] = {{35, 34}, {34, 34}, {1, 0}, {0, 0}, {-1, -2}, {-2, -2}};
    for (const auto& [seconds, even] : cases)
        EXPECT_EQ(evenSecond(seconds), even) << seconds;
    SaveImage image;
    EXPECT_FALSE(image.hasLoaded());
    load(image, text("x"), -1);
    EXPECT_TRUE(image.hasLoaded());
    EXPECT_EQ(image.fileTime(), -2);
}

}  // namespace
}  // namespace vexmoor::core
