/*
 * Turns report rows into bytes for the JSON, CSV and table forms; it writes nothing itself. JSON
 * and CSV share fieldsOf, which lists a row's named values, and differ in how they write each
 * value and treat absent ones. The table has its own path: tableCells makes the cells and
 * tableLine pads them to given widths. Those widths are measured from all rows by table, or fixed
 * in advance by TableStream when the rows are not yet known.
 */
#include "ReportFormat.h"

#include <QLocale>
#include <algorithm>
#include <variant>

#include "JsonString.h"
#include "Utf8Text.h"

namespace vexmoor {

namespace {

// A value as JSON and CSV write it: null, a flag, an integer, a real, or text (bytes,
// UTF-8 except in a file name).
using Value = std::variant<std::monostate, bool, qint64, double, QByteArray>;

// name points to a string literal, so a Field can be copied freely without owning it.
struct Field {
    const char* name;
    Value value;
};

// csvHeader and csvLine both follow this list, which keeps values under their headers. A name
// added to fieldsOf but not here appears in JSON only.
constexpr const char* kFieldNames[] = {
    "file",        "fileTime", "gameRecord",     "turn",          "year",
    "playSeconds", "reloads",  "sessionSeconds", "reloadPercent", "edited",
    "maxReloads",  "light",    "error"};

// ButtonFace gives an empty text. That differs from a row without a verdict, whose light is null
// in JSON.
const char* lightName(LightColor light) {
    switch (light) {
        case LightColor::Green:
            return "green";
        case LightColor::Yellow:
            return "yellow";
        case LightColor::Red:
            return "red";
        case LightColor::ButtonFace:
            break;
    }
    return "";
}

// Gives the fewest digits that read back as the same double, so 12.5 is written as 12.5 without
// trailing zeros.
QByteArray realText(double value) {
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// The fields of a row in kFieldNames order; those a row does not have are left out.
std::vector<Field> fieldsOf(const ReportRow& row) {
    // A row that could not be loaded ends here, so the code below may rely on its found data and
    // statistics.
    if (!row.loadError.isEmpty()) return {{"file", row.file}, {"error", row.loadError.toUtf8()}};
    const bool game = row.found.gameRecord;
    // A default Value holds monostate, which is null. Taking qint64 makes sure that turn and year
    // become integers and not another alternative of the variant.
    const auto ifGame = [game](qint64 value) { return game ? Value(value) : Value(); };
    std::vector<Field> fields{
        {"file", row.file},
        {"fileTime", row.fileTime.toString(Qt::ISODate).toUtf8()},
        {"gameRecord", game},
        {"turn", ifGame(row.found.turnAsRead)},
        {"year", ifGame(row.stats.year)},
        {"playSeconds", qint64(row.stats.playSeconds)},
        {"reloads", qint64(row.stats.reloads)},
        {"sessionSeconds", qint64(row.stats.sessionSeconds)},
        {"reloadPercent", double(row.stats.reloadPercent)},
        {"edited", row.edited},
        {"maxReloads", row.verdict ? Value(qint64(row.verdict->maxReloads)) : Value()},
        {"light", row.verdict ? Value(QByteArray(lightName(row.verdict->light))) : Value()},
    };
    // A failed reload control does not discard the row: the statistics stay and the error is added
    // at the end, as in kFieldNames.
    if (!row.controlError.isEmpty()) fields.push_back({"error", row.controlError.toUtf8()});
    return fields;
}

// visit picks the overload for the type held, so a flag is written as true or false and never as 1
// or 0.
QByteArray jsonValue(const Value& value) {
    struct Writer {
        QByteArray operator()(std::monostate) const { return "null"; }
        QByteArray operator()(bool flag) const { return flag ? "true" : "false"; }
        QByteArray operator()(qint64 number) const { return QByteArray::number(number); }
        QByteArray operator()(double number) const { return realText(number); }
        QByteArray operator()(const QByteArray& text) const { return jsonString(text); }
    };
    return std::visit(Writer{}, value);
}

QByteArray csvValue(const Value& value) {
    struct Writer {
        QByteArray operator()(std::monostate) const { return {}; }
        QByteArray operator()(bool flag) const { return flag ? "true" : "false"; }
        QByteArray operator()(qint64 number) const { return QByteArray::number(number); }
        QByteArray operator()(double number) const { return realText(number); }
        QByteArray operator()(const QByteArray& text) const {
            // Looking at single bytes is enough: in UTF-8 a byte of a longer character never
            // equals one of these ASCII characters, and a file name in another encoding is passed
            // on byte for byte.
            const bool plain = !text.contains(',') && !text.contains('"') && !text.contains('\n') &&
                               !text.contains('\r');
            if (plain) return text;
            // Works on a copy because replace changes its object and text is const. For example,
            // a"b,c becomes "a""b,c".
            return '"' + QByteArray(text).replace("\"", "\"\"") + '"';
        }
    };
    return std::visit(Writer{}, value);
}

// Counts shown characters and not bytes, since a letter such as é takes two bytes in UTF-8 and
// would shift the columns. A width of 7 and a count of 4 give 3 spaces; a cell wider than its
// column gives none.
QByteArray padding(qsizetype width, QByteArrayView text) {
    return QByteArray(std::max<qsizetype>(0, width - shownCharacterCount(text)), ' ');
}

// One line of the table as its cells.
using TableLine = std::vector<QByteArray>;

const TableLine& tableHeaders() {
    static const TableLine headers{"File",        "Turn",     "Year",   "Play time",   "Reloads",
                                   "Per session", "Reload %", "Edited", "Max reloads", "Light"};
    return headers;
}

// A save that could not be loaded has the file and the error only.
TableLine tableCells(const ReportRow& row) {
    // Just two cells, and table tells such a line from a full one by that number. A row whose
    // control failed keeps all ten: Max reloads is empty and the error takes the place of the
    // light.
    if (!row.loadError.isEmpty()) return {row.file, "error: " + row.loadError.toUtf8()};
    return {row.file,
            row.turnText.toUtf8(),
            row.yearText.toUtf8(),
            row.playText.toUtf8(),
            row.reloadsText.toUtf8(),
            row.sessionText.toUtf8(),
            row.percentText.toUtf8(),
            row.edited ? "yes" : "no",
            row.verdict ? QByteArray::number(row.verdict->maxReloads) : "",
            row.verdict ? QByteArray(lightName(row.verdict->light))
                        : "error: " + row.controlError.toUtf8()};
}

// The file name is left-aligned, the numbers right-aligned; the last cell of a line (the
// light, or an error) is not padded.
QByteArray tableLine(const TableLine& line, const std::vector<qsizetype>& widths) {
    QByteArray text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // In an error line the message is the second and last cell, so it goes unpadded behind the
        // file column and its length disturbs nothing. widths needs an entry for each cell that is
        // padded.
        const bool last = i + 1 == line.size();
        if (i > 0) text += "  ";
        if (i == 0) {
            text += line[i];
            if (!last) text += padding(widths[i], line[i]);
        } else if (last) {
            text += line[i];
        } else {
            text += padding(widths[i], line[i]) + line[i];
        }
    }
    return text + '\n';
}

}  // namespace

QByteArray jsonLine(const ReportRow& row) {
    QByteArray line = "{";
    for (const Field& field : fieldsOf(row)) {
        // The opening brace is already there, so a size above 1 means that a field has been
        // written and a comma is due.
        if (line.size() > 1) line += ',';
        line += '"';
        line += field.name;
        line += "\":";
        line += jsonValue(field.value);
    }
    return line + "}\n";
}

QByteArray csvHeader() {
    QByteArray line;
    for (const char* name : kFieldNames) {
        if (!line.isEmpty()) line += ',';
        line += name;
    }
    return line + '\n';
}

QByteArray csvLine(const ReportRow& row) {
    const std::vector<Field> fields = fieldsOf(row);
    QByteArray line;
    // A flag is used because the line may still be empty after the first field, and testing for
    // that would lose a comma.
    bool first = true;
    for (const char* name : kFieldNames) {
        if (!first) line += ',';
        first = false;
        // Compares the characters through string_view; two const char pointers would be compared
        // by address. A field not found leaves its column empty, so a save that failed to load has
        // its file, 12 commas and the error.
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) {
            return std::string_view(f.name) == name;
        });
        if (field != fields.end()) line += csvValue(field->value);
    }
    return line + '\n';
}

