#pragma once

#include <QByteArray>
#include <QString>

#include "core/format/SaveImage.h"
#include "core/judge/ReloadControl.h"
#include "core/report/ReportRow.h"
#include "savefile/ZipArchiveFile.h"

namespace vexmoor {

// The texts of the reload control's three parameters, as the command line gives them.
struct ReloadParameterTexts {
    QString days;
    QString sessionsPerDay;
    QString minSessionMinutes;
};

// The parameters of a report, which always use the decimal point: the texts converted in
// the reload control's order (days, sessions, minutes), and refused when the control fails
// with them for every save (core::parseReportParameters). Throws AppError with the
// control's message.
core::ReloadParameters checkReloadParameters(const ReloadParameterTexts& texts);

// The file name that stands for standard input ("./-" names a file called "-").
inline constexpr char kStandardInput[] = "-";

// Loads file as "Load File" does (kStandardInput: the save on standard input) and gives its
// row of the report, judged with parameters. A save that cannot be loaded gives a row with
// the reason.
core::ReportRow loadReportRow(const QByteArray& file, core::SaveImage& image,
                              const core::ReloadParameters& parameters);

// The same for the save that entry of archive holds: its row is named archive/entry.
core::ReportRow loadArchivedRow(const ZipArchiveFile& archive, std::size_t entry,
                                core::SaveImage& image, const core::ReloadParameters& parameters);

}  // namespace vexmoor
