#pragma once

#include <QByteArray>
#include <QList>

namespace vexmoor {

// True when path names a folder (or a link to one).
bool isFolder(const QByteArray& path);

// The saves directly inside a folder, as paths under their own bytes (a name need not be
// valid UTF-8), in byte order of the names: every entry whose name ends in ".sav" in any
// case (core::isSaveFileName) and that is not a folder. Entries that cannot be examined (a dangling
// link) are kept, so that loading them reports why. Throws AppError when the folder cannot be read.
QList<QByteArray> savesInFolder(const QByteArray& folder);

// Whether an entry of that name is a save for savesInFolder, unless it is a folder.
bool hasSaveName(const QByteArray& name);

// The path of the entry name in folder, as savesInFolder gives it.
QByteArray pathInFolder(const QByteArray& folder, const QByteArray& name);

}  // namespace vexmoor
