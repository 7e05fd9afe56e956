#pragma once

#include <QLabel>

namespace vexmoor {

// A label of the window: plain text, word-wrapped at blanks, each line aligned as a whole.
// Unlike QLabel, a line's width counts the blanks it ends with, as far as they fit: the
// captions use runs of blanks to pad their lines ("     Max session per day     (...)"),
// and counting the padding on both sides keeps the visible words centred.
class CaptionLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vexmoor
