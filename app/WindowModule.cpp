// The window as a module of its own: `vexmoor` loads it only to open the window, so that the
// commands start without the GUI libraries.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdlib>

#include "WindowApp.h"

namespace {

// With VEXMOOR_EXIT_AFTER_FIRST_FRAME set, the program ends as soon as the first widget has
// been painted: benchmarks time the way to the first frame as a whole process.
class FirstFrameExit : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !exiting_) {
            exiting_ = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

  private:
    bool exiting_ = false;
};

void installFirstFrameExit() {
    if (std::getenv("VEXMOOR_EXIT_AFTER_FIRST_FRAME") == nullptr) return;
    qApp->installEventFilter(new FirstFrameExit(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstFrameExit)

extern "C" __attribute__((visibility("default"))) int vexmoorRunWindow(int* argc, char** argv) {
    return vexmoor::runWindowApp(*argc, argv);
}
