#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace vexmoor {

// Runs a piece of start-up work right after the window's first paint, from the event
// loop: the window appears before work that it does not need for its first frame
// (loading a save named at start, translations, the icon theme). Deletes itself then.
class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QWidget& window, std::function<void()> work);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    std::function<void()> work_;
};

}  // namespace vexmoor
