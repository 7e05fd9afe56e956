#include "app/cli/ExpandCommand.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <new>

#include "app/cli/Cli.h"
#include "app/cli/MemoryLimit.h"
#include "app/common/AppError.h"
#include "app/folders/SameFile.h"
#include "core/SaveImage.h"
#include "core/SaveIntegrity.h"
#include "savefile/FilePath.h"
#include "savefile/SaveFiles.h"

namespace vexmoor {

namespace {

// The arguments that are not options, as given: after "--" every argument is one.
QList<QByteArray> positionalArguments(const QList<QByteArray>& arguments) {
    QList<QByteArray> positional;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (optionsEnded || argument.size() < 2 || !argument.startsWith('-'))
            positional.append(argument);
    }
    return positional;
}

}  // namespace

// The load of "Load File" followed by the store of "Save File". The file names are used as
// the bytes given, so that a name that is not valid UTF-8 reaches its own file.
int expand(const QList<QByteArray>& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the save IN to OUT expanded (a plain save unchanged), "
                       "with IN's modification time cut to an even second."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The save to read."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The file to write."));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("Write a save that is not whole (truncated, damaged, not a Civ3 save) "
                       "over IN itself."));
    parser.addOption(force);
    QTextStream err(stderr);
    if (!parser.parse(decoded(arguments))) {
        err << "vexmoor expand: " << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    const QList<QByteArray> files = positionalArguments(arguments);
    if (files.size() != 2) {
        err << "usage: vexmoor expand [--force] IN OUT\n";
        return 2;
    }
    try {
        core::SaveImage image;
        LoadSaveFile(image, files[0]);
        const core::Integrity integrity =
            core::readSave(image.data(), image.size(), image.decodeOutcome()).integrity;
        if (integrity != core::Integrity::Ok) {
            const QString reason = QString::fromUtf8(core::integrityText(integrity));
            err << "vexmoor expand: warning: " << displayPath(files[0])
                << " is not a whole save: " << reason << "\n";
            // Expanding such a file over itself would leave only what could be read of it.
            if (core::imageLosesInput(image.decodeOutcome()) && !parser.isSet(force) &&
                sameFile(files[0], files[1])) {
                err << "vexmoor expand: not writing over " << displayPath(files[0]) << " itself ("
                    << reason << "); give --force to do it anyway\n";
                return 1;
            }
        }
        StoreSaveFile(image, files[1]);
        return 0;
    } catch (const AppError& e) {
        err << "vexmoor expand: " << e.message() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {  // the image's buffers, under a limit of the process
        err << "vexmoor expand: " << notEnoughMemoryMessage() << "\n";
        return 1;
    }
}

}  // namespace vexmoor
