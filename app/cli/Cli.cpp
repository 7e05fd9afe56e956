#include "app/cli/Cli.h"

#include <QTextStream>
#include <cstring>

#include "app/cli/ExpandCommand.h"
#include "app/cli/ReportCommand.h"
#include "app/cli/WatchCommand.h"
#include "savefile/FilePath.h"

namespace vexmoor {

bool isCommandName(const char* name) {
    return std::strcmp(name, "expand") == 0 || std::strcmp(name, "report") == 0 ||
           std::strcmp(name, "watch") == 0;
}

int runCommand(const QList<QByteArray>& arguments) {
    // The parsers take the command's name as their program name.
    if (arguments.value(0) == "expand") return expand(arguments);
    if (arguments.value(0) == "report") return report(arguments);
    if (arguments.value(0) == "watch") return watch(arguments);
    QTextStream(stderr) << "vexmoor: unknown command " << displayPath(arguments.value(0)) << "\n";
    return 2;
}

QStringList decoded(const QList<QByteArray>& arguments) {
    QStringList texts;
    for (const QByteArray& argument : arguments)
        texts.append(QString::fromLocal8Bit(argument));
    return texts;
}

}  // namespace vexmoor
