/*
 * Runs the report command from its arguments to its exit status, without a window. The options and
 * the three parameters are checked first and folders are expanded into files; analyseSave then
 * loads and analyses one file after another and copies the outcome into a Row. JSON and CSV rows
 * are written as they come, while table rows wait for the end. The CSV line is built from the JSON
 * object, so toJson decides the values for both, whereas the table shows the texts taken from the
 * form view. A save that fails with an AppError becomes a Row with its error set, and the run goes
 * on.
 */
#include "ReportCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include "AppError.h"
#include "FilePath.h"
#include "FileTime.h"
#include "HeadlessAnalysis.h"
#include "LoadSequence.h"
#include "NumberText.h"
#include "Regional.h"
#include "SaveAnalysis.h"
#include "SaveImage.h"

namespace vexmoor {

namespace {

// Held as text because HeadlessAnalysis takes them in that form, as the window's edit fields would
// give them. They must be numbers with a decimal point; report checks this before the first save.
struct Parameters {
    QString days = QStringLiteral("30");
    QString sessionsPerDay = QStringLiteral("1.5");
    QString minSessionMinutes = QStringLiteral("30");
};

// What one save gave, with the texts the window would show.
struct Row {
    QString file;
    // The other forms test this to choose between an error row and a full one. When it is set, the
    // members below still have their initial values and must not be shown as results.
    QString error;  // empty when the save was loaded and analysed
    QDateTime fileTime;
    bool gameRecord = false;
    std::int32_t turn = 0;  // as read, before an out-of-range turn is taken as 0
    SaveStats stats;
    bool edited = false;
    SaveAnalysis::Verdict verdict;
    QString turnText, yearText, playText, reloadsText, sessionText, percentText, maxReloadsText;
};

// The switch has no default, so that a compiler can warn when a LightColor is added without a name
// here. ButtonFace gives an empty text, which JSON writes as "" and not as null.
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

// On the command line the parameters always use the decimal point.
const Regional& commandLineRegional() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for each analysis that uses it. The C locale makes "1.5" mean the same whatever the
    // user's system settings are.
    static const Regional regional = Regional::fromLocale(QLocale::c());
    return regional;
}

// Loads one save into image, which the caller reuses for the next, so whatever is needed later has
// to be copied into the Row before returning. Only an AppError is turned into an error row;
// another exception passes through to the caller.
Row analyseSave(const QString& file, SaveImage& image, const Parameters& parameters) {
    Row row;
    row.file = file;
    HeadlessAnalysis headless(image, commandLineRegional(), parameters.days,
                              parameters.sessionsPerDay, parameters.minSessionMinutes);
    // Read-only names for the parts of headless. The load below changes the same objects, so after
    // it these show the new results.
    const SaveStats& stats = headless.stats;
    const MemoryFormView& view = headless.view;
    const SaveAnalysis& analysis = headless.analysis;
    try {
        loadAndAnalyse(nativePath(file), image, headless.stats, headless.view, headless.analysis);
    } catch (const AppError& e) {
        // Nothing else is copied after a failure, since the view and the statistics may not belong
        // to this file.
        row.error = e.message();
        return row;
    }
    row.fileTime = localDateTime(image.fileTime());
    // lastFound and lastVerdict describe the latest run of this analysis, so they are read only
    // after loadAndAnalyse has returned normally.
    row.gameRecord = analysis.lastFound().gameRecord;
    row.turn = analysis.lastFound().turnAsRead;
    row.stats = stats;
    row.edited = view.isChecked();
    row.verdict = analysis.lastVerdict();
    row.turnText = view.text(EditField::Edit1);
    row.yearText = view.text(EditField::Edit5);
    // Blanks around the text would count towards the column width in printTable, which does its
    // own alignment. The session text is trimmed for the same reason.
    row.playText = view.text(EditField::Edit2).trimmed();
    row.reloadsText = view.text(EditField::Edit3);
    row.sessionText = view.text(EditField::Edit4).trimmed();
    row.percentText = view.text(EditField::Edit9);
    row.maxReloadsText = view.text(EditField::Edit10);
    return row;
}

// Saves directly inside a folder, in name order; anything else as given.
QStringList expandFolders(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments) {
        // isDir is also false for a path that does not exist, so such a path is kept and gets its
        // own row from analyseSave instead of vanishing from the report.
        if (!QFileInfo(argument).isDir()) {
            files << argument;
            continue;
        }
        const QDir folder(argument);
        // Hidden files are asked for explicitly because entryList leaves them out otherwise.
        // Subfolders are not searched.
        QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const QString& name) {
                                       // Only these two spellings count: "a.sav" and "a.SAV" stay,
                                       // "a.Sav" is dropped. The test is made here because QDir's
                                       // own name filters ignore case by default.
                                       return !name.endsWith(QLatin1String(".sav")) &&
                                              !name.endsWith(QLatin1String(".SAV"));
                                   }),
                    names.end());
        // Orders by character code, so "B.sav" comes before "a.sav" on every system. Only the
        // names within one folder are sorted; the arguments keep the order in which they were
        // given.
        std::sort(names.begin(), names.end());
        for (const QString& name : names)
            files << folder.filePath(name);
    }
    return files;
}

