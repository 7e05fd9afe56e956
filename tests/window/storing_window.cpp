// storing_window A B OUT: the window as `vexmoor` starts it, its ending signals held before
// any thread (WindowSignals), with threads started from the main thread once it runs, as
// Qt's platform, dialogs and thread pool start theirs; it loads A and B in turn and stores
// each to OUT through "Save File", until a signal ends it. Writes a byte to descriptor 3
// once the first store is done.
#include <unistd.h>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>

#include "app/window/ErrorReporter.h"
#include "app/window/FileDialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowSignals.h"

namespace {

// "Save File" answered with OUT; nothing else is asked.
class SaveTo : public vexmoor::FileDialogs {
  public:
    explicit SaveTo(QString out) : out_(std::move(out)) {}
    std::optional<QString> openFileName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> saveFileName(QWidget*, const QString&, const QString&) override {
        return out_;
    }
    bool confirm(QWidget*, const QString&) override { return false; }
    std::optional<QString> folderName(QWidget*, const QString&) override { return {}; }

  private:
    QString out_;
};

// A store stopped by a signal reports an error; the signal ends the process right after.
class Unshown : public vexmoor::ErrorReporter {
  public:
    void showError(QWidget*, const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    vexmoor::WindowSignals endingSignals;
    QApplication app(argc, argv);
    endingSignals.listen();
    for (int i = 0; i < 4; ++i)
        std::thread([] {
            for (;;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }).detach();

    const QString saves[] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    SaveTo dialogs(QString::fromLocal8Bit(argv[3]));
    Unshown errors;
    vexmoor::MainWindow window(dialogs, errors);
    auto* const save = window.findChild<QPushButton*>(QStringLiteral("Button2"));
    if (save == nullptr) return 3;
    int stores = 0;
    QTimer next;
    QObject::connect(&next, &QTimer::timeout, [&] {
        window.openFile(saves[stores % 2]);
        save->click();
        if (stores++ == 0 && ::write(3, "r", 1) != 1) ::_exit(4);
    });
    next.start(0);
    return QApplication::exec();
}
