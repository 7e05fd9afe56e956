// The words of the facts: one label per key for the report's headings and the details, the
// details' values in both languages, and the lamp's words for a file that is not whole.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/report/FactTexts.h"
#include "core/report/ReportRow.h"

namespace vexmoor::core {
namespace {

TEST(FactTextsTest, TheReportsHeadingsAreTheEnglishLabels) {
    for (const ReportColumn& column : reportColumns(ProfileColumn::Shown)) {
        const std::optional<Wording> label = factLabel(column.key);
        ASSERT_TRUE(label) << column.key;
        EXPECT_EQ(column.header, label->english);
        EXPECT_FALSE(label->russian.empty());
    }
    std::set<std::string_view> keys;
    for (const FactLabel& fact : kFactLabels)
        EXPECT_TRUE(keys.insert(fact.key).second) << "twice: " << fact.key;
    for (const std::string_view key : detailKeys())
        EXPECT_TRUE(factLabel(key)) << key;
}

TEST(FactTextsTest, DetailsInBothLanguages) {
    ReportRow running;
    running.identity.state = GameState::Running;
    running.identity.rules = 0;
    ReportRow won;
    won.identity.state = GameState::Won;
    won.identity.victoryType = 0;
    won.identity.winner = 1;
    won.identity.rules = kRuleFlags[0].mask | kRuleFlags[1].mask;
    ReportRow cut;
    cut.integrity = Integrity::Truncated;

    struct Case {
        const ReportRow& row;
        std::string_view key;
        std::string english;
        std::string russian;
    };
    const std::string flags =
        std::string(kRuleFlags[0].name) + ", " + std::string(kRuleFlags[1].name);
    const Case cases[] = {
        {running, "integrity", "ok", "в порядке"},
        {cut, "integrity", "truncated", "обрезано"},
        {running, "victory", "none yet", "пока нет"},
        {running, "winner", "—", ""},
        {cut, "victory", "—", ""},
        {won, "victory", "0", ""},
        {won, "winner", "1", ""},
        {running, "rules", "none", "нет"},
        {won, "rules", flags, ""},
        {cut, "rules", "—", ""},
        {running, "footprint", "none", "нет"},
        {cut, "seed", "—", ""},
    };
    for (const Case& c : cases) {
        const FactText text = detailText(c.row, c.key);
        EXPECT_EQ(text.english, c.english) << c.key;
        EXPECT_EQ(text.russian, c.russian) << c.key;
    }
}

TEST(FactTextsTest, EveryWordingHasBothLanguages) {
    for (int i = 0; i <= int(Integrity::ExtraBytes); ++i) {
        const Integrity integrity = Integrity(i);
        EXPECT_EQ(integrityWording(integrity).english, integrityText(integrity));
        EXPECT_FALSE(integrityWording(integrity).russian.empty());
    }
    for (const Light light : {Light::Green, Light::Yellow, Light::Red}) {
        EXPECT_EQ(lightColourWording(light).english, lightName(light));
        EXPECT_FALSE(lightColourWording(light).russian.empty());
        for (const bool edited : {false, true}) {
            EXPECT_EQ(lightWording(light, edited).english, lightMeaning(light, edited));
            EXPECT_FALSE(lightWording(light, edited).russian.empty());
        }
    }
    EXPECT_EQ(bilingual(notWholeText(Integrity::Truncated).english,
                        notWholeText(Integrity::Truncated).russian),
              "Not a whole save: truncated (Не целое сохранение: обрезано)");
    EXPECT_EQ(bilingual("—", ""), "—");
}

}  // namespace
}  // namespace vexmoor::core
