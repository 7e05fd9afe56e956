#pragma once

#include <QString>
#include <QWidget>

#include "core/SaveIntegrity.h"

class QFormLayout;
class QLabel;

namespace vexmoor {

// The window's "Details" below the form: what a referee checks besides the reloads (the
// integrity, the game's version, settings and state, its fingerprint and the marks of
// outside tools), one labelled line each, in the texts of the report's keys; "—" where
// the save holds no value. A last line tells what the window is watching, while it is.
class DetailsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit DetailsPanel(QWidget* parent = nullptr);

    // The facts of the save now loaded.
    void showReading(const core::SaveReading& reading);
    // The watch line: hidden when status is empty.
    void showWatchStatus(const QString& status);

  private:
    QFormLayout* form_ = nullptr;
    QList<QLabel*> values_;  // in the order of the facts
    QLabel* watchStatus_ = nullptr;
};

}  // namespace vexmoor
