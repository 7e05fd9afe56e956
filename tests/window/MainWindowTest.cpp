#include "app/window/MainWindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <optional>

#include "app/window/WindowFonts.h"
#include "tests/window/WindowFixture.h"

namespace vexmoor {
namespace {

using testing::AnsweredDialogs;
using testing::greenSave;
using testing::kGreen;
using testing::kRed;
using testing::kYellow;
using testing::redSave;
using testing::SaveBuilder;
using testing::wholeSave;
using testing::WindowTest;
using testing::yellowSave;

TEST_F(WindowTest, LayoutMatchesTheForm) {
    struct Control {
        const char* name;
        const char* className;
        const char* parent;
        QRect geometry;
        const char* text;  // caption, title or initial text
    };
    const QString client = "ClientArea";
    const Control controls[] = {
        {"Label1",
         "QLabel",
         "ClientArea",
         {16, 8, 433, 41},
         "                                 Select Civ3 .sav file (Выберете .sav файл Civ3)"
         "                               You can edit blue text fields (Можно редактировать "
         "поля с синим текстом)"},
        {"Label2", "QLabel", "ClientArea", {8, 160, 97, 27}, "Current turn (Текущий ход)"},
        {"Label3", "QLabel", "ClientArea", {8, 192, 97, 27}, "Playing time  (Время игры)"},
        {"Label4", "QLabel", "ClientArea", {8, 224, 97, 27}, "Reload counter (Перезагрузки)"},
        {"Label5", "QLabel", "ClientArea", {8, 256, 97, 28}, "Time per session (Время сессии)"},
        {"Label11", "QLabel", "ClientArea", {8, 288, 97, 28}, "Reload percentage (% перезагрузок)"},
        {"Label13", "QLabel", "ClientArea", {0, 318, 113, 27}, "Edited by C3MT (Редакт. в C3MT)"},
        {"Label14", "QLabel", "ClientArea", {176, 83, 113, 15}, "Date (Дата)"},
        {"GroupBox1", "QGroupBox", "ClientArea", {208, 155, 249, 153}, "Control (Контроль)"},
        {"Label6",
         "QLabel",
         "GroupBox1",
         {8, 21, 141, 29},
         "Duration of playing (Продолжительность игры)"},
        {"Label7", "QLabel", "GroupBox1", {186, 21, 39, 27}, "days (дней)"},
        {"Label8",
         "QLabel",
         "GroupBox1",
         {2, 53, 151, 25},
         "     Max session per day     (Макс. число сессий в день)"},
        {"Label9",
         "QLabel",
         "GroupBox1",
         {16, 85, 113, 27},
         "  Min session time   (Мин. время сессии)"},
        {"Label10", "QLabel", "GroupBox1", {184, 85, 49, 27}, "minutes (минут)"},
        {"Label12",
         "QLabel",
         "GroupBox1",
         {2, 117, 150, 27},
         "         Max reloads            (Макс. число перезагрузок)"},
        {"Edit6", "QLineEdit", "GroupBox1", {152, 24, 33, 21}, "30"},
        {"Edit7", "QLineEdit", "GroupBox1", {152, 56, 33, 21}, "1,5"},
        {"Edit8", "QLineEdit", "GroupBox1", {152, 88, 33, 21}, "30"},
        {"Edit10", "QLineEdit", "GroupBox1", {152, 120, 33, 21}, ""},
        {"Button1", "QPushButton", "ClientArea", {56, 96, 97, 33}, "Load File"},
        {"Edit1", "QLineEdit", "ClientArea", {106, 163, 41, 21}, ""},
        {"Edit2", "QLineEdit", "ClientArea", {106, 195, 89, 21}, ""},
        {"Edit3", "QLineEdit", "ClientArea", {130, 227, 41, 21}, ""},
        {"Edit4", "QLineEdit", "ClientArea", {106, 259, 89, 21}, ""},
        {"Edit5", "QLineEdit", "ClientArea", {154, 163, 41, 21}, ""},
        {"Edit9", "QLineEdit", "ClientArea", {130, 291, 41, 22}, ""},
        {"CheckBox1", "QCheckBox", "ClientArea", {144, 324, 17, 17}, ""},
        {"Panel1", "QFrame", "ClientArea", {312, 315, 41, 25}, ""},
        {"Edit11", "QLineEdit", "ClientArea", {8, 56, 449, 21}, ""},
        {"Button2", "QPushButton", "ClientArea", {312, 96, 97, 33}, "Save File"},
        {"Edit12", "QLineEdit", "ClientArea", {176, 102, 113, 21}, ""},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = child(c.name);
        EXPECT_TRUE(w->inherits(c.className));
        EXPECT_EQ(w->parentWidget()->objectName(), c.parent);
        EXPECT_EQ(w->geometry(), c.geometry);
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(w)) shown = label->text();
        if (auto* field = qobject_cast<QLineEdit*>(w)) shown = field->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) shown = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w)) shown = group->title();
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
    }

    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "Vexmoor (version 1.4)");
    EXPECT_EQ(window->size(), QSize(465, 347));
    EXPECT_FALSE(box()->isChecked());
    EXPECT_EQ(child<QLabel>("Label1")->palette().color(QPalette::Window), QColor(255, 255, 128));
    const QFont result = edit("Edit1")->font();
    EXPECT_TRUE(result.bold() && result.fixedPitch());
    EXPECT_EQ(result.pixelSize(), 11);
    EXPECT_EQ(edit("Edit11")->font().pixelSize(), 11);
    EXPECT_EQ(light()->frameShape(), QFrame::Panel);
    EXPECT_EQ(light()->frameShadow(), QFrame::Raised);
    EXPECT_EQ(light()->lineWidth(), 1);
    // Nothing is computed at start: the light keeps the button face and says that no save is
    // loaded.
    EXPECT_EQ(lightColor(), window->palette().color(QPalette::Button));
    EXPECT_EQ(light()->toolTip(), "No save loaded (Сохранение не загружено)");
    EXPECT_TRUE(errors.shown.isEmpty());
}

