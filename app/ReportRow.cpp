#include "ReportRow.h"

#include <QLocale>

#include "AppError.h"
#include "FileTime.h"
#include "HeadlessAnalysis.h"
#include "LoadSequence.h"
#include "MemoryFormView.h"
#include "Regional.h"
#include "SaveFiles.h"
#include "SaveImage.h"

namespace vexmoor {

namespace {

// On the command line the parameters always use the decimal point.
const Regional& commandLineRegional() {
    static const Regional regional = Regional::fromLocale(QLocale::c());
    return regional;
}

}  // namespace

void checkReloadParameters(const SaveImage& image, const ReloadParameterTexts& parameters) {
    // With playing time the allowance is at most the sessions that fit into it, so only
    // the conversions and days × sessions can fail (and a product below the 64-bit range,
    // which every save then meets).
    SaveStats stats;
    stats.playSeconds = 1;
    MemoryFormView view(parameters.days, parameters.sessionsPerDay, parameters.minSessionMinutes);
    SaveAnalysis(image, stats, view, commandLineRegional()).RControl();
}

ReportRow analyseSave(const QByteArray& file, SaveImage& image,
                      const ReloadParameterTexts& parameters) {
    ReportRow row;
    row.file = file;
    HeadlessAnalysis headless(image, commandLineRegional(), parameters.days,
                              parameters.sessionsPerDay, parameters.minSessionMinutes);
    // In the window an error of the control run by ticking the edited mark ends the
    // analysis before the reloads are counted. Here it is kept and the analysis goes on,
    // so that the row shows every statistic; the control at the end of the analysis
    // meets the same error again.
    std::optional<QString> nestedError;
    headless.view.onCheckBoxClick([&] {
        try {
            headless.analysis.Edit6Exit();
        } catch (const AppError& e) {
            if (!nestedError) nestedError = e.message();
        }
    });
    try {
        readSaveFile(image, file);
    } catch (const AppError& e) {
        row.loadError = e.message();
        return row;
    }
    try {
        analyseRead(image, headless.stats, headless.view, headless.analysis);
        if (nestedError) row.controlError = *nestedError;
    } catch (const AppError& e) {
        row.controlError = nestedError.value_or(e.message());
    }

    const MemoryFormView& view = headless.view;
    row.fileTime = localDateTime(image.fileTime());
    row.found = headless.analysis.lastFound();
    row.stats = headless.stats;
    row.edited = view.isChecked();
    if (row.controlError.isEmpty()) row.verdict = headless.analysis.lastVerdict();
    row.turnText = view.text(EditField::Edit1);
    row.yearText = view.text(EditField::Edit5);
    row.playText = view.text(EditField::Edit2).trimmed();
    row.reloadsText = view.text(EditField::Edit3);
    row.sessionText = view.text(EditField::Edit4).trimmed();
    row.percentText = view.text(EditField::Edit9);
    return row;
}

}  // namespace vexmoor
