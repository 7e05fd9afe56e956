#pragma once

#include <QStringList>

namespace vexmoor {

// `vexmoor report [--json|--csv] [--days N] [--sessions X] [--min-minutes M] FILE|FOLDER...`:
// loads each save as "Load File" does, runs the analysis and the reload control, and
// prints one row per save. Exit status 0 when every save loaded, 1 otherwise, 2 for a
// bad command line. arguments start with the command's name.
int report(const QStringList& arguments);

}  // namespace vexmoor
