#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "SaveAnalysis.h"
#include "SaveStats.h"

namespace vexmoor {

class SaveImage;

// The texts of the reload control's three parameters, as the window's fields hold them.
struct ReloadParameterTexts {
    QString days = QStringLiteral("30");
    QString sessionsPerDay = QStringLiteral("1.5");
    QString minSessionMinutes = QStringLiteral("30");
};

// What one save gave the report.
struct ReportRow {
    QByteArray file;  // the path as given or listed, native bytes
    // The save could not be loaded (or the folder read): nothing below is set.
    QString loadError;
    // The reload control failed on this save: the statistics are set, the verdict is not.
    QString controlError;

    QDateTime fileTime;  // local time
    SaveAnalysis::Found found;
    SaveStats stats;
    bool edited = false;
    std::optional<SaveAnalysis::Verdict> verdict;
    // The result fields as the window shows them (empty where it shows nothing).
    QString turnText, yearText, playText, reloadsText, sessionText, percentText;
};

// Runs the reload control once for a save with some playing time, so that parameters
// that would fail it for every save are rejected before any file is read: the three
// texts are converted in the control's own order (days, sessions, minutes) and then
// days × sessions must stay in range. Only a save without playing time can fail beyond
// that. Throws AppError with the control's message.
void checkReloadParameters(const SaveImage& image, const ReloadParameterTexts& parameters);

// Loads file as "Load File" does and analyses it with the parameters. An error of the
// reload control does not end the analysis here: the statistics are completed and the
// row carries the error beside them.
ReportRow analyseSave(const QByteArray& file, SaveImage& image,
                      const ReloadParameterTexts& parameters);

}  // namespace vexmoor
