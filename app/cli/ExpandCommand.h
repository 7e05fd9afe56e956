#pragma once

#include <QByteArray>
#include <QList>

namespace vexmoor {

// `vexmoor expand [--force] IN OUT`: IN loaded as "Load File" does and stored to OUT as "Save
// File" does; "-" as IN is standard input, as OUT standard output (never a terminal).
// arguments start with the command's name, as the bytes given. Exit status 0 on success,
// 1 when IN cannot be loaded or OUT written, 2 for a bad command line.
int expand(const QList<QByteArray>& arguments);

}  // namespace vexmoor
