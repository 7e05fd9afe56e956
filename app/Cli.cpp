#include "Cli.h"
namespace vexmoor {
int runCommand(const QStringList&) {
    return 0;
}
}  // namespace vexmoor
