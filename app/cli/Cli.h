#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace vexmoor {

// True for the names of the commands that run without a window ("expand", "report", "watch").
bool isCommandName(const char* name);

// Runs a command; arguments are the program's arguments as the bytes given, starting with
// the command's name. Returns the exit status.
int runCommand(const QList<QByteArray>& arguments);

// The arguments as text, decoded as the system does (bytes that are not valid UTF-8
// become U+FFFD, so a name among them may no longer reach its file).
QStringList decoded(const QList<QByteArray>& arguments);

}  // namespace vexmoor
