#pragma once

#include <QByteArray>

namespace vexmoor {

// The bytes of the profile file at path (native bytes), at most largest of them. Opened
// without waiting, and read only when it is a regular file: a FIFO or a device named as
// the profile cannot hold the command. Throws AppError "Cannot read the profile ..." with
// the reason, or "The profile ... is too large"; control characters of the name are
// escaped in the message.
QByteArray readProfileFile(const QByteArray& path, qsizetype largest);

}  // namespace vexmoor
