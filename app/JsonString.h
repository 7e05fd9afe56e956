#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vexmoor {

// A JSON string, quotes included, for bytes that are mostly UTF-8 (a file name, a
// message): valid UTF-8 is copied, '"', '\' and control characters are escaped, and each
// byte outside valid UTF-8 becomes "\udcXX", the lone surrogate that Python's
// "surrogateescape" decoding gives that byte. The output is always valid UTF-8 and JSON,
// and os.fsencode() of the parsed text gives the original bytes back.
QByteArray jsonString(QByteArrayView bytes);

}  // namespace vexmoor
