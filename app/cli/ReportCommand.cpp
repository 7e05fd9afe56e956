#include "app/cli/ReportCommand.h"

#include <unistd.h>
#include <QCommandLineParser>
#include <QStringList>

#include <optional>
#include <vector>

#include "app/cli/OrderedRows.h"
#include "app/cli/OutputChannel.h"
#include "app/cli/ReportFormat.h"
#include "app/cli/ReportOptions.h"
#include "app/cli/ReportRowLoader.h"
#include "app/common/AppError.h"
#include "app/folders/FolderListing.h"
#include "core/ReportRow.h"
#include "core/SaveImage.h"

namespace vexmoor {

namespace {

const CommandErrors errors("report");

// Writes the rows as they come (JSON, CSV) or all at the end (the table, whose columns
// fit the widest cell).
class RowWriter {
  public:
    RowWriter(OutputChannel& out, ReportForm form, core::ProfileColumn profile)
        : out_(out), form_(form), profile_(profile) {
        if (form_ == ReportForm::Csv) out_.write(core::csvHeader(profile_));
    }

    void add(core::ReportRow row) {
        allJudged_ = allJudged_ && row.judged();
        if (form_ == ReportForm::Json) out_.write(core::jsonLine(row));
        if (form_ == ReportForm::Csv) out_.write(core::csvLine(row, profile_));
        if (form_ == ReportForm::Table) rows_.push_back(std::move(row));
    }

    // Whether every save was loaded and judged.
    bool finish() {
        if (form_ == ReportForm::Table) out_.write(table(rows_, profile_));
        out_.finish();
        return allJudged_;
    }

  private:
    OutputChannel& out_;
    ReportForm form_;
    core::ProfileColumn profile_;
    std::vector<core::ReportRow> rows_;
    bool allJudged_ = true;
};

}  // namespace

int report(const QList<QByteArray>& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loads each save as \"Load File\" does and prints its statistics and the reload "
        "control's verdict. A FOLDER stands for every *.sav and *.SAV file directly in it."));
    parser.addHelpOption();
    const ReportOptions options(parser);
    const QCommandLineOption jobsOption(
        QStringLiteral("jobs"),
        QStringLiteral("Load N saves at a time (default: one per processor)."),
        QStringLiteral("N"));
    parser.addOption(jobsOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Saves or folders of saves."),
                                 QStringLiteral("FILE|FOLDER..."));

    OutputChannel out(STDOUT_FILENO);
    if (const std::optional<int> status = parseOrAnswer(parser, arguments, out, errors))
        return *status;
    const QStringList files = parser.positionalArguments();
    bool jobsValid = true;
    const int jobs = parser.isSet(jobsOption) ? parser.value(jobsOption).toInt(&jobsValid)
                                              : availableProcessors();
    if (files.isEmpty() || options.formsConflict() || !jobsValid || jobs < 1) {
        errors.write(
            QStringLiteral("usage: vexmoor report [--json|--csv] [--days N] "
                           "[--sessions X] [--min-minutes M] [--profile FILE] [--jobs N] "
                           "FILE|FOLDER..."));
        return 2;
    }

    // The texts are the same for every save: a parameter that the reload control rejects
    // whatever the save ends the command before any file is read.
    core::ReloadParameters parameters;
    std::optional<core::CompetitionProfile> profile;
    try {
        parameters = checkReloadParameters(options.parameters());
        profile = options.profile();
    } catch (const AppError& e) {
        errors.write(e.message());
        return 2;
    }

    // Every save in command-line order, a folder's in name order; a folder that cannot be
    // listed is a row of its own.
    QList<RowSource> sources;
    for (const QString& text : files) {
        const QByteArray argument = text.toLatin1();
        if (!isFolder(argument)) {
            sources.append({argument, std::nullopt});
            continue;
        }
        try {
            for (const QByteArray& file : savesInFolder(argument))
                sources.append({file, std::nullopt});
        } catch (const AppError& e) {
            sources.append(
                {argument, core::unloadedRow(argument.toStdString(), e.message().toStdString())});
        }
    }

    RowWriter rows(out, options.form(),
                   profile ? core::ProfileColumn::Shown : core::ProfileColumn::Hidden);
    makeRowsInOrder(
        sources, jobs,
        [&](const QByteArray& file, core::SaveImage& image) {
            core::ReportRow row = loadReportRow(file, image, parameters);
            if (profile) core::checkRowProfile(row, *profile);
            return row;
        },
        [&](core::ReportRow row) {
            rows.add(std::move(row));
            return !out.failed();
        });
    const bool allJudged = rows.finish();
    if (out.failed()) return errors.outputFailed(out);
    return allJudged ? 0 : 1;
}

}  // namespace vexmoor
