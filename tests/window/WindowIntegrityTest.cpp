// The window's light and warning for a file that is not a whole save, and the question
// before "Save File" writes such an image over the file it came from.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QScrollArea>

#include "core/tests/ChangedSaves.h"
#include "tests/window/WindowFixture.h"

namespace vexmoor::testing {
namespace {

// A compressed stream of its two header bytes alone: it ends before any end code.
const QByteArray kCutStream("\x00\x06", 2);

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST_F(WindowTest, ANotWholeSaveShowsNoLightButItsReasonBelowTheForm) {
    QLabel* warning = child<QLabel>("IntegrityWarning");
    auto* form = child<QScrollArea>("ScrollBox");
    const QColor unlit = window->palette().color(QPalette::Button);
    EXPECT_TRUE(warning->isHidden());

    const QString cut = folder.filePath("cut.SAV");
    SaveBuilder().raw(kCutStream).writeTo(cut);
    load(std::optional<QString>(cut));
    QApplication::processEvents();
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), "⚠ Not a whole save: truncated (Не целое сохранение: обрезано)");
    EXPECT_EQ(warning->accessibleName(),
              "Warning: not a whole save: truncated (Не целое сохранение: обрезано)");
    EXPECT_EQ(lightColor(), unlit);
    EXPECT_EQ(light()->toolTip(), "Not a whole save: truncated (Не целое сохранение: обрезано)");
    // The form stays whole above it; the window grows by it.
    EXPECT_EQ(form->geometry(), QRect(0, 0, 465, 347));
    EXPECT_EQ(warning->geometry().top(), 347);
    EXPECT_EQ(window->height(), 347 + warning->height());

    // Without its "CIV3" header, edited: no red either.
    load(std::optional<QString>(writeSave(
        "game.SAV", SaveBuilder().pad(100).game(100, 3'725'000, true).pad(40).rpls("TTTE"))));
    EXPECT_TRUE(
        warning->text().contains("not a Civ3 save (Не целое сохранение: не сохранение Civ3)"))
        << warning->text().toStdString();
    EXPECT_TRUE(box()->isChecked());
    EXPECT_EQ(lightColor(), unlit);

    // A whole save lights the light again, and the window is the form alone.
    load(std::optional<QString>(writeSave("whole.SAV", yellowSave())));
    QApplication::processEvents();
    EXPECT_TRUE(warning->isHidden());
    EXPECT_EQ(lightColor(), kYellow);
    EXPECT_EQ(window->size(), QSize(465, 347));

    // Where the evaluation at the end of the load fails, the light of the save before does not
    // stay on for one that is not whole.
    edit("Edit8")->setText("");
    errors.shown.clear();
    load(std::optional<QString>(cut));
    EXPECT_EQ(errors.shown, QStringList{"'' is not a valid integer value."});
    EXPECT_EQ(lightColor(), unlit);
    EXPECT_TRUE(warning->isVisible());
}

// Saves told whole or not by their structure to the end: the reloads the window shows are the
// RPLS section's, also where a city's name holds "RPLS" before it.
TEST_F(WindowTest, ShowsTheReloadsOfTheSectionTheGameWrote) {
    using namespace core::testing;
    const Bytes unc = realSaveImage("unc-test.sav");
    const struct {
        QString save;
        QString reloads;
        QString warning;  // empty: none
    } cases[] = {
        {writeImage("renamed.SAV",
                    renamedCity(realSaveImage("cotm162.SAV"), "Constantinople", "RPLS")),
         "197", ""},
        {writeImage("first.SAV", firstTurnSave(unc)), "0", ""},
        {writeImage("trailer.SAV", withC3xTrailer(unc, 100)), "4", ""},
        {writeImage("cut.SAV", cutBy(unc, 20)), "4", "truncated"},
        {writeImage("padded.SAV", padded(unc, "tail")), "4", "extra bytes"},
    };
    QLabel* warning = child<QLabel>("IntegrityWarning");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save.toStdString());
        load(std::optional<QString>(c.save));
        EXPECT_EQ(text("Edit3"), c.reloads);
        EXPECT_EQ(warning->isHidden(), c.warning.isEmpty());
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(warning->text().contains(c.warning)) << warning->text().toStdString();
        }
    }
}

TEST_F(WindowTest, SaveFileAsksBeforeReplacingTheSourceOfACutImage) {
    const QString cut = folder.filePath("cut.SAV");
    SaveBuilder().raw(kCutStream).writeTo(cut);
    load(std::optional<QString>(cut));

    dialogs.saveAnswer = cut;
    dialogs.confirmAnswer = false;
    child<QPushButton>("Button2")->click();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].contains("truncated"));
    EXPECT_EQ(bytesOf(cut), kCutStream);

    // Elsewhere it is written without a question; over itself once the user agrees.
    const QString copy = folder.filePath("copy.SAV");
    dialogs.saveAnswer = copy;
    child<QPushButton>("Button2")->click();
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_NE(bytesOf(copy), "<missing>");

    dialogs.saveAnswer = cut;
    dialogs.confirmAnswer = true;
    child<QPushButton>("Button2")->click();
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(bytesOf(cut), bytesOf(copy));
    EXPECT_TRUE(errors.shown.isEmpty());
}

}  // namespace
}  // namespace vexmoor::testing