// A failed save has just the two keys file and error. In a full row a default QJsonValue is null,
// so turn and year are null when there is no game record, which keeps them distinct from a real 0.
QJsonObject toJson(const Row& row) {
    if (!row.error.isEmpty()) return {{"file", row.file}, {"error", row.error}};
    return {
        {"file", row.file},
        {"fileTime", row.fileTime.toString(Qt::ISODate)},
        {"gameRecord", row.gameRecord},
        {"turn", row.gameRecord ? QJsonValue(row.turn) : QJsonValue()},
        {"year", row.gameRecord ? QJsonValue(row.stats.year) : QJsonValue()},
        {"playSeconds", row.stats.playSeconds},
        {"reloads", row.stats.reloads},
        {"sessionSeconds", row.stats.sessionSeconds},
        {"reloadPercent", double(row.stats.reloadPercent)},
        {"edited", row.edited},
        {"maxReloads", qint64(row.verdict.maxReloads)},
        {"light", lightName(row.verdict.light)},
    };
}

// The column order of the CSV. It has to be listed because QJsonObject keeps its keys sorted by
// name and not in the order toJson gives them. Each name must match its key in toJson exactly, or
// the column stays empty without an error.
const QStringList kFieldNames{"file",          "fileTime",    "gameRecord", "turn",
                              "year",          "playSeconds", "reloads",    "sessionSeconds",
                              "reloadPercent", "edited",      "maxReloads", "light",
                              "error"};

// Quotes a field only when a comma, a quote or a line break would otherwise split it, and doubles
// the quotes inside. For example, a"b,c becomes "a""b,c". The text is taken by value because
// replace changes it in place.
QString csvField(QString text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// One CSV line with the fields of the JSON form, in kFieldNames order.
QString toCsv(const Row& row) {
    const QJsonObject json = toJson(row);
    QStringList fields;
    for (const QString& name : kFieldNames) {
        // A key the row does not have gives an undefined value. Like null it is neither bool nor
        // double, and its toString is empty, so each line has 13 fields whether the save loaded or
        // not.
        const QJsonValue value = json.value(name);
        QString text;
        if (value.isBool())
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (value.isDouble())
            text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            text = value.toString();
        fields << csvField(text);
    }
    return fields.join(QLatin1Char(','));
}

// Needs all rows at once, because the column widths come from the longest cell. With no rows only
// the headers are printed.
void printTable(QTextStream& out, const std::vector<Row>& rows) {
    const QStringList headers{"File",        "Turn",     "Year",   "Play time",   "Reloads",
                              "Per session", "Reload %", "Edited", "Max reloads", "Light"};
    std::vector<QStringList> lines;
    for (const Row& row : rows) {
        if (!row.error.isEmpty()) {
            // Two cells instead of ten. The code below recognises an error line by this count, so
            // a full row must keep as many cells as there are headers.
            lines.push_back({row.file, QStringLiteral("error: ") + row.error});
            continue;
        }
        lines.push_back({row.file, row.turnText, row.yearText, row.playText, row.reloadsText,
                         row.sessionText, row.percentText,
                         row.edited ? QStringLiteral("yes") : QStringLiteral("no"),
                         row.maxReloadsText, lightName(row.verdict.light)});
    }
    std::vector<qsizetype> widths;
    for (const QString& h : headers)
        widths.push_back(h.size());
    // Error lines are left out here, or a long message in their second cell would widen the Turn
    // column.
    for (const QStringList& line : lines)
        if (line.size() == headers.size())
            for (qsizetype i = 0; i < line.size(); ++i)
                widths[i] = std::max(widths[i], line[i].size());
    // File names of error lines do count. With the names "a.sav" and "long-name.sav" the first
    // column is 13 wide even if the second save failed, and its message starts after that column.
    for (const QStringList& line : lines)
        widths[0] = std::max(widths[0], line[0].size());

    // The file name is left-aligned, the numbers right-aligned.
    const auto print = [&](const QStringList& line) {
        QStringList cells;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const bool last = i + 1 == line.size();
            if (i == 0)
                cells << (last ? line[i] : line[i].leftJustified(widths[i]));
            else if (line.size() != headers.size() || i + 1 == headers.size())
                cells << line[i];  // an error message, or the light, needs no padding
            else
                cells << line[i].rightJustified(widths[i]);
        }
        out << cells.join(QStringLiteral("  ")) << "\n";
    };
    print(headers);
    for (const QStringList& line : lines)
        print(line);
}

}  // namespace

