#pragma once

#include <QString>

class QWidget;

namespace vexmoor {

// Shows an error to the user; behind an interface so that tests read the message
// instead of facing a modal box.
class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    // text is shown as given (see errorBoxText).
    virtual void showError(QWidget* parent, const QString& text) = 0;
};

// A modal message box captioned with the application title, with an error icon and OK.
class MessageBoxErrorReporter : public ErrorReporter {
  public:
    void showError(QWidget* parent, const QString& text) override;
};

// The text of the box for an error message: a "." is appended when the last character
// comes after "." in character-code order ("abc" gives "abc."; "x.", "x)" and "'x'" stay).
QString errorBoxText(const QString& message);

}  // namespace vexmoor
