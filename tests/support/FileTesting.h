#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/format/SaveImage.h"

namespace vexmoor::testing {

// Writes bytes to a new or existing file.
inline bool writeFile(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool whole = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && whole;
}

// The names in a folder, sorted.
inline QList<QByteArray> namesIn(const QByteArray& folder) {
    QList<QByteArray> found;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") found.append(name);
        }
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A scratch folder whose files are named by native bytes, as the code under test names
// them, so that names that are not valid UTF-8 can be made and checked.
class Scratch {
  public:
    Scratch() { dir_.setAutoRemove(false); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    // Removed by bytes: Qt, which decodes the names, cannot remove those not in UTF-8.
    ~Scratch() {
        ::nftw(
            folder_.constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    QByteArray path(const QByteArray& name) const { return folder_ + '/' + name; }
    const QByteArray& folder() const { return folder_; }

    // Writes bytes to a new or existing file and returns its path (empty on failure).
    QByteArray write(const QByteArray& name, const QByteArray& bytes) const {
        const QByteArray file = path(name);
        return writeFile(file, bytes) ? file : QByteArray();
    }

    // The names in the folder: a store must leave no temporary file behind.
    QList<QByteArray> names() const { return namesIn(folder_); }

  private:
    QTemporaryDir dir_;
    QByteArray folder_ = QFile::encodeName(dir_.path());
};

// The contents of a file, or "<missing>" when it cannot be read.
inline QByteArray contents(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<missing>";
    QByteArray bytes;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

inline struct stat statusOf(const QByteArray& path) {
    struct stat info {};
    ::lstat(path.constData(), &info);
    return info;
}

inline bool setModified(const QByteArray& path, std::int64_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

// Puts /dev/null back if a test replaced it by a file, as a store that took any path
// for a file once did as root; without it, every later program on the machine would
// write into that file.
class DevNullGuard {
  public:
    DevNullGuard() = default;
    DevNullGuard(const DevNullGuard&) = delete;
    DevNullGuard& operator=(const DevNullGuard&) = delete;
    ~DevNullGuard() {
        struct stat info {};
        if (::lstat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode)) return;
        ::remove("/dev/null");
        ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3));
        ::chmod("/dev/null", 0666);  // mknod's mode is cut by the umask
    }
};

inline QByteArray imageBytes(const core::SaveImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), image.size());
}

}  // namespace vexmoor::testing