// Texts are drawn from the designed fonts alone, which have all the captions' characters
// here (the set-up installs the look-alikes); a field's text that needs another font (a
// file name in Chinese) takes its characters from any installed font.
TEST_F(WindowTest, TextsGoWithoutFallbackFontsUnlessTheyNeedThem) {
    const auto fallsBack = [](const QWidget* widget) {
        return !(widget->font().styleStrategy() & QFont::NoFontMerging);
    };
    for (const char* fixed : {"Label1", "Label6", "Edit5", "Button1", "CheckBox1"}) {
        SCOPED_TRACE(fixed);
        EXPECT_FALSE(fallsBack(child<QWidget>(fixed)));
    }
    EXPECT_FALSE(fallsBack(child<QGroupBox>("GroupBox1")));
    for (const char* free : {"Edit1", "Edit6", "Edit7", "Edit8", "Edit10", "Edit11", "Edit12"}) {
        SCOPED_TRACE(free);
        QLineEdit* field = edit(free);
        const QFont designed = field->font();
        EXPECT_FALSE(fallsBack(field));
        field->setText(QStringLiteral("/home/玩家/存档.SAV"));
        EXPECT_TRUE(fallsBack(field));
        EXPECT_EQ(field->font().family(), designed.family());
        EXPECT_EQ(field->font().bold(), designed.bold());
        field->setText(QStringLiteral("30"));
        EXPECT_FALSE(fallsBack(field));
    }
    EXPECT_TRUE(fallsBack(child<QLabel>("IntegrityWarning")));  // "⚠"

    const QFont own = withoutFallback(windowFont());
    EXPECT_TRUE(showsEvery(own, QStringLiteral("Control (Контроль)\n0123456789")));
    EXPECT_FALSE(showsEvery(own, QString(QChar(0x0378))));  // unassigned: no font has it
}

