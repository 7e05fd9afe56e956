#include "Cli.h"

#include <cstring>

namespace vexmoor {

bool isCommandName(const char* name) {
    return std::strcmp(name, "expand") == 0 || std::strcmp(name, "report") == 0;
}

int runCommand(const QStringList&) {
    return 0;
}

}  // namespace vexmoor
