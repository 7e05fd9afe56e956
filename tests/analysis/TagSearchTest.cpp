#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "AnalysisFixture.h"
#include "SaveBuilder.h"
#include "TagSearch.h"

namespace vexmoor {
namespace {

using testing::Analysed;
using testing::SaveBuilder;

QByteArray withInt(const char* tag, std::int32_t value) {
    QByteArray bytes(tag);
    bytes.append(4, '\0');
    SaveBuilder::put(bytes, bytes.size() - 4, value);
    return bytes;
}

TEST(TagSearchTest, FindsTheFirstQualifyingPosition) {
    struct Case {
        const char* name;
        QByteArray image;
        const char* tag;
        std::optional<std::int32_t> value;
        std::int32_t start;
        std::int32_t expected;
    };
    const QByteArray twoRecords = QByteArray(10, 'x') + withInt("GAME", 300) +
                                  QByteArray(1982, 'y') + withInt("GAME", 848) + "tail";
    const Case cases[] = {
        {"empty image", {}, "GAME", std::nullopt, 0, 0},
        {"empty image, with value", {}, "GAME", 848, 0, 0},
        {"start at the end", "xxGAME", "GAME", std::nullopt, 6, 0},
        {"start past the tag", "xxGAMExx", "GAME", std::nullopt, 3, 0},
        {"tag at position 0 reads as not found", withInt("GAME", 848), "GAME", 848, 0, 0},
        {"tag followed by another value is passed over",
         "x" + QByteArray("GAME") + withInt("GAME", 848), "GAME", 848, 0, 5},
        {"848 later in the image", twoRecords, "GAME", 848, 0, 2000},
        {"300 earlier in the image", twoRecords, "GAME", 300, 0, 10},
        {"no value asked", twoRecords, "GAME", std::nullopt, 0, 10},
        {"case matters", "xxgameGAMe", "GAME", std::nullopt, 0, 0},
        {"tag at the last position", "xxxxRPLS", "RPLS", std::nullopt, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed a;
        a.load(c.image);
        const std::int32_t found = c.value ? FindStrInt(a.image, c.tag, *c.value, c.start)
                                           : FindStr(a.image, c.tag, c.start);
        EXPECT_EQ(found, c.expected);
    }
}

TEST(TagSearchTest, BytesAfterTheImageReadAsZero) {
    Analysed a;
    a.load(QByteArray(100, 'x') + "GAME" + QByteArray(100, 'x'));
    a.load("xxxxxxGA");  // an earlier, longer image must not complete the tag
    EXPECT_EQ(FindStr(a.image, "GAME", 0), 0);

    a.load("xxGAME");  // the value after a tag at the very end is zero
    EXPECT_EQ(FindStrInt(a.image, "GAME", 0, 0), 2);
    EXPECT_EQ(FindStrInt(a.image, "ME", 0, 0), 4);
}

// The one-pass search gives exactly what a byte-by-byte scan gives, on images dense in
// near-misses, at every size around the vector block length and at random starts.
TEST(TagSearchTest, AgreesWithAByteByByteScan) {
    const auto scan = [](const QByteArray& image, const TagQuery& q, std::int32_t start) {
        QByteArray padded = image + QByteArray(16, '\0');
        for (std::int32_t p = start; p < image.size(); ++p) {
            if (padded.mid(p, q.tag.size()) != QByteArray(q.tag.data(), q.tag.size())) continue;
            std::int32_t value = 0;
            std::memcpy(&value, padded.constData() + p + q.tag.size(), 4);
            if (!q.value || value == *q.value) return p;
        }
        return 0;
    };
    const std::array<TagQuery, 5> queries{{{"GAME", 848},
                                           {"GAME", 300},
                                           {"GAME", std::nullopt},
                                           {"RPLS", std::nullopt},
                                           {"E", std::nullopt}}};
    QRandomGenerator random(42);
    Analysed a;
    for (int round = 0; round < 300; ++round) {
        const int size = round < 100 ? round : int(random.bounded(5000));
        QByteArray image(size, '\0');
        const char alphabet[] = {'G', 'A', 'M', 'E', 'R', 'P', 'L', 'S', '\x50', '\x03', 0, 'x'};
        for (char& byte : image)
            byte = alphabet[random.bounded(int(sizeof alphabet))];
        a.load(image);
        const std::int32_t start = size ? std::int32_t(random.bounded(size)) / 4 : 0;
        std::array<std::int32_t, queries.size()> together{};
        FindTags(a.image, queries, together, start);
        for (std::size_t i = 0; i < queries.size(); ++i) {
            const std::int32_t expected = scan(image, queries[i], start);
            ASSERT_EQ(together[i], expected) << "round " << round << " query " << i;
            const std::int32_t alone =
                queries[i].value ? FindStrInt(a.image, queries[i].tag, *queries[i].value, start)
                                 : FindStr(a.image, queries[i].tag, start);
            ASSERT_EQ(alone, expected) << "round " << round << " query " << i;
        }
    }
}

}  // namespace
}  // namespace vexmoor
