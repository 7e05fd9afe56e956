#include "app/cli/ReportFormat.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/util/Utf8Text.h"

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
    TableBuilder builder(profile, series);
    for (const core::ReportRow& row : rows)
        builder.add(row);
    return builder.text();
}

TableBuilder::TableBuilder(core::ProfileColumn profile, core::SeriesColumns series)
    : profile_(profile), series_(series) {
    const TableLine headers = tableHeaders(profile_, series_);
    for (const std::string& header : headers)
        widths_.push_back(core::shownCharacterCount(header));
}

void TableBuilder::add(const core::ReportRow& row) {
    const TableLine cells = cellsOf(row, profile_, series_);
    std::string packed;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // An error's cell needs no column, but its file widens the first one.
        if (i == 0 || cells.size() == widths_.size())
            widths_[i] = std::max(widths_[i], core::shownCharacterCount(cells[i]));
        if (i > 0) packed += '\0';
        packed += cells[i];
    }
    packed.shrink_to_fit();
    lines_.push_back(std::move(packed));
}

QByteArray TableBuilder::text() const {
    QByteArray text = tableLine(tableHeaders(profile_, series_), widths_, profile_, series_);
    for (const std::string& packed : lines_) {
        TableLine cells;
        for (std::size_t from = 0;;) {
            const std::size_t end = packed.find('\0', from);
            cells.push_back(packed.substr(from, end - from));
            if (end == std::string::npos) break;
            from = end + 1;
        }
        text += tableLine(cells, widths_, profile_, series_);
    }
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
