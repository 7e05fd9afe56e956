#include "savefile/FilePath.h"

#include <QDir>
#include <QFile>

namespace vexmoor {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString displayPath(const QByteArray& path) {
    // Qt's UTF-8 decoder puts U+FFFD in place of each byte it cannot decode.
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

}  // namespace vexmoor
