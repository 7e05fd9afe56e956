#include "app/cli/ReportCommand.h"

#include <unistd.h>
#include <QCommandLineParser>
#include <QStringList>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "app/cli/MemoryLimit.h"
#include "app/cli/OrderedRows.h"
#include "app/cli/OutputChannel.h"
#include "app/cli/ReportFormat.h"
#include "app/cli/ReportOptions.h"
#include "app/cli/ReportRowLoader.h"
#include "app/folders/FolderListing.h"
#include "common/AppError.h"
#include "core/format/SaveImage.h"
#include "core/judge/SeriesGroups.h"
#include "core/report/ReportRow.h"
#include "core/report/SeriesRows.h"
#include "savefile/FilePath.h"
#include "savefile/ZipArchiveFile.h"

namespace vexmoor {

namespace {

const CommandErrors errors("report");

// Writes the rows as they come (JSON, CSV) or all at the end (the table, whose columns
// fit the widest cell). Series are written whole, each once all its saves are judged.
class RowWriter {
  public:
    RowWriter(OutputChannel& out, ReportForm form, core::ProfileColumn profile,
              core::SeriesColumns series)
        : out_(out), form_(form), profile_(profile), series_(series) {
        if (form_ == ReportForm::Csv) out_.write(core::csvHeader(profile_, series_));
    }

    void add(core::ReportRow row) {
        allJudged_ = allJudged_ && row.judged();
        if (form_ == ReportForm::Json) out_.write(core::jsonLine(row));
        if (form_ == ReportForm::Csv)
            out_.write(csvOutput(core::csvLine(row, profile_, series_), toTerminal_));
        if (form_ == ReportForm::Table) table_.add(row);
    }

    // Series number as judgeSeries gives it; the table has it under its heading.
    void addSeries(std::int32_t number, std::vector<core::ReportRow> rows) {
        allContinuous_ = allContinuous_ && core::continuous(rows);
        if (form_ == ReportForm::Table) {
            if (seriesWritten_++ > 0) out_.write("\n");
            out_.write(QByteArray::fromStdString(core::seriesHeading(number, rows) + '\n'));
            out_.write(table(rows, profile_, series_));
        }
        for (core::ReportRow& row : rows) {
            allJudged_ = allJudged_ && row.judged();
            if (form_ != ReportForm::Table) add(std::move(row));
        }
    }

    // Whether every save was loaded and judged, and every series is continuous.
    bool finish() {
        if (form_ == ReportForm::Table && series_ == core::SeriesColumns::Hidden)
            out_.write(table_.text());
        out_.finish();
        return allJudged_ && allContinuous_;
    }

  private:
    OutputChannel& out_;
    ReportForm form_;
    core::ProfileColumn profile_;
    core::SeriesColumns series_;
    const bool toTerminal_ = ::isatty(STDOUT_FILENO) == 1;
    TableBuilder table_{profile_};  // the rows of a table without series, till the end
    bool allJudged_ = true;
    bool allContinuous_ = true;
    int seriesWritten_ = 0;
};

// Adds the rows of an archive's saves to sources, each folder in it a series of its own
// (core::SeriesGroups, known by key, the archive's place among the arguments, and their
// paths); an archive that cannot be read is a row of its own, and so
// is the end of a directory that ends early. False when it holds no save, which is told.
bool addArchive(const QByteArray& path, std::vector<RowSource>& sources,
                std::vector<int>& seriesOfSource, core::SeriesGroups& groups,
                const std::string& key) {
    const auto unloaded = [&](const QString& message) {
        sources.push_back({path,
                           std::make_shared<const core::ReportRow>(
                               core::unloadedRow(path.toStdString(), message.toStdString())),
                           nullptr});
        seriesOfSource.push_back(groups.ofFolder(key) - 1);
    };
    std::shared_ptr<const ZipArchiveFile> archive;
    try {
        archive = std::make_shared<const ZipArchiveFile>(path);
    } catch (const AppError& e) {
        unloaded(e.message());
        return true;
    }
    const std::vector<core::ZipSave> saves = core::savesInZip(archive->directory());
    sources.reserve(sources.size() + saves.size());
    seriesOfSource.reserve(sources.capacity());
    for (const core::ZipSave& save : saves) {
        // Each folder of the archive is a series, known by the archive's place and its path.
        const int series = groups.ofFolder(key + '\0' + std::string(save.folder)) - 1;
        const core::ZipEntry& entry = archive->directory().entries[save.entry];
        sources.push_back(
            {archive->entryPath(entry), nullptr,
             std::make_shared<const ArchiveEntry>(ArchiveEntry{archive, save.entry})});
        seriesOfSource.push_back(series);
    }
    if (!archive->directory().fault.empty()) {
        unloaded(archive->faultMessage());
    } else if (saves.empty()) {
        errors.write(QStringLiteral("no saves in ") + displayPath(path));
        return false;
    }
    return true;
}

}  // namespace

int report(const QList<QByteArray>& arguments) {
    const QString usage = QStringLiteral(
        "vexmoor report [--json|--csv] [--days N] [--sessions X] [--min-minutes M] "
        "[--profile FILE] [--jobs N] [--series] FILE|FOLDER|ARCHIVE.zip...");
    QCommandLineParser parser;
    describeCommand(
        parser,
        QStringLiteral(
            "Loads each save as \"Load File\" does and prints its statistics and the reload\n"
            "control's verdict. A FOLDER stands for every file directly in it whose name\n"
            "ends in .sav, in any case (.SAV, .Sav), an ARCHIVE.zip for every such save in\n"
            "it (rows named ARCHIVE.zip/PATH); - reads a save from standard input."));
    const ReportOptions options(parser);
    const QCommandLineOption jobsOption(
        QStringLiteral("jobs"),
        QStringLiteral("Load N saves at a time (default: one per processor)."),
        QStringLiteral("N"));
    parser.addOption(jobsOption);
    const QCommandLineOption seriesOption(
        QStringLiteral("series"),
        QStringLiteral("Check the saves as one game's series: each FOLDER is one series, as is "
                       "each folder in an ARCHIVE.zip, and the FILE arguments together one more. "
                       "Each save is judged against the one "
                       "before it by turn and playing time; the exit status is 1 when a series "
                       "is not continuous."));
    parser.addOption(seriesOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Saves, folders or zip archives of saves."),
                                 QStringLiteral("FILE|FOLDER|ARCHIVE.zip..."));

    OutputChannel out(STDOUT_FILENO);
    if (const std::optional<int> status = parseOrAnswer(parser, usage, arguments, out, errors))
        return *status;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        errors.write(QStringLiteral("usage: ") + usage);
        return 2;
    }
    if (files.count(QLatin1String(kStandardInput)) > 1) {
        errors.write(QStringLiteral("- (standard input) can be given only once"));
        return 2;
    }
    int jobs = availableProcessors();
    if (parser.isSet(jobsOption)) {
        bool jobsValid = false;
        jobs = parser.value(jobsOption).toInt(&jobsValid);
        if (!jobsValid || jobs < 1) {
            errors.write(QStringLiteral("--jobs takes a whole number from 1 up, not '%1'")
                             .arg(typedText(parser.value(jobsOption))));
            return 2;
        }
    }
    const std::optional<ReportSetup> setup = options.setup(errors);
    if (!setup) return 2;

