#include <QCoreApplication>

#include "app/WindowLoader.h"
#include "app/cli/Cli.h"

// `vexmoor COMMAND ...`, help, the version and a mistyped command run without a window;
// anything else (nothing, a file to open) starts the window, from a module loaded only
// then: a command does not pay for loading the GUI libraries, and needs no display.
int main(int argc, char** argv) {
    if (vexmoor::runsWithoutWindow(argc, argv)) {
        // File names are taken as the bytes given: Qt's decoding of the arguments would
        // lose those of a name that is not valid UTF-8.
        QList<QByteArray> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.append(QByteArray(argv[i]));
        QCoreApplication app(argc, argv);
        return vexmoor::runCommand(arguments);
    }
    return vexmoor::runWindowFromModule(argc, argv);
}
