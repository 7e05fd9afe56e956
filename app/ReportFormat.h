#pragma once

#include <QByteArray>
#include <vector>

#include "ReportRow.h"

namespace vexmoor {

// The three forms of `vexmoor report`. File names go out under their own bytes where the
// form allows it (table, CSV) and as JSON text with "\udcXX" escapes otherwise; every
// other text is UTF-8.

// One JSON object (one line, with its newline) per save: file, fileTime, gameRecord,
// turn, year, playSeconds, reloads, sessionSeconds, reloadPercent, edited, maxReloads,
// light, and error when there is one. A save that could not be loaded has only file and
// error; one whose reload control failed has maxReloads and light null.
QByteArray jsonLine(const ReportRow& row);

// The CSV header row and one row per save: the JSON fields in the same order, error
// last, empty where JSON has null or nothing.
QByteArray csvHeader();
QByteArray csvLine(const ReportRow& row);

// The table for people: one line of headers and one per save, columns aligned.
QByteArray table(const std::vector<ReportRow>& rows);

// The table one line at a time, for rows that come while a folder is watched: the columns
// are fixed beforehand, the file column fileWidth characters wide and each other as wide
// as its header or a usual value; a longer cell pushes the rest of its line to the right.
class TableStream {
  public:
    explicit TableStream(qsizetype fileWidth);
    QByteArray header() const;
    QByteArray line(const ReportRow& row) const;

  private:
    std::vector<qsizetype> widths_;
};

}  // namespace vexmoor
