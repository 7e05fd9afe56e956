// The whole core on the two real saves: decoding, the statistics and the verdict with the
// parameters 30, 1.5 and 30.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/format/Explode.h"
#include "core/format/SaveFacts.h"
#include "core/format/TagSearch.h"
#include "core/judge/ReloadControl.h"

namespace vexmoor::core {
namespace {

// The image of a save file: expanded when it begins 00 06, then the zero guard bytes.
std::vector<std::uint8_t> imageOf(const std::string& name, std::int32_t& size) {
    const auto path = std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "civ3-saves" / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
    if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] == 6) {
        std::vector<std::uint8_t> image(std::size_t(kMaxDecodedSize) + kImageGuardBytes, 0);
        size = decompress(bytes.data(), std::int32_t(bytes.size()), image.data());
        return image;
    }
    size = std::int32_t(bytes.size());
    std::vector<std::uint8_t> image = bytes;
    image.resize(bytes.size() + kImageGuardBytes, 0);
    return image;
}

TEST(RealSavesTest, StatisticsAndVerdict) {
    struct Case {
        const char* file;
        std::int32_t size, turn, year, playSeconds, reloads, sessionSeconds;
        long double reloadPercent;
        std::int64_t allowance;
        Light light;
    };
    const Case cases[] = {
        {"cotm162.SAV", 2664877, 238, 1230, 438525, 197, 2226, 82.8L, 45, Light::Red},
        {"unc-test.sav", 914641, 258, 1340, 85364, 4, 21341, 1.6L, 45, Light::Green},
    };
    const ReloadParameters defaults = parseReloadParameters("30", "1.5", "30", ".");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::int32_t size = 0;
        const std::vector<std::uint8_t> image = imageOf(c.file, size);
        EXPECT_EQ(size, c.size);
        const SaveFacts facts = analyseSave(image.data(), size);
        EXPECT_TRUE(facts.gameRecord);
        EXPECT_FALSE(facts.edited);
        EXPECT_EQ(facts.turnAsRead, c.turn);
        EXPECT_EQ(facts.turn, c.turn);
        EXPECT_EQ(facts.year, c.year);
        EXPECT_EQ(facts.playSeconds, c.playSeconds);
        EXPECT_EQ(facts.reloads, c.reloads);
        EXPECT_EQ(facts.sessionSeconds, c.sessionSeconds);
        EXPECT_EQ(facts.reloadPercent, c.reloadPercent);
        const ReloadVerdict verdict =
            judgeReloads(defaults, facts.playSeconds, facts.reloads, facts.edited);
        EXPECT_EQ(verdict.allowance, c.allowance);
        EXPECT_EQ(verdict.light, c.light);
    }
}

}  // namespace
}  // namespace vexmoor::core
