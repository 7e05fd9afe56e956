/*
 * Picks a windowless command by the first argument; expand is carried out here and report is
 * called. The exit status of expand is 0 for success or help, 1 when loading or storing throws
 * AppError, and 2 for wrong usage, which an unknown command returns too.
 */
#include "Cli.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <cstring>

#include "AppError.h"
#include "FilePath.h"
#include "ReportCommand.h"
#include "SaveFiles.h"
#include "SaveImage.h"

namespace vexmoor {

namespace {

// `vexmoor expand IN OUT`: the load of "Load File" followed by the store of "Save File".
int expand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the save IN to OUT expanded (a plain save unchanged), "
                       "with IN's modification time cut to an even second."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The save to read."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The file to write."));
    QTextStream err(stderr);
    // parse() returns on a bad option where process() would end the program, so the message and
    // status 2 are chosen here.
    if (!parser.parse(arguments)) {
        err << "vexmoor expand: " << parser.errorText() << "\n";
        return 2;
    }
    // Tested before the file count, so that --help without files prints the help instead of the
    // usage error.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        err << "usage: vexmoor expand IN OUT\n";
        return 2;
    }
    try {
        SaveImage image;
        // An AppError here skips the store, so OUT is not written from a failed load.
        LoadSaveFile(image, nativePath(files[0]));
        StoreSaveFile(image, nativePath(files[1]));
        return 0;
    } catch (const AppError& e) {
        err << "vexmoor expand: " << e.message() << "\n";
        return 1;
    }
}

}  // namespace

bool isCommandName(const char* name) {
    return std::strcmp(name, "expand") == 0 || std::strcmp(name, "report") == 0;
}

// value(0) is an empty string for an empty list, which ends as an unknown command.
int runCommand(const QStringList& arguments) {
    // The parsers take the command's name as their program name.
    if (arguments.value(0) == QLatin1String("expand")) return expand(arguments);
    if (arguments.value(0) == QLatin1String("report")) return report(arguments);
    QTextStream(stderr) << "vexmoor: unknown command " << arguments.value(0) << "\n";
    return 2;
}

}  // namespace vexmoor
