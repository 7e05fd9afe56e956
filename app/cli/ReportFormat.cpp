#include "app/cli/ReportFormat.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/Utf8Text.h"

namespace vexmoor {

namespace {

// One line of the table as its cells.
using TableLine = std::vector<std::string>;

// The column headings.
TableLine tableHeaders(core::ProfileColumn profile, core::SeriesColumns series) {
    TableLine headers;
    for (const core::ReportColumn& column : core::reportColumns(profile, series))
        headers.emplace_back(column.header);
    return headers;
}

std::string padding(std::size_t width, const std::string& text) {
    const std::size_t shown = core::shownCharacterCount(text);
    return std::string(width > shown ? width - shown : 0, ' ');
}

QByteArray tableLine(const TableLine& line, const std::vector<std::size_t>& widths,
                     core::ProfileColumn profile, core::SeriesColumns series) {
    const std::span<const core::ReportColumn> columns = core::reportColumns(profile, series);
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0) text += "  ";
        if (i + 1 == line.size())
            text += line[i];
        else if (columns[i].align == core::ReportColumn::Align::Left)
            text += line[i] + padding(widths[i], line[i]);
        else
            text += padding(widths[i], line[i]) + line[i];
    }
    return QByteArray::fromStdString(text + '\n');
}

TableLine cellsOf(const core::ReportRow& row, core::ProfileColumn profile,
                  core::SeriesColumns series) {
    return core::tableCells(row, ".", profile, series);
}

}  // namespace

QByteArray csvOutput(const std::string& line, bool toTerminal) {
    if (!toTerminal) return QByteArray::fromStdString(line);
    const std::string_view text = std::string_view(line).substr(0, line.size() - 1);
    return QByteArray::fromStdString(core::escapedControls(text) + '\n');
}

QByteArray table(const std::vector<core::ReportRow>& rows, core::ProfileColumn profile,
                 core::SeriesColumns series) {
    std::vector<TableLine> lines{tableHeaders(profile, series)};
    for (const core::ReportRow& row : rows)
        lines.push_back(cellsOf(row, profile, series));

    std::vector<std::size_t> widths(core::reportColumns(profile, series).size(), 0);
    for (const TableLine& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i)
            if (i == 0 || line.size() == widths.size())
                widths[i] = std::max(widths[i], core::shownCharacterCount(line[i]));

    QByteArray text;
    for (const TableLine& line : lines)
        text += tableLine(line, widths, profile, series);
    return text;
}

TableStream::TableStream(std::size_t fileWidth, core::ProfileColumn profile,
                         core::SeriesColumns series)
    : profile_(profile), series_(series) {
    // Five characters fit a year as -4000, the one usual value wider than its header.
    constexpr std::size_t kNumberWidth = 5;
    for (const std::string& header : tableHeaders(profile_, series_))
        widths_.push_back(std::max(core::shownCharacterCount(header), kNumberWidth));
    widths_[0] = std::max(widths_[0], fileWidth);
}

QByteArray TableStream::header() const {
    return tableLine(tableHeaders(profile_, series_), widths_, profile_, series_);
}

QByteArray TableStream::line(const core::ReportRow& row) const {
    return tableLine(cellsOf(row, profile_, series_), widths_, profile_, series_);
}

}  // namespace vexmoor