TEST_F(WindowTest, ControlsStayPutAndScrollWhenTheWindowIsSmaller) {
    auto* scroll = child<QScrollArea>("ScrollBox");
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());

    window->resize(300, 200);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    window->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(child("ClientArea")->geometry(), QRect(0, 0, 465, 347));
    EXPECT_EQ(child("Panel1")->geometry(), QRect(312, 315, 41, 25));
}

TEST_F(WindowTest, TabOrderFollowsTheForm) {
    const QStringList expected = {"Button1", "Edit1",     "Edit2",  "Edit3",   "Edit4",
                                  "Edit5",   "Edit6",     "Edit7",  "Edit8",   "Edit10",
                                  "Edit9",   "CheckBox1", "Edit11", "Button2", "Edit12"};
    QStringList stops;
    QWidget* first = child("Button1");
    QWidget* w = first;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window.get()))
            stops.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != first && stops.size() < 40);
    EXPECT_EQ(stops, expected);
}

TEST_F(WindowTest, Edit7StartsWithTheRegionalDecimalSeparator) {
    EXPECT_EQ(text("Edit7"), "1,5");
    start("en_US");
    EXPECT_EQ(text("Edit7"), "1.5");
    // The stored texts raise no handler: nothing has been computed yet.
    EXPECT_EQ(text("Edit10"), "");
    EXPECT_TRUE(errors.shown.isEmpty());
    // And they are read with that separator: 30 x 1.5 sessions.
    edit("Edit8")->setText("60");
    EXPECT_EQ(text("Edit10"), "45");
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(WindowTest, LightAndAllowanceFollowEachKeystroke) {
    QLineEdit* days = edit("Edit6");
    days->setFocus();
    days->selectAll();
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_EQ(errors.shown, QStringList{"'' is not a valid integer value."});
    EXPECT_EQ(text("Edit10"), "");  // the failed run leaves what was shown
    EXPECT_EQ(lightColor(), window->palette().color(QPalette::Button));

    // Before any load the allowance follows, but no light shows for a save that is not there.
    QTest::keyClick(days, Qt::Key_2);
    EXPECT_EQ(text("Edit10"), "3");
    EXPECT_EQ(lightColor(), window->palette().color(QPalette::Button));
    EXPECT_EQ(light()->toolTip(), "No save loaded (Сохранение не загружено)");
    QTest::keyClick(days, Qt::Key_0);
    EXPECT_EQ(text("Edit10"), "30");
    EXPECT_EQ(errors.shown.size(), 1);

    // Leaving a parameter field runs the control again; the window losing activation does not.
    retype("Edit8", "x");
    errors.shown.clear();
    QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit("Edit8"), &tabbedAway);
    EXPECT_EQ(errors.shown, QStringList{"'x' is not a valid integer value."});
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit("Edit8"), &deactivated);
    EXPECT_EQ(errors.shown.size(), 1);
}

TEST_F(WindowTest, LoadShowsTheSaveThroughTheOpenDialog) {
    struct Case {
        const char* name;
        SaveBuilder save;
        QStringList results;  // Edit1, Edit2, Edit3, Edit4, Edit5, Edit9, Edit10
        QColor light;
        bool ticked;
    } const cases[] = {
        {"plain.SAV",
         yellowSave(),
         {"100", "  1: 2: 5", "2", "  0:31: 2", "-550", "2", "2"},
         kYellow,
         false},
        {"edited.SAV",
         yellowSave(true),
         {"100", "  1: 2: 5", "2", "  0:31: 2", "-550", "2", "2"},
         kRed,
         true},
        {"late.SAV",
         wholeSave(540, 36'000'000, "TTE"),
         {"540", " 10: 0: 0", "1", " 10: 0: 0", "2050", "0,2", "20"},
         kGreen,
         false},
    };
    QString chosenBefore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeSave(c.name, c.save);
        load(path);
        EXPECT_EQ(dialogs.openProposals.last(), chosenBefore);
        chosenBefore = path;
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
        const QStringList results = {text("Edit1"), text("Edit2"), text("Edit3"), text("Edit4"),
                                     text("Edit5"), text("Edit9"), text("Edit10")};
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(text("Edit11"), path);
        EXPECT_EQ(text("Edit12"), "14.03.2004 21:05:32");
        EXPECT_EQ(lightColor(), c.light);
        EXPECT_EQ(box()->isChecked(), c.ticked);
        EXPECT_EQ(storedImage(), c.save.bytes());
    }
    load(std::nullopt);
    EXPECT_EQ(dialogs.openProposals.last(), folder.filePath("late.SAV"));
}