QByteArray table(const std::vector<ReportRow>& rows) {
    // The headers go in as the first line, so they are measured like the rows and no column is
    // narrower than its title.
    std::vector<TableLine> lines{tableHeaders()};
    for (const ReportRow& row : rows)
        lines.push_back(tableCells(row));

    // A line of a save that could not be loaded has the file and the error only; its
    // error needs no column, but its file widens the first one.
    std::vector<qsizetype> widths(tableHeaders().size(), 0);
    for (const TableLine& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i)
            if (i == 0 || line.size() == widths.size())
                widths[i] = std::max(widths[i], shownCharacterCount(line[i]));

    QByteArray text;
    for (const TableLine& line : lines)
        text += tableLine(line, widths);
    return text;
}

TableStream::TableStream(qsizetype fileWidth) {
    // Five characters fit a year as -4000, the one usual value wider than its header.
    constexpr qsizetype kNumberWidth = 5;
    // Each column gets the larger of its header and 5: Turn grows from 4 to 5, while Play time
    // stays at 9.
    for (const QByteArray& header : tableHeaders())
        widths_.push_back(std::max(shownCharacterCount(header), kNumberWidth));
    // fileWidth can only widen the first column. Since File already has 5, a fileWidth of 3
    // changes nothing and 20 gives 20.
    widths_[0] = std::max(widths_[0], fileWidth);
}

QByteArray TableStream::header() const {
    return tableLine(tableHeaders(), widths_);
}

// The widths never change after construction, so lines made at different times stay aligned with
// the header and with each other, as long as their cells fit.
QByteArray TableStream::line(const ReportRow& row) const {
    return tableLine(tableCells(row), widths_);
}

}  // namespace vexmoor
