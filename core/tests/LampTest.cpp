// What a person sees of a row's verdict: a colour only for a whole save the reload control
// judged, else the reason in words; and the kinds of rows the referee's table counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report/Lamp.h"
#include "core/report/ReportRow.h"

namespace vexmoor::core {
namespace {

// 3725 s of play hold 2.07 sessions: 1 reload is green, 2 yellow, 3 red.
ReportRow judged(std::int32_t reloads, Integrity integrity = Integrity::Ok, bool edited = false,
                 std::int32_t playSeconds = 3725, const ReloadParameters& parameters = {}) {
    SaveReading reading;
    reading.facts.gameRecord = true;
    reading.facts.playSeconds = playSeconds;
    reading.facts.reloads = reloads;
    reading.facts.edited = edited;
    reading.integrity = integrity;
    return judgedRow("f.sav", "t", reading, parameters);
}

TEST(LampTest, AColourOnlyForAWholeSaveTheControlJudged) {
    // Without playing time, 1E18 sessions a day allow more reloads than 64 bits count.
    const ReportRow idle =
        judged(1, Integrity::Truncated, false, 0, parseReloadParameters("30", "1e18", "30", "."));
    ASSERT_FALSE(idle.verdict);
    ReportRow failing = judged(3);
    failing.profile = ProfileVerdict{"p", false, {"why"}, {}, {}};
    const struct {
        const char* name;
        ReportRow row;
        LampState state;
        Light colour;
        const char* english;
        const char* russian;
        std::vector<RowKind> kinds;
        const char* cell;  // the table's light cell
    } cases[] = {
        {"green",
         judged(1),
         LampState::Green,
         Light::Green,
         "Reloads within the allowance",
         "Перезагрузки в пределах нормы",
         {RowKind::Green},
         "green"},
        {"yellow",
         judged(2),
         LampState::Yellow,
         Light::Yellow,
         "Close to the allowance",
         "Близко к норме",
         {RowKind::Yellow},
         "yellow"},
        {"red, failing the profile",
         failing,
         LampState::Red,
         Light::Red,
         "Over the allowance",
         "Сверх нормы",
         {RowKind::Red, RowKind::ProfileFailed},
         "red"},
        {"edited",
         judged(0, Integrity::Ok, true),
         LampState::Red,
         Light::Red,
         "Edited with C3MT",
         "Редактировано в C3MT",
         {RowKind::Red},
         "red"},
        {"truncated",
         judged(1, Integrity::Truncated),
         LampState::NotWhole,
         Light::None,
         "Not a whole save: truncated",
         "Не целое сохранение: обрезано",
         {RowKind::NotWhole},
         "not whole: truncated"},
        {"edited, not a Civ3 save",
         judged(0, Integrity::NotCiv3, true),
         LampState::NotWhole,
         Light::None,
         "Not a whole save: not a Civ3 save",
         "Не целое сохранение: не сохранение Civ3",
         {RowKind::NotWhole},
         "not whole: not a Civ3 save"},
        {"not judged comes first",
         idle,
         LampState::NotJudged,
         Light::None,
         "Not judged",
         "Не оценено",
         {RowKind::NotJudged},
         "error: Invalid floating point operation"},
        {"not loaded",
         unloadedRow("gone.sav", "Cannot open"),
         LampState::LoadError,
         Light::None,
         "The save could not be loaded",
         "Сохранение не удалось загрузить",
         {RowKind::LoadError},
         nullptr},
    };
    constexpr std::size_t kLightColumn = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lamp lamp = rowLamp(c.row);
        EXPECT_EQ(lamp.state, c.state);
        EXPECT_EQ(lamp.colour, c.colour);
        EXPECT_EQ(lamp.words.english, c.english);
        EXPECT_EQ(lamp.words.russian, c.russian);
        EXPECT_EQ(rowKinds(c.row), c.kinds);
        if (!c.cell) continue;
        EXPECT_EQ(tableCells(c.row, ".")[kLightColumn], c.cell);
        // The light sorts by its severity where it shows a colour, else with the rows of none.
        const std::optional<double> order = sortValues(c.row)[kLightColumn];
        EXPECT_EQ(order.has_value(), c.colour != Light::None);
    }
    // JSON and CSV keep the control's verdict beside the integrity.
    EXPECT_NE(jsonLine(judged(1, Integrity::Truncated)).find(R"("light":"green")"),
              std::string::npos);
}

TEST(LampTest, NoSaveSaysSoInBothLanguages) {
    const Lamp none = noSaveLamp();
    EXPECT_EQ(none.state, LampState::NoSave);
    EXPECT_EQ(none.colour, Light::None);
    EXPECT_EQ(bilingual(none.words.english, none.words.russian),
              "No save loaded (Сохранение не загружено)");
    EXPECT_EQ(rowKindOf(LampState::NoSave), std::nullopt);
}

TEST(LampTest, EveryKindOfRowHasItsNameAndWords) {
    std::vector<std::string_view> keys;
    for (const RowKindName& kind : rowKindNames()) {
        keys.push_back(kind.key);
        EXPECT_FALSE(kind.words.english.empty());
        EXPECT_FALSE(kind.words.russian.empty());
        EXPECT_EQ(int(kind.kind), int(keys.size()) - 1);  // listed in the enum's order
    }
    EXPECT_EQ(keys, (std::vector<std::string_view>{"green", "yellow", "red", "notWhole",
                                                   "loadError", "unjudged", "profileFailed"}));
    // The colours are named as the light's colours are.
    for (const Light light : {Light::Green, Light::Yellow, Light::Red})
        EXPECT_EQ(rowKindNames()[std::size_t(light) - 1].words.russian,
                  lightColourWording(light).russian);
}

}  // namespace
}  // namespace vexmoor::core
