#include "app/cli/WatchCommand.h"

#include <unistd.h>
#include <QCommandLineParser>
#include <QEventLoop>
#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "app/cli/CommandLine.h"
#include "app/cli/MemoryLimit.h"
#include "app/cli/OutputChannel.h"
#include "app/cli/ReportFormat.h"
#include "app/cli/ReportOptions.h"
#include "app/cli/ReportRowLoader.h"
#include "app/cli/StopSignals.h"
#include "app/folders/FolderWatcher.h"
#include "common/AppError.h"
#include "core/format/SaveImage.h"
#include "core/report/ReportRow.h"
#include "core/report/SeriesRows.h"
#include "core/util/Utf8Text.h"

namespace vexmoor {

namespace {

const CommandErrors errors("watch");

// The table's file column fits the saves there at the start and names somewhat longer
// than the game's own ("Gandhi of the Indians, 1340 AD.SAV").
std::size_t fileColumnWidth(const QByteArray& folder, const QList<QByteArray>& saves) {
    constexpr std::size_t kUsualNameWidth = 36;
    const auto shownWidth = [](const QByteArray& name) {
        return core::shownCharacterCount(core::escapedControls(name.toStdString()));
    };
    std::size_t width = shownWidth(folder) + 1 + kUsualNameWidth;
    for (const QByteArray& path : saves)
        width = std::max(width, shownWidth(path));
    return width;
}

// Writes each row at once, in the chosen form; CSV and the table have a header first.
class RowStream {
  public:
    RowStream(OutputChannel& out, ReportForm form, std::size_t fileWidth,
              core::ProfileColumn profile, core::SeriesColumns series)
        : out_(out),
          form_(form),
          profile_(profile),
          series_(series),
          table_(fileWidth, profile, series) {
        if (form_ == ReportForm::Csv) out_.write(core::csvHeader(profile_, series_));
        if (form_ == ReportForm::Table) out_.write(table_.header());
    }

    void add(const core::ReportRow& row) {
        if (form_ == ReportForm::Json) out_.write(jsonLine(row));
        if (form_ == ReportForm::Csv)
            out_.write(csvOutput(csvLine(row, profile_, series_), toTerminal_));
        if (form_ == ReportForm::Table) out_.write(table_.line(row));
    }

  private:
    OutputChannel& out_;
    ReportForm form_;
    core::ProfileColumn profile_;
    core::SeriesColumns series_;
    const bool toTerminal_ = ::isatty(STDOUT_FILENO) == 1;
    TableStream table_;
};

}  // namespace

int watch(const QList<QByteArray>& arguments) {
    const QString usage = QStringLiteral(
        "vexmoor watch [--json|--csv] [--days N] [--sessions X] [--min-minutes M] "
        "[--profile FILE] [--series] FOLDER");
    QCommandLineParser parser;
    describeCommand(
        parser,
        QStringLiteral(
            "Prints a report row for each save (a name that ends in .sav, in any case) that\n"
            "appears or changes directly in FOLDER, once it has stopped changing, until stopped\n"
            "with Ctrl+C. Saves already there are printed only when they change."));
    const ReportOptions options(parser);
    const QCommandLineOption seriesOption(
        QStringLiteral("series"),
        QStringLiteral("Check the folder's saves as one game's series: each new save is judged "
                       "against the one before it by turn and playing time, the saves already "
                       "there included."));
    parser.addOption(seriesOption);
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder to watch."));

    OutputChannel out(STDOUT_FILENO);
    if (const std::optional<int> status = parseOrAnswer(parser, usage, arguments, out, errors))
        return *status;
    const QStringList folders = parser.positionalArguments();
    if (folders.size() != 1) {
        errors.write(QStringLiteral("usage: ") + usage);
        return 2;
    }
    const std::optional<ReportSetup> setup = options.setup(errors);
    if (!setup) return 2;
    const core::ReloadParameters& parameters = setup->parameters;
    const std::optional<core::CompetitionProfile>& profile = setup->profile;

    std::unique_ptr<core::SaveImage> saveImage;
    try {
        saveImage = std::make_unique<core::SaveImage>();
    } catch (const std::bad_alloc&) {
        errors.write(notEnoughMemoryMessage());
        return 1;
    }
    core::SaveImage& image = *saveImage;

    const QByteArray folder = folders.front().toLatin1();
    QEventLoop loop;
    try {
        // Taken before the watch starts: a Ctrl+C from then on ends the command in order.
        StopSignals stopSignals;
        FolderWatcher watcher(folder);
        const QList<QByteArray> saves = watcher.start();
        const bool bySeries = parser.isSet(seriesOption);
        RowStream rows(out, options.form(), fileColumnWidth(folder, saves), setup->profileColumn(),
                       bySeries ? core::SeriesColumns::Shown : core::SeriesColumns::Hidden);
        // The saves already there begin the series; they are read, not printed.
        core::SeriesLog series(1, parameters);
        if (bySeries)
            for (const QByteArray& path : saves)
                series.addEarlier(core::seriesEntry(loadReportRow(path, image, parameters)));

        QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, [&] { loop.exit(0); });
        QObject::connect(&watcher, &FolderWatcher::folderLost, &loop, [&](const QString& message) {
            errors.write(message);
            loop.exit(1);
        });
        // The watch goes on, listing the folder on a timer: said once, on stderr.
        QObject::connect(&watcher, &FolderWatcher::limitReached, &loop,
                         [&](const QString& message) { errors.write(message); });
        // Nothing may leave a slot by an exception: memory that runs out ends the watch.
        const auto rowOfSettled = [&](const QByteArray& path) {
            if (out.failed()) return;
            core::ReportRow row = loadReportRow(path, image, parameters);
            if (profile) core::checkRowProfile(row, *profile);
            // Changed while it was read: what was read may be incomplete. The save is
            // reported once it has settled again.
            if (!watcher.unchangedSinceSettled(path)) return;
            // A save that reads as not whole may be one whose writer paused: it is shown,
            // with its integrity, once it has stayed so for the longer wait.
            const bool notWhole = row.loadError.empty() && row.integrity != core::Integrity::Ok;
            if (notWhole && !watcher.unchangedForNotWholeSettleTime(path)) return;
            if (bySeries) row.series = series.add(core::seriesEntry(row));
            rows.add(row);
            if (out.failed()) loop.exit(1);
        };
        QObject::connect(&watcher, &FolderWatcher::saveSettled, &loop, [&](const QByteArray& path) {
            try {
                rowOfSettled(path);
            } catch (const std::bad_alloc&) {
                errors.write(notEnoughMemoryMessage(Shortage::Growth));
                loop.exit(1);
            }
        });
        if (out.failed()) return errors.outputFailed(out);
        const int status = loop.exec();
        if (out.failed() || !out.finish()) return errors.outputFailed(out);
        return status;
    } catch (const AppError& e) {
        errors.write(e.message());
        return 1;
    } catch (const std::bad_alloc&) {
        errors.write(notEnoughMemoryMessage(Shortage::Growth));
        return 1;
    }
}

}  // namespace vexmoor
