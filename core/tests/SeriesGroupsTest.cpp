// Which series the saves of a report of series belong to.
#include "core/judge/SeriesGroups.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexmoor::core {
namespace {

TEST(SeriesGroupsTest, AFolderIsOneSeriesAndTheLooseFilesOneMore) {
    SeriesGroups groups;
    std::vector<std::int32_t> numbers;
    numbers.push_back(groups.ofLooseFile());  // b.SAV
    numbers.push_back(groups.ofFolder("A"));  // A/1.sav
    numbers.push_back(groups.ofFolder("A"));  // A/2.SAV
    numbers.push_back(groups.ofLooseFile());  // a.sav, with b.SAV
    numbers.push_back(groups.ofFolder("B"));  // an empty folder is numbered all the same
    numbers.push_back(groups.ofFolder("C"));  // C/x.sav
    numbers.push_back(groups.ofFolder("A"));  // A again
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 2, 1, 3, 4, 2}));
    EXPECT_EQ(groups.count(), 4);

    // The loose files are numbered where the first comes.
    SeriesGroups foldersFirst;
    EXPECT_EQ(foldersFirst.ofFolder("game"), 1);
    EXPECT_EQ(foldersFirst.ofLooseFile(), 2);
    EXPECT_EQ(foldersFirst.ofFolder(""), 3);  // a folder's key is any text
    EXPECT_EQ(foldersFirst.count(), 3);
}

}  // namespace
}  // namespace vexmoor::core