TEST_F(WindowTest, CancelledOpenDialogChangesNothing) {
    load(writeSave("edited.SAV", yellowSave(true)));
    const QStringList before = snapshot();
    load(std::nullopt);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(WindowTest, LoadStartedWithTheBoxTicked) {
    const QString first = writeSave("first.SAV", redSave());
    load(first);
    box()->click();
    EXPECT_EQ(lightColor(), kRed);
    EXPECT_EQ(light()->toolTip(), "Edited with C3MT");

    // The load clears the box, and the new save judges itself.
    load(writeSave("second.SAV", yellowSave()));
    EXPECT_FALSE(box()->isChecked());
    EXPECT_EQ(lightColor(), kYellow);
    EXPECT_EQ(text("Edit3"), "2");

    // With a parameter that is not a number, clearing the box fails: the file is not read.
    box()->click();
    retype("Edit6", "abc");
    errors.shown.clear();
    load(writeSave("third.SAV", redSave().pad(300)));
    EXPECT_EQ(errors.shown, QStringList{"'abc' is not a valid integer value."});
    EXPECT_EQ(text("Edit11"), folder.filePath("second.SAV"));
    EXPECT_EQ(text("Edit3"), "2");
    EXPECT_EQ(storedImage(), yellowSave().bytes());
}

TEST_F(WindowTest, StoreProposesEdit11AndAppendsTheSuffix) {
    const SaveBuilder save = yellowSave();
    const QString path = writeSave("game.SAV", save);
    load(path);
    dialogs.saveAnswer = folder.filePath("copy");
    child<QPushButton>("Button2")->click();
    EXPECT_EQ(dialogs.saveProposals, QStringList{path});
    EXPECT_EQ(dialogs.saveSuffix, "SAV");
    QFile copy(folder.filePath("copy.SAV"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), save.bytes());
    EXPECT_TRUE(errors.shown.isEmpty());

    // What the user typed into Edit11 is what the dialog proposes; a cancel stores nothing.
    edit("Edit11")->setText("typed by hand");
    dialogs.saveAnswer.reset();
    child<QPushButton>("Button2")->click();
    EXPECT_EQ(dialogs.saveProposals.last(), "typed by hand");
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("typed by hand")));
}

