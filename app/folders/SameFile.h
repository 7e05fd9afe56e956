#pragma once

#include <sys/stat.h>
#include <QByteArray>

namespace vexmoor {

// Whether two native paths name one existing file (the same device and inode), whatever
// links, "..", or spellings lead there.
inline bool sameFile(const QByteArray& first, const QByteArray& second) {
    struct stat a;
    struct stat b;
    return ::stat(first.constData(), &a) == 0 && ::stat(second.constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace vexmoor
