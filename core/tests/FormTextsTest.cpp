// The texts of the main form's result fields, which the window and the page both show.
#include "core/report/FormTexts.h"

#include <gtest/gtest.h>

namespace vexmoor::core {
namespace {

TEST(FormTextsTest, TheFieldsOfASaveAndOfOneWithoutAGameRecord) {
    SaveFacts played;
    played.gameRecord = true;
    played.turnAsRead = 100;
    played.year = -550;
    played.playSeconds = 3725;
    played.reloads = 2;
    played.sessionSeconds = 1862;
    played.reloadPercent = 2.5L;
    const FormTexts shown = formTexts(played, ",");
    EXPECT_EQ(shown.turn, "100");
    EXPECT_EQ(shown.year, "-550");
    EXPECT_EQ(shown.playTime, "  1: 2: 5");
    EXPECT_EQ(shown.reloads, "2");
    EXPECT_EQ(shown.sessionTime, "  0:31: 2");
    EXPECT_EQ(shown.reloadPercent, "2,5");

    // Without the GAME record nothing of its turn, year and time is shown, even where the
    // facts hold numbers.
    SaveFacts bare = played;
    bare.gameRecord = false;
    const FormTexts cleared = formTexts(bare, ".");
    EXPECT_EQ(cleared.turn, "");
    EXPECT_EQ(cleared.year, "");
    EXPECT_EQ(cleared.playTime, "");
    EXPECT_EQ(cleared.reloads, "2");
    EXPECT_EQ(cleared.reloadPercent, "2.5");
}

}  // namespace
}  // namespace vexmoor::core
