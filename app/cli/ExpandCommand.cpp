#include "app/cli/ExpandCommand.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCommandLineParser>

#include <new>
#include <optional>

#include "app/cli/CommandLine.h"
#include "app/cli/MemoryLimit.h"
#include "app/cli/OutputChannel.h"
#include "app/folders/SameFile.h"
#include "common/AppError.h"
#include "core/format/SaveImage.h"
#include "core/format/SaveIntegrity.h"
#include "savefile/FilePath.h"
#include "savefile/SaveFiles.h"
#include "savefile/SaveStream.h"
#include "savefile/ZipArchiveFile.h"

namespace vexmoor {

namespace {

const CommandErrors errors("expand");

// The name that stands for standard input (as IN) and standard output (as OUT).
constexpr char kStandardStream[] = "-";

// IN as a file, standard input, or an entry of an archive ("ARCHIVE.zip:PATH").
void load(core::SaveImage& image, const QByteArray& in) {
    if (in == kStandardStream) {
        readSaveStream(image, STDIN_FILENO, in);
        image.commitLoad();
    } else if (const std::optional<ArchiveEntryName> named = archiveEntryName(in)) {
        const ZipArchiveFile archive(named->archive);
        archive.readEntry(image, archive.entryNamed(named->entry));
        image.commitLoad();
    } else {
        LoadSaveFile(image, in);
    }
}

// Whether OUT is the file IN was read from, by whatever name or link (standard input by
// the file redirected into it).
bool writesOverInput(const QByteArray& in, const QByteArray& out) {
    if (out == kStandardStream) return false;
    if (in != kStandardStream) return sameFile(in, out);
    struct stat input;
    struct stat output;
    return ::fstat(STDIN_FILENO, &input) == 0 && ::stat(out.constData(), &output) == 0 &&
           input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

// Standard output gets the image's bytes as they are, with no time and no safe replace:
// what it is redirected to is the caller's. A terminal is refused, not filled with binary.
int writeToStandardOutput(const core::SaveImage& image) {
    if (::isatty(STDOUT_FILENO)) {
        errors.write(QStringLiteral("not writing a save to a terminal; redirect the output"));
        return 1;
    }
    OutputChannel out(STDOUT_FILENO);
    out.write(QByteArrayView(image.data(), image.size()));
    return out.finish() ? 0 : errors.outputFailed(out);
}

}  // namespace

// The load of "Load File" followed by the store of "Save File". The file names are used as
// the bytes given, so that a name that is not valid UTF-8 reaches its own file.
int expand(const QList<QByteArray>& arguments) {
    const QString usage = QStringLiteral("vexmoor expand [--force] IN OUT");
    QCommandLineParser parser;
    describeCommand(parser,
                    QStringLiteral("Writes the save IN to OUT expanded (a plain save unchanged),\n"
                                   "with IN's modification time cut to an even second.\n"
                                   "ARCHIVE.zip:PATH as IN reads the entry PATH of a zip archive.\n"
                                   "- as IN reads standard input, as OUT writes standard output."));
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The save to read."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The file to write."));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("Write a save that is not whole (truncated, damaged, not a Civ3 save) "
                       "over IN itself."));
    parser.addOption(force);

    OutputChannel help(STDOUT_FILENO);
    if (const std::optional<int> status = parseOrAnswer(parser, usage, arguments, help, errors))
        return *status;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        errors.write(QStringLiteral("usage: ") + usage);
        return 2;
    }
    const QByteArray in = files[0].toLatin1();
    const QByteArray out = files[1].toLatin1();
    // The save of an archive's entry never goes over the archive, which holds more.
    if (const std::optional<ArchiveEntryName> named = archiveEntryName(in);
        named && sameFile(named->archive, out)) {
        errors.write(QStringLiteral("not writing a save over the archive %1 it comes from")
                         .arg(displayPath(named->archive)));
        return 1;
    }
    try {
        core::SaveImage image;
        load(image, in);
        const core::Integrity integrity =
            core::readSave(image.data(), image.size(), image.decodeOutcome()).integrity;
        if (integrity != core::Integrity::Ok) {
            const QString reason = QString::fromUtf8(core::integrityText(integrity));
            errors.write(
                QStringLiteral("warning: %1 is not a whole save: %2").arg(displayPath(in), reason));
            // Expanding such a file over itself would leave only what could be read of it.
            if (core::imageLosesInput(image.decodeOutcome()) && !parser.isSet(force) &&
                writesOverInput(in, out)) {
                errors.write(
                    QStringLiteral("not writing over %1 itself (%2); give --force to do it anyway")
                        .arg(displayPath(in), reason));
                return 1;
            }
        }
        if (out == kStandardStream) return writeToStandardOutput(image);
        StoreSaveFile(image, out);
        return 0;
    } catch (const AppError& e) {
        errors.write(e.message());
        return 1;
    } catch (const std::bad_alloc&) {  // the image's buffers, under a limit of the process
        errors.write(notEnoughMemoryMessage());
        return 1;
    }
}

}  // namespace vexmoor
