#pragma once
#include <QStringList>
namespace vexmoor {
// Runs a command-line command (arguments without the program name); returns the exit status.
int runCommand(const QStringList& arguments);
}  // namespace vexmoor