TEST_F(WindowTest, SaveBeforeAnyLoadWritesOnlyUnderANewName) {
    // Before a load the image is empty: under a new name that is an empty file with the
    // time of writing, but an existing file is refused and kept, also when the dialog's
    // answer reaches it only with the suffix appended.
    const QString existing = writeSave("precious.SAV", yellowSave());
    const QDateTime existingTime = QFileInfo(existing).lastModified();
    struct Case {
        const char* answer;
        bool refused;
    } const cases[] = {{"precious.SAV", true}, {"precious", true}, {"fresh", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        errors.shown.clear();
        dialogs.saveAnswer = folder.filePath(c.answer);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        child<QPushButton>("Button2")->click();
        if (c.refused) {
            ASSERT_EQ(errors.shown.size(), 1);
            EXPECT_TRUE(errors.shown[0].contains(existing)) << errors.shown[0].toStdString();
            EXPECT_TRUE(errors.shown[0].contains("nothing has been loaded"))
                << errors.shown[0].toStdString();
        } else {
            EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
            const QFileInfo written(folder.filePath("fresh.SAV"));
            EXPECT_TRUE(written.exists());
            EXPECT_EQ(written.size(), 0);
            EXPECT_GE(written.lastModified(), before);
        }
    }
    auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    };
    EXPECT_EQ(contents(existing), yellowSave().bytes());
    EXPECT_EQ(QFileInfo(existing).lastModified(), existingTime);

    // Once a save is loaded, storing over an existing file is what the user asked for.
    load(writeSave("red.SAV", redSave()));
    errors.shown.clear();
    dialogs.saveAnswer = existing;
    child<QPushButton>("Button2")->click();
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('\n').toStdString();
    EXPECT_EQ(contents(existing), redSave().bytes());
}

TEST_F(WindowTest, FailingLoadAndStoreShowTheirErrors) {
    load(writeSave("game.SAV", yellowSave()));
    const QStringList before = snapshot();

    const QString missing = folder.filePath("missing.SAV");
    load(missing);
    ASSERT_EQ(errors.shown.size(), 1);
    EXPECT_TRUE(errors.shown[0].contains(missing)) << errors.shown[0].toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(dialogs.openProposals.size(), 2);
    load(std::nullopt);
    EXPECT_EQ(dialogs.openProposals.last(), missing);  // the path last confirmed

    const QString nowhere = folder.filePath("no such folder/copy.SAV");
    dialogs.saveAnswer = nowhere;
    child<QPushButton>("Button2")->click();
    ASSERT_EQ(errors.shown.size(), 2);
    EXPECT_TRUE(errors.shown[1].contains(nowhere)) << errors.shown[1].toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowTest, FileOnTheCommandLineLoadsAtStart) {
    const QString path = writeSave("start.SAV", yellowSave());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    window->openFromCommandLine("start.SAV");
    QDir::setCurrent(previous);
    EXPECT_EQ(text("Edit11"), path);
    EXPECT_EQ(text("Edit1"), "100");
    load(std::nullopt);
    EXPECT_EQ(dialogs.openProposals, QStringList{path});
}

TEST_F(WindowTest, DropOfOneFileLoadsItAndOfAFolderOrSeveralNothing) {
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    };
    const QString path = writeSave("dropped.SAV", yellowSave());
    drop({QUrl::fromLocalFile(path)});
    EXPECT_TRUE(errors.shown.isEmpty());
    EXPECT_EQ(text("Edit11"), path);
    EXPECT_EQ(text("Edit3"), "2");
    load(std::nullopt);
    EXPECT_EQ(dialogs.openProposals.last(), path);

    const QStringList before = snapshot();
    drop({QUrl::fromLocalFile(folder.path())});
    ASSERT_EQ(errors.shown.size(), 1);
    EXPECT_TRUE(errors.shown[0].contains("folder")) << errors.shown[0].toStdString();
    const QString other = writeSave("other.SAV", redSave());
    drop({QUrl::fromLocalFile(path), QUrl::fromLocalFile(other)});
    ASSERT_EQ(errors.shown.size(), 2);
    EXPECT_TRUE(errors.shown[1].contains("one save file")) << errors.shown[1].toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowTest, LightWordsFollowItsColour) {
    // The tooltip and a screen reader's description say what the colour means; the name a
    // screen reader announces says both.
    auto expectLight = [&](const QColor& color, const char* words, const char* name) {
        EXPECT_EQ(lightColor(), color);
        EXPECT_EQ(light()->toolTip(), words);
        EXPECT_EQ(light()->accessibleDescription(), words);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(light())->text(QAccessible::Name),
                  QString::fromUtf8(name));
    };
    const QColor unlit = window->palette().color(QPalette::Button);
    const char* none = "No save loaded (Сохранение не загружено)";
    expectLight(unlit, none, "Reload light: not lit — no save loaded (Сохранение не загружено)");
    retype("Edit6", "20");
    expectLight(unlit, none, "Reload light: not lit — no save loaded (Сохранение не загружено)");
    retype("Edit6", "30");
    load(writeSave("green.SAV", greenSave()));
    expectLight(kGreen, "Reloads within the allowance",
                "Reload light: green — reloads within the allowance");
    load(writeSave("yellow.SAV", yellowSave()));
    expectLight(kYellow, "Close to the allowance", "Reload light: yellow — close to the allowance");
    load(writeSave("red.SAV", redSave()));
    expectLight(kRed, "Over the allowance", "Reload light: red — over the allowance");
    box()->click();
    expectLight(kRed, "Edited with C3MT", "Reload light: red — edited with C3MT");
    box()->click();
    expectLight(kRed, "Over the allowance", "Reload light: red — over the allowance");
    load(writeSave("edited.SAV", yellowSave(true)));
    expectLight(kRed, "Edited with C3MT", "Reload light: red — edited with C3MT");
    // Not a whole save: no colour, the reason in both languages.
    load(writeSave("cut.SAV", SaveBuilder().civ3().pad(96).game(100, 3'725'000).rpls("TTTE")));
    expectLight(unlit, "Not a whole save: truncated (Не целое сохранение: обрезано)",
                "Reload light: not lit — not a whole save: truncated (Не целое сохранение: "
                "обрезано)");
}

