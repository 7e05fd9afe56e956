#include "core/format/TagSearch.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace vexmoor::core {
namespace {

// An image as the searches need it: its bytes, then the zero guard bytes.
class Image {
  public:
    explicit Image(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {
        bytes_.resize(bytes.size() + kImageGuardBytes, 0);
    }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::int32_t size() const { return std::int32_t(bytes_.size()) - kImageGuardBytes; }

  private:
    std::vector<std::uint8_t> bytes_;
};

std::string withInt(std::string_view tag, std::int32_t value) {
    std::string bytes(tag);
    for (int i = 0; i < 4; ++i)
        bytes += char(std::uint32_t(value) >> (8 * i));
    return bytes;
}

const ScanPath kAllPaths[] = {ScanPath::Portable, ScanPath::Sse2, ScanPath::Avx2,
                              ScanPath::Avx512bw};

const char* pathName(ScanPath path) {
    switch (path) {
        case ScanPath::Portable:
            return "portable";
        case ScanPath::Sse2:
            return "SSE2";
        case ScanPath::Avx2:
            return "AVX2";
        case ScanPath::Avx512bw:
            return "AVX-512BW";
    }
    return "?";
}

TEST(TagSearchTest, FindsTheFirstQualifyingPosition) {
    struct Case {
        const char* name;
        std::string image;
        std::string_view tag;
        std::optional<std::int32_t> value;
        std::int32_t start;
        std::int32_t expected;
    };
    const std::string twoRecords = std::string(10, 'x') + withInt("GAME", 300) +
                                   std::string(1982, 'y') + withInt("GAME", 848) + "tail";
    const Case cases[] = {
        {"empty image", {}, "GAME", std::nullopt, 0, 0},
        {"empty image, with value", {}, "GAME", 848, 0, 0},
        {"start at the end", "xxGAME", "GAME", std::nullopt, 6, 0},
        {"start past the tag", "xxGAMExx", "GAME", std::nullopt, 3, 0},
        {"negative start", "xxGAMExx", "GAME", std::nullopt, -1, 0},
        {"tag at position 0 reads as not found", withInt("GAME", 848), "GAME", 848, 0, 0},
        {"tag followed by another value is passed over", "xGAME" + withInt("GAME", 848), "GAME",
         848, 0, 5},
        {"848 later in the image", twoRecords, "GAME", 848, 0, 2000},
        {"300 earlier in the image", twoRecords, "GAME", 300, 0, 10},
        {"no value asked", twoRecords, "GAME", std::nullopt, 0, 10},
        {"case matters", "xxgameGAMe", "GAME", std::nullopt, 0, 0},
        {"tag at the last position", "xxxxRPLS", "RPLS", std::nullopt, 0, 4},
        {"tag completed by the zero bytes after the image", "xxxxxxGA",
         std::string_view("GA\0\0", 4), std::nullopt, 0, 6},
        {"the value after a tag at the very end is zero", "xxGAME", "GAME", 0, 0, 2},
        {"so is the rest of a tag", "xxGAME", "ME", 0, 0, 4},
    };
    for (const ScanPath path : kAllPaths) {
        if (!scanPathAvailable(path)) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " along " + pathName(path));
            const Image image(c.image);
            const TagQuery query{c.tag, c.value};
            std::int32_t found = -1;
            FindTagsAlong(path, image.data(), image.size(), {&query, 1}, {&found, 1}, c.start);
            EXPECT_EQ(found, c.expected);
        }
    }
}

// Position of the first match from start by comparing byte after byte, or 0.
std::int32_t scan(const std::string& image, const TagQuery& q, std::int32_t start) {
    const std::string padded = image + std::string(kImageGuardBytes, '\0');
    for (std::int32_t p = start; p < std::int32_t(image.size()); ++p) {
        if (padded.compare(std::size_t(p), q.tag.size(), q.tag) != 0) continue;
        if (!q.value || padded.substr(p + q.tag.size(), 4) == withInt("", *q.value)) return p;
    }
    return 0;
}

// Every path gives exactly what a byte-by-byte scan gives, on images dense in near-misses,
// at every size around the block lengths and at random starts, for the searches of the
// statistics (two distinct first-byte pairs) and for sets that include a one-byte tag.
TEST(TagSearchTest, EveryPathAgreesWithAByteByByteScan) {
    const std::array<TagQuery, 4> statistics{
        {{"GAME", 848}, {"GAME", 300}, {"GAME", 798}, {"RPLS", std::nullopt}}};
    const std::array<TagQuery, 5> mixed{{{"GAME", 848},
                                         {"GAME", std::nullopt},
                                         {"RPLS", std::nullopt},
                                         {"E", std::nullopt},
                                         {"AMERPLS", std::nullopt}}};
    const std::array<TagQuery, 1> single{{{"PL", std::nullopt}}};
    const std::span<const TagQuery> sets[] = {statistics, mixed, single};
    const char alphabet[] = {'G', 'A', 'M', 'E', 'R', 'P', 'L', 'S', '\x50', '\x03', 0, 'x'};

    std::mt19937 random(42);
    for (int round = 0; round < 400; ++round) {
        const int size = round < 300 ? round : int(random() % 5000);
        std::string bytes(std::size_t(size), '\0');
        for (char& byte : bytes)
            byte = alphabet[random() % sizeof alphabet];
        const Image image(bytes);
        const std::int32_t start = size ? std::int32_t(random() % size) / 4 : 0;
        for (const auto queries : sets) {
            std::vector<std::int32_t> expected;
            for (const TagQuery& q : queries)
                expected.push_back(scan(bytes, q, start));
            for (const ScanPath path : kAllPaths) {
                if (!scanPathAvailable(path)) continue;
                std::vector<std::int32_t> found(queries.size(), -1);
                FindTagsAlong(path, image.data(), image.size(), queries, found, start);
                ASSERT_EQ(found, expected) << "round " << round << " along " << pathName(path);
            }
            std::vector<std::int32_t> fastest(queries.size(), -1);
            FindTags(image.data(), image.size(), queries, fastest, start);
            ASSERT_EQ(fastest, expected) << "round " << round;
            for (std::size_t i = 0; i < queries.size(); ++i) {
                const TagQuery& q = queries[i];
                ASSERT_EQ(q.value ? FindStrInt(image.data(), image.size(), q.tag, *q.value, start)
                                  : FindStr(image.data(), image.size(), q.tag, start),
                          expected[i])
                    << "round " << round << " query " << i;
            }
        }
    }
}

TEST(TagSearchTest, ThePortablePathIsAlwaysThere) {
    EXPECT_TRUE(scanPathAvailable(ScanPath::Portable));
#if defined(__x86_64__)
    EXPECT_TRUE(scanPathAvailable(ScanPath::Sse2));
#else
    EXPECT_FALSE(scanPathAvailable(ScanPath::Sse2));
#endif
}

}  // namespace
}  // namespace vexmoor::core
