#pragma once

#include <QByteArray>
#include <QList>

namespace vexmoor {

// `vexmoor report [--json|--csv] [--days N] [--sessions X] [--min-minutes M] [--profile FILE]
// [--jobs N] FILE|FOLDER...`: loads each save as "Load File" does ("-": the save on standard
// input), runs the analysis and the reload control, and prints one row per save to
// standard output. arguments are the bytes of the command line, starting with the
// command's name: a file is loaded under its own bytes, which need not be valid UTF-8.
// Exit status 0 when every save was loaded and judged, 1 otherwise, when a FOLDER holds no
// save or when the output cannot be written, 2 for a bad command line.
int report(const QList<QByteArray>& arguments);

}  // namespace vexmoor
