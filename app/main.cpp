#include <QCoreApplication>
#include <cstring>

#include "Cli.h"
#include "WindowApp.h"

// `vexmoor COMMAND ...` runs a command without a window; anything else (nothing, a file
// to open, --help, --version) starts the window.
int main(int argc, char** argv) {
    if (argc > 1 && vexmoor::isCommandName(argv[1])) {
        QCoreApplication app(argc, argv);
        return vexmoor::runCommand(QCoreApplication::arguments().mid(1));
    }
    return vexmoor::runWindowApp(argc, argv);
}