    const bool bySeries = parser.isSet(seriesOption);
    const std::optional<core::CompetitionProfile>& profile = setup->profile;
    const core::ReloadParameters& parameters = setup->parameters;
    // A folder of any size under any limit of memory: what cannot be had, the listing of a
    // folder, an image, a row, ends the command with the one message, never an abort.
    try {
        // Every save in command-line order, a folder's in name order, an archive's folder by
        // folder (core::savesInZip); a folder or archive that cannot be read is a row of its
        // own, and one that holds no save is told on stderr. With --series the series are the
        // core's (SeriesGroups): each folder argument is one, even one named twice, each
        // folder in an archive too, and the files together are one more.
        std::vector<RowSource> sources;
        std::vector<int> seriesOfSource;  // the index of each source's series
        core::SeriesGroups groups;
        bool emptyFolder = false;
        for (qsizetype position = 0; position < files.size(); ++position) {
            const QByteArray argument = files[position].toLatin1();
            if (argument != kStandardInput && isZipName(argument) && !isFolder(argument)) {
                if (!addArchive(argument, sources, seriesOfSource, groups,
                                std::to_string(position)))
                    emptyFolder = true;
                continue;
            }
            if (argument == kStandardInput || !isFolder(argument)) {
                sources.push_back({argument, nullptr, nullptr});
                seriesOfSource.push_back(groups.ofLooseFile() - 1);
                continue;
            }
            // Known by its position: the same folder named twice is two series.
            const int series = groups.ofFolder(std::to_string(position)) - 1;
            try {
                const QList<QByteArray> saves = savesInFolder(argument);
                if (saves.isEmpty()) {
                    errors.write(QStringLiteral("no saves in ") + displayPath(argument));
                    emptyFolder = true;
                }
                sources.reserve(sources.size() + std::size_t(saves.size()));
                seriesOfSource.reserve(sources.capacity());
                for (const QByteArray& file : saves) {
                    sources.push_back({file, nullptr, nullptr});  // the path's bytes are shared
                    seriesOfSource.push_back(series);
                }
            } catch (const AppError& e) {
                sources.push_back({argument,
                                   std::make_shared<const core::ReportRow>(core::unloadedRow(
                                       argument.toStdString(), e.message().toStdString())),
                                   nullptr});
                seriesOfSource.push_back(series);
            }
        }

        RowWriter rows(out, options.form(), setup->profileColumn(),
                       bySeries ? core::SeriesColumns::Shown : core::SeriesColumns::Hidden);
        // A series is judged once all its saves are read; until then its rows wait here.
        std::vector<std::vector<core::ReportRow>> series(
            std::size_t(bySeries ? groups.count() : 0));
        std::size_t taken = 0;
        // As many jobs as the process may map, fewer still when images or threads are
        // refused; the rows stay the same.
        makeRowsInOrder(
            sources, jobsWithinAddressSpace(jobs),
            [&](const RowSource& source, core::SaveImage& image) {
                core::ReportRow row =
                    source.archived ? loadArchivedRow(*source.archived->archive,
                                                      source.archived->entry, image, parameters)
                                    : loadReportRow(source.file, image, parameters);
                if (profile) core::checkRowProfile(row, *profile);
                return row;
            },
            [&](core::ReportRow row) {
                if (bySeries)
                    series[std::size_t(seriesOfSource[taken++])].push_back(std::move(row));
                else
                    rows.add(std::move(row));
                return !out.failed();
            });
        for (std::size_t i = 0; i < series.size() && !out.failed(); ++i)
            rows.addSeries(std::int32_t(i + 1), core::judgeSeries(std::move(series[i]),
                                                                  std::int32_t(i + 1), parameters));
        const bool allJudged = rows.finish();
        if (out.failed()) return errors.outputFailed(out);
        return allJudged && !emptyFolder ? 0 : 1;
    } catch (const AppError& e) {
        errors.write(e.message());
        return 1;
    } catch (const std::bad_alloc&) {  // the images were had: what grows with the saves
        errors.write(notEnoughMemoryMessage(Shortage::Growth));
        return 1;
    }
}

}  // namespace vexmoor
