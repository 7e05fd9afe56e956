// The yardstick of the first-frame benchmark: a bare Qt window with one label, which ends
// right after its first frame, as `vexmoor` does with VEXMOOR_EXIT_AFTER_FIRST_FRAME set.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

class ExitAfterPaint : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    bool event(QEvent* event) override {
        const bool handled = QLabel::event(event);
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return handled;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ExitAfterPaint label(QStringLiteral("Vexmoor"));
    label.show();
    return QApplication::exec();
}
