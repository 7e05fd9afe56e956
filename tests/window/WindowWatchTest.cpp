// "Watch folder…": the newest save that settles in the watched folder is loaded as "Load
// File" loads it, until the watch is stopped, moved to another folder or loses its folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>

#include "tests/support/SeriesSaves.h"
#include "tests/window/WindowFixture.h"

namespace vexmoor::testing {
namespace {

const QString kSaves = QStringLiteral(VEXMOOR_TEST_DATA_DIR "/civ3-saves/");
// Saves settle after 0.3 s; a loaded machine may take much longer to notice them.
constexpr int kPatience = 20'000;

class WatchTest : public WindowTest {
  protected:
    QAction* watchAction() const { return child<QAction>("WatchAction"); }

    QString makeFolder(const QString& name) {
        if (!QDir(folder.path()).mkpath(name)) throw std::runtime_error("cannot make a folder");
        return folder.filePath(name);
    }
    void watch(const QString& watched) {
        dialogs.folderAnswer = watched;
        watchAction()->trigger();
    }
    static void copyIn(const char* save, const QString& to, const QString& name) {
        if (!QFile::copy(kSaves + save, to + u'/' + name))
            throw std::runtime_error("cannot copy a save");
    }
    // Long enough for a save that the watch would load to be loaded.
    static void waitBeyondSettling() { QTest::qWait(1500); }
};

TEST_F(WatchTest, LoadsEachSaveThatSettlesUntilStopped) {
    const QString watched = makeFolder("saves");
    // The dialog starts at the folder of the loaded save.
    load(kSaves + "unc-test.sav");
    watch(watched);
    ASSERT_EQ(dialogs.folderProposals, QStringList{QDir::cleanPath(kSaves)});
    EXPECT_TRUE(watchAction()->isChecked());
    EXPECT_EQ(window->windowTitle(), "Vexmoor — watching saves");

    copyIn("cotm162.SAV", watched, "Conquests Autosave 1230 AD.SAV");
    QTRY_COMPARE_WITH_TIMEOUT(text("Edit1"), QString("238"), kPatience);
    EXPECT_EQ(text("Edit11"), watched + "/Conquests Autosave 1230 AD.SAV");
    EXPECT_TRUE(window->windowTitle().startsWith(
        "Vexmoor — watching saves, last: Conquests Autosave 1230 AD.SAV at "))
        << window->windowTitle().toStdString();
    EXPECT_EQ(child<QLabel>("Details_watching")->text(),
              QDir::toNativeSeparators(watched) + window->windowTitle().mid(24));
    EXPECT_TRUE(errors.shown.isEmpty());

    copyIn("unc-test.sav", watched, "Gandhi.SAV");
    QTRY_COMPARE_WITH_TIMEOUT(text("Edit1"), QString("258"), kPatience);

    // Choosing the item again stops the watch.
    watchAction()->trigger();
    EXPECT_FALSE(watchAction()->isChecked());
    EXPECT_EQ(window->windowTitle(), "Vexmoor (version 1.4)");
    copyIn("cotm162.SAV", watched, "Later.SAV");
    waitBeyondSettling();
    EXPECT_EQ(text("Edit1"), "258");
    EXPECT_TRUE(errors.shown.isEmpty());
}

// A watched folder of one game: Details tells each new save's interval since the save before
// it in the game (the saves there at the start count) and its continuity; once another
// game comes in, the folder is no series and the lines go.
TEST_F(WatchTest, DetailsShowTheIntervalWhileTheFolderIsOneGame) {
    QFile base(kSaves + "unc-test.sav");
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    const std::string unc = base.readAll().toStdString();
    const QString watched = makeFolder("game");
    const auto put = [&](const QString& name, std::int32_t turn, std::int32_t seconds,
                         std::int32_t reloads) {
        SeriesSave save(unc);
        save.turn(turn).playSeconds(seconds).reloads(reloads);
        QFile file(watched + u'/' + name + ".part");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(save.bytes().data(), qint64(save.bytes().size()));
        file.close();
        ASSERT_TRUE(QFile::rename(file.fileName(), watched + u'/' + name));
    };
    put("1.sav", 250, 80000, 2);
    watch(watched);
    child<QAction>("DetailsAction")->trigger();
    const auto* interval = child<QLabel>("Details_interval");
    const auto* continuity = child<QLabel>("Details_continuity");
    EXPECT_FALSE(interval->isVisible());

    put("2.sav", 254, 82000, 3);
    QTRY_COMPARE_WITH_TIMEOUT(text("Edit1"), QString("254"), kPatience);
    EXPECT_TRUE(interval->isVisible());
    EXPECT_EQ(interval->text(), "4 turns, 0:33:20 and 1 reload since 1.sav: max 1, green");
    EXPECT_EQ(continuity->text(), "continuous");

    put("3.sav", 254, 82500, 4);
    QTRY_COMPARE_WITH_TIMEOUT(continuity->text(),
                              QString("replayed: turn 254 at 22:46:40 and at 22:55: 0"), kPatience);
    EXPECT_EQ(interval->text(), "0 turns, 0: 8:20 and 1 reload since 2.sav: max 1, green");

    copyIn("cotm162.SAV", watched, "other.SAV");
    QTRY_COMPARE_WITH_TIMEOUT(text("Edit1"), QString("238"), kPatience);
    EXPECT_FALSE(interval->isVisible());
    EXPECT_FALSE(continuity->isVisible());
    // A save loaded by hand has no place in the series.
    load(kSaves + "unc-test.sav");
    EXPECT_FALSE(interval->isVisible());
}

TEST_F(WatchTest, AnotherFolderEndsTheFirstWatch) {
    const QString first = makeFolder("first"), second = makeFolder("second");
    watch(first);
    dialogs.folderAnswer = second;
    child<QAction>("WatchAnotherAction")->trigger();
    EXPECT_TRUE(watchAction()->isChecked());
    EXPECT_EQ(window->windowTitle(), "Vexmoor — watching second");

    copyIn("unc-test.sav", first, "a.SAV");
    copyIn("cotm162.SAV", second, "b.SAV");
    QTRY_COMPARE_WITH_TIMEOUT(text("Edit1"), QString("238"), kPatience);
    waitBeyondSettling();
    EXPECT_EQ(text("Edit1"), "238");
}

TEST_F(WatchTest, ACancelOrAFolderThatCannotBeWatchedStartsNoWatch) {
    dialogs.folderAnswer.reset();
    watchAction()->trigger();
    EXPECT_FALSE(watchAction()->isChecked());
    EXPECT_TRUE(errors.shown.isEmpty());

    watch(folder.filePath("missing"));
    EXPECT_FALSE(watchAction()->isChecked());
    ASSERT_EQ(errors.shown.size(), 1);
    EXPECT_TRUE(errors.shown[0].contains("missing")) << errors.shown[0].toStdString();
    EXPECT_EQ(window->windowTitle(), "Vexmoor (version 1.4)");
}

TEST_F(WatchTest, AFolderRemovedWhileWatchedEndsTheWatchWithAMessage) {
    const QString watched = makeFolder("gone");
    watch(watched);
    ASSERT_TRUE(watchAction()->isChecked());
    ASSERT_TRUE(QDir(watched).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(errors.shown.size(), 1, kPatience);
    EXPECT_TRUE(errors.shown[0].contains("was removed or renamed"))
        << errors.shown[0].toStdString();
    EXPECT_FALSE(watchAction()->isChecked());
    EXPECT_EQ(window->windowTitle(), "Vexmoor (version 1.4)");
}

// Renamed, with a new folder made under its name: the watch ends even when nothing is
// written anywhere afterwards.
TEST_F(WatchTest, AFolderRenamedWhileWatchedEndsTheWatchWithAMessage) {
    const QString watched = makeFolder("saves");
    watch(watched);
    ASSERT_TRUE(watchAction()->isChecked());
    ASSERT_TRUE(QDir(folder.path()).rename(QStringLiteral("saves"), QStringLiteral("saves.old")));
    makeFolder("saves");
    QTRY_COMPARE_WITH_TIMEOUT(errors.shown.size(), 1, kPatience);
    EXPECT_TRUE(errors.shown[0].contains("was removed or renamed"))
        << errors.shown[0].toStdString();
    EXPECT_FALSE(watchAction()->isChecked());
}

}  // namespace
}  // namespace vexmoor::testing
