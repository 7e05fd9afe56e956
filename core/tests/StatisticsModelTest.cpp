// The statistics against their plain model: the real saves, the saves changed from them as
// games, players and mods change them, and random changes of a small save's bytes.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/format/SaveFacts.h"
#include "core/format/TagSearch.h"
#include "core/tests/ChangedSaves.h"
#include "core/tests/StatisticsModel.h"

namespace vexmoor::core {
namespace {

using namespace testing;

// Every field, for a failure to show what differs.
std::string described(const SaveFacts& f) {
    std::ostringstream out;
    out << "record " << f.gameRecord << " at " << f.gameRecordAt << ", turn " << f.turnAsRead << "/"
        << f.turn << ", year " << (f.year ? std::to_string(*f.year) : "none") << ", calendar "
        << int(f.calendar) << ", play " << f.playSeconds << ", reloads " << f.reloads
        << ", session " << f.sessionSeconds << ", percent " << double(f.reloadPercent)
        << ", edited " << f.edited << ", section " << f.reloadSection << " at " << f.reloadSectionAt
        << ", whole list " << f.reloadListWhole << ", end " << int(f.saveEnd);
    return out.str();
}

void expectAsModelled(Bytes image, const char* what) {
    const auto size = std::int32_t(image.size());
    image.resize(image.size() + kImageGuardBytes, 0);
    const std::string fast = described(analyseSave(image.data(), size));
    const std::string model = described(testkit::modelStatistics(image.data(), size));
    EXPECT_EQ(fast, model) << what;
}

TEST(StatisticsModelTest, RealAndChangedSaves) {
    const Bytes unc = realSaveImage("unc-test.sav");
    const Bytes cotm = realSaveImage("cotm162.SAV");
    const Bytes first = firstTurnSave(unc);
    const Bytes scenario = withTimeScale(unc, kScenarioScale);
    const std::pair<const char*, Bytes> saves[] = {
        {"unc-test", unc},
        {"cotm162", cotm},
        {"a game's first save", first},
        {"a C3X trailer", withC3xTrailer(unc, 300)},
        {"its first bytes", cutBy(withC3xTrailer(unc, 300), 310)},
        {"the capital renamed RPLS", renamedCity(cotm, "Constantinople", "RPLS")},
        {"cut by 30", cutBy(unc, 30)},
        {"padded", padded(unc, "tail")},
        {"a scenario at turn 165", atTurn(scenario, 165, 1000)},
        {"a scenario past its limit", atTurn(scenario, 1001, 1000)},
        {"turn 553 of 1000", atTurn(unc, 553, 1000)},
        {"turn 541", atTurn(cotm, 541)},
        {"a scale in months", withTimeScale(unc, {1939, {100}, {1}, 1})},
    };
    for (const auto& [what, image] : saves)
        expectAsModelled(image, what);
}

// A small save with a header, its rules' GAME section, a GAME record and an RPLS section:
// the first save's tail of unc-test with the bytes between cut out. Random bytes of it
// changed, cut off and appended reach each rule's corners.
TEST(StatisticsModelTest, RandomChangesOfASmallSave) {
    const Bytes unc = realSaveImage("unc-test.sav");
    const Bytes first = firstTurnSave(unc);
    const std::size_t game = gameRecordOf(first);
    Bytes small(first.begin(), first.begin() + std::ptrdiff_t(game + 848 + 8));
    small.insert(small.end(), first.begin() + std::ptrdiff_t(reloadSectionOf(first)), first.end());
    expectAsModelled(small, "the small save");

    std::mt19937 random(162);
    const std::string_view tags[] = {"RPLS",
                                     "RPLT",
                                     "RPLE",
                                     "PEER",
                                     "\x22"
                                     "C3X",
                                     "GAME"};
    for (int i = 0; i < 3000; ++i) {
        Bytes image = small;
        for (int k = int(random() % 4); k >= 0; --k) {
            const std::size_t at = random() % image.size();
            switch (random() % 4) {
                case 0:
                    image[at] = std::uint8_t(random());
                    break;
                case 1: {
                    const std::string_view tag = tags[random() % 6];
                    image.insert(image.begin() + std::ptrdiff_t(at), tag.begin(), tag.end());
                    break;
                }
                case 2:
                    image.resize(at + 1);
                    break;
                default:
                    image.insert(image.end(), random() % 40, std::uint8_t(random() % 3));
            }
        }
        expectAsModelled(image, "a changed small save");
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace vexmoor::core
