// The window's "Details" below the form: the referee's facts of the loaded save in the
// report's texts, and a form that stays the form while they are closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "core/tests/ChangedSaves.h"
#include "core/tests/LocalizedSaves.h"
#include "tests/window/WindowFixture.h"

namespace vexmoor::testing {
namespace {

const QString kSaves = QStringLiteral(VEXMOOR_TEST_DATA_DIR "/civ3-saves/");

const char* const kKeys[] = {
    "integrity",    "version",   "product",      "difficulty", "difficultyLevel", "players",
    "humanPlayers", "mapSize",   "mapSizeLevel", "seed",       "fingerprint",     "victory",
    "winner",       "turnLimit", "year",         "reloads",    "rules",           "footprint"};

class DetailsTest : public WindowTest {
  protected:
    QAction* action(const char* name) const { return child<QAction>(name); }
    QString fact(const char* key) const {
        return child<QLabel>(QStringLiteral("Details_") + key)->text();
    }
    QStringList facts() const {
        QStringList shown;
        for (const char* key : kKeys)
            shown.append(fact(key));
        return shown;
    }
    // The items of the context menu that a right click on target opens.
    QStringList menuItems(QWidget* target) {
        QStringList items;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* item : menu->actions())
                    if (!item->isSeparator() && item->isVisible()) items.append(item->text());
                menu->close();
            }
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &click);
        return items;
    }
};

// The values as `vexmoor report --json` gives them for the same saves: versions, difficulty,
// players and seeds confirmed by hand from the saves' GAME records and rules.
TEST_F(DetailsTest, ListTheRefereeFactsOfARealSave) {
    struct Case {
        const char* save;
        QStringList facts;
    };
    const Case cases[] = {
        {"cotm162.SAV",
         {"ok (в порядке)", "24.10", "Conquests 1.22", "Deity", "6", "9", "1", "Standard", "2",
          "319381626", "551b5070bd303f41", "0", "1", "540", "1230", "197",
          "dominationVictory, spaceRaceVictory, diplomaticVictory, conquestVictory, "
          "culturalVictory, preserveRandomSeed, culturalConversions",
          "none (нет)"}},
        {"unc-test.sav",
         {"ok (в порядке)", "24.10", "Conquests 1.22", "Warlord", "1", "4", "1", "Tiny", "0",
          "492735", "20c443559b2f43f5", "none yet (пока нет)", "—", "540", "1340", "4",
          "dominationVictory, spaceRaceVictory, diplomaticVictory, conquestVictory, "
          "culturalVictory, culturallyLinkedStarts, respawnAiPlayers, preserveRandomSeed, "
          "culturalConversions, scientificLeaders",
          "none (нет)"}},
    };
    action("DetailsAction")->trigger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        load(kSaves + c.save);
        ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
        EXPECT_EQ(facts(), c.facts);
    }
}

TEST_F(DetailsTest, ShowADashForWhatATextFileDoesNotHold) {
    const QString text = folder.filePath("notes.SAV");
    SaveBuilder().raw("These are my notes, not a save.\n").writeTo(text);
    load(std::optional<QString>(text));
    const QStringList expected = {"not a Civ3 save (не сохранение Civ3)",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "—",
                                  "-1 (no reload records) (нет записей о перезагрузках)",
                                  "—",
                                  "none (нет)"};
    EXPECT_EQ(facts(), expected);
    // Each value is named by its caption for screen readers.
    EXPECT_EQ(child<QLabel>("Details_humanPlayers")->accessibleName(),
              "Human players (Игроки-люди)");
}

