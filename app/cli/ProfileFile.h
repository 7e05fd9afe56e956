#pragma once

#include <QByteArray>

namespace vexmoor {

// The bytes of the profile file at path (native bytes), at most largest + 1 of them, so
// that the reader tells a file longer than largest. Opened without waiting, and read only
// when it is a regular file: a FIFO or a device named as the profile cannot hold the
// command. Throws AppError "Cannot read the profile ..." with the reason; control
// characters of the name are escaped in the message.
QByteArray readProfileFile(const QByteArray& path, qsizetype largest);

}  // namespace vexmoor
