#pragma once

#include <QByteArray>
#include <QList>

namespace vexmoor {

// `vexmoor watch [--json|--csv] [--days N] [--sessions X] [--min-minutes M] [--profile FILE]
// FOLDER`:
// prints a report row for each save that appears or changes in FOLDER once it has stopped
// changing, until Ctrl+C (SIGINT) or SIGTERM. Saves already there are not printed until
// they change. Each row is written as soon as it is made; the table has its header once,
// at the start, and fixed columns. arguments are the bytes of the command line, starting
// with the command's name. Exit status 0 when stopped by a signal, 1 when the folder
// cannot be read or watched, is removed while watched, or the output cannot be written,
// 2 for a bad command line.
int watch(const QList<QByteArray>& arguments);

}  // namespace vexmoor
