#pragma once

#include <QByteArray>
#include <QList>

namespace vexmoor {

// Whether the program's arguments (argv[1] on) are for the part without a window: a
// command word ("expand", "report", "watch", "help", "version"), -h/--help or
// -v/--version anywhere before "--", or a first argument that looks like a command word
// (letters, digits and '-') and names no existing file, which runCommand refuses.
// Anything else opens the window.
bool runsWithoutWindow(int argc, char** argv);

// Runs what runsWithoutWindow accepted; arguments are the program's arguments as the bytes
// given, without the program's name. Returns the exit status.
int runCommand(const QList<QByteArray>& arguments);

}  // namespace vexmoor