int report(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loads each save as \"Load File\" does and prints its statistics and the reload "
        "control's verdict. A FOLDER stands for every *.sav and *.SAV file directly in it."));
    parser.addHelpOption();
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("One JSON object per line."));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Comma-separated values with a header row."));
    const QCommandLineOption days(QStringLiteral("days"),
                                  QStringLiteral("Playing period in days (30)."),
                                  QStringLiteral("N"), QStringLiteral("30"));
    const QCommandLineOption sessions(QStringLiteral("sessions"),
                                      QStringLiteral("Most sessions per day (1.5)."),
                                      QStringLiteral("X"), QStringLiteral("1.5"));
    const QCommandLineOption minMinutes(QStringLiteral("min-minutes"),
                                        QStringLiteral("Least minutes per session (30)."),
                                        QStringLiteral("M"), QStringLiteral("30"));
    parser.addOptions({json, csv, days, sessions, minMinutes});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Saves or folders of saves."),
                                 QStringLiteral("FILE|FOLDER..."));

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Unlike process, parse neither prints nor exits on an error, so the message and status 2 are
    // given here.
    if (!parser.parse(arguments)) {
        err << "vexmoor report: " << parser.errorText() << "\n";
        return 2;
    }
    // Tested before the check for files, so that --help works without one.
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (parser.positionalArguments().isEmpty() || (parser.isSet(json) && parser.isSet(csv))) {
        err << "usage: vexmoor report [--json|--csv] [--days N] [--sessions X] "
               "[--min-minutes M] FILE|FOLDER...\n";
        return 2;
    }

    const Parameters parameters{parser.value(days), parser.value(sessions),
                                parser.value(minMinutes)};
    // The results are thrown away; the calls are made for the AppError they raise on unusable
    // parameters. Without this, a mistyped option would be reported once per save as if the saves
    // were at fault.
    try {
        checkedMultiply(StrToInt(parameters.days),
                        StrToFloat(parameters.sessionsPerDay, QLatin1Char('.')));
        StrToInt(parameters.minSessionMinutes);
    } catch (const AppError& e) {
        err << "vexmoor report: " << e.message() << "\n";
        return 2;
    }

    SaveImage image;
    std::vector<Row> rows;
    if (parser.isSet(csv)) out << kFieldNames.join(QLatin1Char(',')) << "\n";
    for (const QString& file : expandFolders(parser.positionalArguments())) {
        rows.push_back(analyseSave(file, image, parameters));
        if (parser.isSet(json))
            out << QJsonDocument(toJson(rows.back())).toJson(QJsonDocument::Compact) << "\n";
        else if (parser.isSet(csv))
            out << toCsv(rows.back()) << "\n";
        // Hands each finished row on at once, so that a reader on a pipe need not wait for the
        // remaining saves.
        out.flush();
    }
    if (!parser.isSet(json) && !parser.isSet(csv)) printTable(out, rows);

    // Folders without any save give no rows, and all_of is true for an empty range, so the status
    // is then 0.
    const bool allLoaded =
        std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.error.isEmpty(); });
    return allLoaded ? 0 : 1;
}

}  // namespace vexmoor
