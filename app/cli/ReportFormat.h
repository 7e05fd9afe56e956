#pragma once

#include <QByteArray>
#include <cstddef>
#include <string>
#include <vector>

#include "core/report/ReportRow.h"

namespace vexmoor {

// The table of `vexmoor report` for people; JSON and CSV lines come from the core
// (core::jsonLine, core::csvLine). Cells are the core's (core::tableCells); file names go
// out as their own bytes, every other text as UTF-8. A column is as wide as it is shown
// (core::shownCharacterCount): text to the left, numbers to the right, and the last cell
// of a line (the light, or an error) is not padded.

// A CSV line (with its newline) as it goes to standard output: unchanged into a file or a
// pipe, and with its control characters escaped as the table's cells are when standard
// output is a terminal, where a name's escape sequence would otherwise run.
QByteArray csvOutput(const std::string& line, bool toTerminal);

// The whole table: one line of headers and one per save, each column as wide as its
// widest cell. A save that could not be loaded has the file and the error only; its error
// needs no column, but its file widens the first one. The profile's column is there only
// when profile says so, the series' columns when series says so.
QByteArray table(const std::vector<core::ReportRow>& rows,
                 core::ProfileColumn profile = core::ProfileColumn::Hidden,
                 core::SeriesColumns series = core::SeriesColumns::Hidden);

// The same table made row by row, for a report of many saves: it keeps only each row's
// cells, packed into one string (a hundred bytes or so for a save), and the widths of the
// columns so far.
class TableBuilder {
  public:
    explicit TableBuilder(core::ProfileColumn profile = core::ProfileColumn::Hidden,
                          core::SeriesColumns series = core::SeriesColumns::Hidden);
    void add(const core::ReportRow& row);
    QByteArray text() const;

  private:
    core::ProfileColumn profile_;
    core::SeriesColumns series_;
    std::vector<std::size_t> widths_;
    std::vector<std::string> lines_;  // each line's cells, separated by NUL (never in a cell)
};

// The table one line at a time, for rows that come while a folder is watched: the columns
// are fixed beforehand, the file column fileWidth characters wide and each other as wide
// as its header or a usual value; a longer cell pushes the rest of its line to the right.
class TableStream {
  public:
    explicit TableStream(std::size_t fileWidth,
                         core::ProfileColumn profile = core::ProfileColumn::Hidden,
                         core::SeriesColumns series = core::SeriesColumns::Hidden);
    QByteArray header() const;
    QByteArray line(const core::ReportRow& row) const;

  private:
    core::ProfileColumn profile_;
    core::SeriesColumns series_;
    std::vector<std::size_t> widths_;
};

}  // namespace vexmoor