// Saves of a localized install, of custom rules and of an extended game: the level and the
// standard name, and the notes beside the numbers; the form's fields as they always were.
TEST_F(DetailsTest, NameLevelsAndNoteWhatTheNumbersDoNotSay) {
    using namespace core::testing;
    const Bytes cotm = realSaveImage("cotm162.SAV");
    const Bytes unc = realSaveImage("unc-test.sav");
    const Bytes scenario = withTimeScale(unc, kScenarioScale);
    struct Case {
        QString save;
        std::vector<std::pair<const char*, QString>> facts;
        QString turn, year;
    };
    const Case cases[] = {
        {writeImage("russian.SAV", renamed(cotm, kDifficultyList, 6, kDeityWindows1251)),
         {{"difficulty", "Deity"}, {"difficultyLevel", "6"}, {"mapSize", "Standard"}},
         "238",
         "1230"},
        {writeImage("chinese.SAV", renamed(renamed(cotm, kDifficultyList, 6, kDeityGbk),
                                           kWorldSizeList, 2, kStandardGbk)),
         {{"difficulty", "Deity"}, {"mapSize", "Standard"}, {"mapSizeLevel", "2"}},
         "238",
         "1230"},
        {writeImage("french.SAV", renamed(cotm, kDifficultyList, 6, kDeityWindows1252)),
         {{"difficulty", "Deity"}, {"difficultyLevel", "6"}},
         "238",
         "1230"},
        {writeImage("nine.SAV",
                    withNineLevels(renamed(cotm, kDifficultyList, 6, kDeityWindows1251))),
         {{"difficulty", "—"}, {"difficultyLevel", "6"}},
         "238",
         "1230"},
        {writeImage("extended.SAV", atTurn(unc, 553, 1000)),
         {{"turnLimit", "1000"}, {"year", "2063"}},
         "553",
         "2063"},
        {writeImage("scenario.SAV", atTurn(scenario, 165, 1000)), {{"year", "1"}}, "165", "1"},
        {writeImage("past.SAV", atTurn(scenario, 1001, 1000)),
         {{"year", "-4000 (beyond the save's calendar) (за пределами календаря сохранения)"}},
         "1001",
         "-4000"},
        {writeImage("past540.SAV", atTurn(unc, 541)),
         {{"turnLimit", "540"},
          {"year", "-4000 (beyond the standard calendar) (за пределами стандартного календаря)"}},
         "541",
         "-4000"},
    };
    action("DetailsAction")->trigger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save.toStdString());
        load(std::optional<QString>(c.save));
        ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
        for (const auto& [key, value] : c.facts)
            EXPECT_EQ(fact(key), value) << key;
        EXPECT_EQ(text("Edit1"), c.turn);
        EXPECT_EQ(text("Edit5"), c.year);
    }
}

TEST_F(DetailsTest, OpenBelowTheFormAndCloseToTheFormsSize) {
    QWidget* clientArea = child("ClientArea");
    auto* scroll = child<QScrollArea>("ScrollBox");
    QWidget* panel = child("DetailsPanel");
    EXPECT_TRUE(panel->isHidden());

    action("DetailsAction")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(window->width(), 465);
    EXPECT_GT(window->height(), 347 + 18 * 10);
    // The form is whole above the details, without scroll bars.
    EXPECT_EQ(scroll->geometry(), QRect(0, 0, 465, 347));
    EXPECT_EQ(clientArea->geometry(), QRect(0, 0, 465, 347));
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GE(panel->geometry().top(), 347);
    EXPECT_EQ(panel->geometry().bottom(), window->height() - 1);

    // A load while open keeps the form as it is.
    load(kSaves + "cotm162.SAV");
    QApplication::processEvents();
    EXPECT_EQ(scroll->geometry(), QRect(0, 0, 465, 347));

    action("DetailsAction")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(window->size(), QSize(465, 347));
}

TEST_F(DetailsTest, AreReachedByRightClickAnywhereAndByTheirShortcut) {
    const QStringList ours = {"Details", "Watch folder…"};
    EXPECT_EQ(menuItems(child("ClientArea")), ours);
    EXPECT_EQ(menuItems(child("Label2")), ours);
    // A field's own menu (copy, select all) comes first.
    const QStringList fieldItems = menuItems(edit("Edit6"));
    ASSERT_GT(fieldItems.size(), 2);
    EXPECT_EQ(fieldItems.mid(fieldItems.size() - 2), ours);

    // The shortcut works with the focus in a parameter, whose text stays as it was.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    edit("Edit6")->setFocus();
    edit("Edit6")->setCursorPosition(0);
    QTest::keyClick(edit("Edit6"), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(child("DetailsPanel")->isVisible());
    EXPECT_EQ(text("Edit6"), "30");
    QTest::keyClick(edit("Edit6"), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(child("DetailsPanel")->isHidden());
}

}  // namespace
}  // namespace vexmoor::testing
