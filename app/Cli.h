#pragma once

#include <QStringList>

namespace vexmoor {

// True for the names of the commands that run without a window ("expand", "report").
bool isCommandName(const char* name);

// Runs a command; arguments start with the command's name. Returns the exit status.
int runCommand(const QStringList& arguments);

}  // namespace vexmoor
