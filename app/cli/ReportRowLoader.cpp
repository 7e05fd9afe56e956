#include "app/cli/ReportRowLoader.h"

#include <unistd.h>
#include <QDateTime>

#include "common/AppError.h"
#include "core/format/SaveIntegrity.h"
#include "core/util/CoreError.h"
#include "core/util/FileTimeText.h"
#include "savefile/FileTime.h"
#include "savefile/SaveFiles.h"
#include "savefile/SaveStream.h"

namespace vexmoor {

core::ReloadParameters checkReloadParameters(const ReloadParameterTexts& texts) {
    try {
        return core::parseReportParameters(texts.days.toStdString(),
                                           texts.sessionsPerDay.toStdString(),
                                           texts.minSessionMinutes.toStdString(), ".");
    } catch (const core::CoreError& e) {
        throw AppError(QString::fromStdString(e.message()));
    }
}

namespace {

// The row of the save just read into image's spare buffer.
core::ReportRow committedRow(const QByteArray& file, core::SaveImage& image,
                             const core::ReloadParameters& parameters) {
    image.commitLoad();
    const core::SaveReading reading =
        core::readSave(image.data(), image.size(), image.decodeOutcome());
    // The instant with the offset of the local time zone at that instant.
    const std::string fileTime =
        core::fileTimeText(image.fileTime(), localDateTime(image.fileTime()).offsetFromUtc());
    return core::judgedRow(file.toStdString(), fileTime, reading, parameters);
}

}  // namespace

core::ReportRow loadReportRow(const QByteArray& file, core::SaveImage& image,
                              const core::ReloadParameters& parameters) {
    try {
        if (file == kStandardInput)
            readSaveStream(image, STDIN_FILENO, file);
        else
            readSaveFile(image, file);
    } catch (const AppError& e) {
        return core::unloadedRow(file.toStdString(), e.message().toStdString());
    }
    return committedRow(file, image, parameters);
}

core::ReportRow loadArchivedRow(const ZipArchiveFile& archive, std::size_t entry,
                                core::SaveImage& image, const core::ReloadParameters& parameters) {
    const core::ZipEntry& zipEntry = archive.directory().entries[entry];
    const QByteArray file = archive.entryPath(zipEntry);
    try {
        archive.readEntry(image, zipEntry);
    } catch (const AppError& e) {
        return core::unloadedRow(file.toStdString(), e.message().toStdString());
    }
    return committedRow(file, image, parameters);
}

}  // namespace vexmoor
