// Renders the main window to a PNG without a display: a synthetic save is loaded through
// the window's own load sequence and the window is grabbed offscreen. --dark renders it
// under a dark desktop theme.
//
//   vexmoor-screenshot [--dark] OUT.png

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/window/ErrorReporter.h"
#include "app/window/FileDialogs.h"
#include "app/window/MainWindow.h"
#include "tests/support/DarkTheme.h"
#include "tests/support/SaveBuilder.h"

namespace {

// No dialog is ever shown; an error is printed instead of boxed.
class NoDialogs : public vexmoor::FileDialogs {
  public:
    std::optional<QString> openFileName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> saveFileName(QWidget*, const QString&, const QString&) override {
        return {};
    }
    bool confirm(QWidget*, const QString&) override { return false; }
    std::optional<QString> folderName(QWidget*, const QString&) override { return {}; }
};

class PrintedErrors : public vexmoor::ErrorReporter {
  public:
    void showError(QWidget*, const QString& text) override {
        std::fprintf(stderr, "vexmoor-screenshot: %s\n", text.toLocal8Bit().constData());
        failed = true;
    }
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    const bool dark = argc == 3 && std::strcmp(argv[1], "--dark") == 0;
    if (argc != 2 && !dark) {
        std::fputs("usage: vexmoor-screenshot [--dark] OUT.png\n", stderr);
        return 2;
    }
    const char* out = argv[argc - 1];
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (dark) QApplication::setPalette(vexmoor::testing::darkTheme());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Turn 230 of a game played for 31 h 7 min, reloaded 41 times: a yellow light.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/Civ3 Saves-XXXXXX"));
    const QString save = folder.filePath(QStringLiteral("Rome of Caesar.SAV"));
    std::string types(42, 'T');
    types += 'E';
    try {
        vexmoor::testing::SaveBuilder()
            .civ3()  // a whole save: no integrity warning beside the light
            .pad(996)
            .game(230, 112'020'000)
            .pad(500)
            .rpls(types)
            .end()
            .writeTo(save);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vexmoor-screenshot: %s\n", error.what());
        return 1;
    }
    QFile file(save);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime(QDate(2004, 3, 14), QTime(21, 5, 32)),
                          QFileDevice::FileModificationTime)) {
        std::fputs("vexmoor-screenshot: cannot set the time of the sample save\n", stderr);
        return 1;
    }
    file.close();

    NoDialogs dialogs;
    PrintedErrors errors;
    vexmoor::MainWindow window(dialogs, errors);
    window.show();
    window.openFile(save);
    if (errors.failed) return 1;
    // The path as a player would see it, not the temporary folder's random name.
    if (auto* path = window.findChild<QLineEdit*>(QStringLiteral("Edit11")))
        path->setText(QStringLiteral("/home/player/Civ3/Saves/Rome of Caesar.SAV"));
    QApplication::processEvents();  // lets the scroll area settle before the grab
    if (!window.grab().save(QString::fromLocal8Bit(out))) {
        std::fprintf(stderr, "vexmoor-screenshot: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
