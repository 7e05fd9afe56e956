#pragma once

#include <QByteArray>
#include <QString>

namespace vexmoor {

// Files are opened and stored under their native bytes, not under a decoded name: a save
// named in CP1251 or Latin-1 (as unpacked from an old Windows zip) has a name that is not
// valid UTF-8, and decoding it to text and back would reach another file.

// The native bytes of a name given as text (a dialog's choice, a typed path).
QByteArray nativePath(const QString& path);

// A native name as text for messages and fields: UTF-8 decoded, each byte that is not
// part of valid UTF-8 shown as U+FFFD, with the platform's separators.
QString displayPath(const QByteArray& path);

}  // namespace vexmoor