TEST_F(WindowTest, RegionalSettingsAreReadAgainWhenTheyChange) {
    window->setLocale(QLocale("en_US"));  // sends the locale-change event
    // Edit7 still holds the comma text of the start: now it is no number.
    const SaveBuilder save = wholeSave(80, 3'725'000, "TTTE");
    load(writeSave("game.SAV", save));
    EXPECT_EQ(errors.shown, QStringList{"'1,5' is not a valid floating point value."});
    EXPECT_EQ(text("Edit12"), "3/14/2004 9:05:32 PM");
    // The analysis wrote its fields before the control failed, with the new separator.
    EXPECT_EQ(text("Edit3"), "2");
    EXPECT_EQ(text("Edit9"), "2.5");
    EXPECT_EQ(text("Edit10"), "");
    edit("Edit7")->setText("1.5");
    EXPECT_EQ(errors.shown.size(), 1);
    EXPECT_EQ(text("Edit10"), "2");
    EXPECT_EQ(lightColor(), kYellow);
}

// `vexmoor --help` and `--version` answer without any display (and without the window
// module).
TEST(WindowCommandLine, HelpAndVersionNeedNoDisplay) {
    struct Case {
        const char* argument;
        const char* output;
    } const cases[] = {{"--version", "vexmoor " VEXMOOR_VERSION "\n"},
                       {"--help", "Usage: vexmoor [FILE]\n"}};
    for (const Case& c : cases) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        process.setProcessEnvironment(environment);
        process.start(VEXMOOR_BINARY, {c.argument});
        ASSERT_TRUE(process.waitForFinished());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << c.argument;
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(c.output)) << c.argument;
    }
}

}  // namespace
}  // namespace vexmoor

// The benchmarks' way to time the window: it ends by itself once it shows the form, or the
// save named at start.
TEST(WindowCommandLine, EndsAfterItsFirstFrameWhenAskedTo) {
    for (const QStringList& arguments :
         {QStringList(),
          QStringList{QStringLiteral(VEXMOOR_TEST_DATA_DIR "/civ3-saves/cotm162.SAV")}}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VEXMOOR_EXIT_AFTER_FIRST_FRAME", "1");
        process.setProcessEnvironment(environment);
        process.start(VEXMOOR_BINARY, arguments);
        ASSERT_TRUE(process.waitForFinished()) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}
