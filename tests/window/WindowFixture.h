#pragma once

// The main window on the offscreen platform, with answered dialogs and a recorded error
// box: the fixture of the window tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/window/ErrorReporter.h"
#include "app/window/FileDialogs.h"
#include "app/window/MainWindow.h"
#include "tests/support/SaveBuilder.h"

namespace vexmoor::testing {

// Answers the dialogs as a test tells it and remembers what they proposed.
class AnsweredDialogs : public FileDialogs {
  public:
    std::optional<QString> openFileName(QWidget*, const QString& proposed) override {
        openProposals.append(proposed);
        return openAnswer;
    }
    std::optional<QString> saveFileName(QWidget*, const QString& proposed,
                                        const QString& defaultSuffix) override {
        saveProposals.append(proposed);
        saveSuffix = defaultSuffix;
        return saveAnswer;
    }
    bool confirm(QWidget*, const QString& question) override {
        questions.append(question);
        return confirmAnswer;
    }
    std::optional<QString> folderName(QWidget*, const QString& proposed) override {
        folderProposals.append(proposed);
        return folderAnswer;
    }

    std::optional<QString> openAnswer, saveAnswer, folderAnswer;
    bool confirmAnswer = false;
    QStringList openProposals, saveProposals, questions, folderProposals;
    QString saveSuffix;
};

class RecordedErrors : public ErrorReporter {
  public:
    void showError(QWidget*, const QString& text) override { shown.append(text); }
    QStringList shown;
};

inline const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 128, 0);

// A whole save: "CIV3", filler, the GAME record of turn and playing time, and reload records
// of types (SaveBuilder::rpls) that the save's end follows.
inline SaveBuilder wholeSave(std::int32_t turn, std::int32_t playMilliseconds,
                             std::string_view types, bool edited = false) {
    return SaveBuilder()
        .civ3()
        .pad(96)
        .game(turn, playMilliseconds, edited)
        .pad(40)
        .rpls(types)
        .end();
}

// Turn 100 after 1:02:05 of play with two reloads: allowance 2.07, the light yellow.
inline SaveBuilder yellowSave(bool edited = false) {
    return wholeSave(100, 3'725'000, "TTTE", edited);
}

// The same game with five reloads: red.
inline SaveBuilder redSave() {
    return wholeSave(100, 3'725'000, "TTTTTTE");
}

// The same game with one reload: green.
inline SaveBuilder greenSave() {
    return wholeSave(100, 3'725'000, "TTE");
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { start("ru_RU"); }
    void TearDown() override {
        window.reset();
        QLocale::setDefault(previousLocale);
    }

    // A fresh window under the given regional settings.
    void start(const char* localeName) {
        window.reset();
        QLocale::setDefault(QLocale(localeName));
        window = std::make_unique<MainWindow>(dialogs, errors);
        window->show();
    }

    template <typename T = QWidget>
    T* child(const QString& name) const {
        T* found = window->findChild<T*>(name);
        if (!found) throw std::runtime_error("no control " + name.toStdString());
        return found;
    }
    QLineEdit* edit(const QString& name) const { return child<QLineEdit>(name); }
    QString text(const QString& name) const { return edit(name)->text(); }
    QFrame* light() const { return child<QFrame>("Panel1"); }
    QColor lightColor() const { return light()->palette().color(QPalette::Button); }
    QCheckBox* box() const { return child<QCheckBox>("CheckBox1"); }

    // The bytes of image as the file name in the test's folder: its path.
    QString writeImage(const QString& name, const std::vector<std::uint8_t>& image) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
        return file.fileName();
    }

    QString writeSave(const QString& name, const SaveBuilder& save,
                      const QDateTime& modified = QDateTime(QDate(2004, 3, 14), QTime(21, 5, 32))) {
        const QString path = folder.filePath(name);
        save.writeTo(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(modified, QFileDevice::FileModificationTime))
            throw std::runtime_error("cannot set the time of " + path.toStdString());
        return path;
    }

    void load(const std::optional<QString>& answer) {
        dialogs.openAnswer = answer;
        child<QPushButton>("Button1")->click();
    }

    // The image as "Save File" writes it out.
    QByteArray storedImage() {
        const QString path = folder.filePath(QStringLiteral("stored%1.SAV").arg(++stores));
        dialogs.saveAnswer = path;
        child<QPushButton>("Button2")->click();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("nothing stored at " + path.toStdString());
        return file.readAll();
    }

    // Everything the window shows.
    QStringList snapshot() const {
        QStringList state;
        for (int i = 1; i <= 12; ++i)
            state.append(text(QStringLiteral("Edit%1").arg(i)));
        state << (box()->isChecked() ? "ticked" : "clear") << lightColor().name()
              << light()->toolTip() << light()->accessibleDescription();
        return state;
    }

    // Types into a field as the user does, one keystroke at a time.
    void retype(const QString& name, const QString& keys) {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, keys);
    }

    QLocale previousLocale;
    QTemporaryDir folder;
    int stores = 0;
    AnsweredDialogs dialogs;
    RecordedErrors errors;
    std::unique_ptr<MainWindow> window;
};

}  // namespace vexmoor::testing
