#pragma once

#include <QString>
#include <QWidget>

#include "core/format/SaveIntegrity.h"
#include "core/report/ReportRow.h"

class QFormLayout;
class QLabel;

namespace vexmoor {

// The window's "Details" below the form: what a referee checks besides the reloads (the
// integrity, the game's version, settings and state, its fingerprint and the marks of
// outside tools, and the year and reloads with what the form's numbers do not say), one
// labelled line each, in the texts of the report's keys; "—" where the save holds no value.
// While a watched folder is one game, two lines tell the interval since the save before and
// its continuity; a last line tells what the window is watching.
class DetailsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit DetailsPanel(QWidget* parent = nullptr);

    // The facts of the save now loaded.
    void showReading(const core::SaveReading& reading);
    // The interval and continuity lines of a save's row in a series; hidden without one.
    void showSeriesPlace(const core::ReportRow* row);
    // The watch line: hidden when status is empty.
    void showWatchStatus(const QString& status);

  private:
    QFormLayout* form_ = nullptr;
    QList<QLabel*> values_;  // in the order of the facts
    QLabel* interval_ = nullptr;
    QLabel* continuity_ = nullptr;
    QLabel* watchStatus_ = nullptr;
};

}  // namespace vexmoor
