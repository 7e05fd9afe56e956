#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <string>

namespace vexmoor::testing {

// A small tmpfs mounted on a fresh folder and unmounted at the end: a file system that
// really fills up. Mounting needs root (CAP_SYS_ADMIN); without it mounted() is false and
// whyNot() says why, for the test to skip.
class SmallTmpfs {
  public:
    explicit SmallTmpfs(const char* size) {
        const std::string options = std::string("size=") + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.c_str()) == 0;
        if (!mounted_) whyNot_ = std::strerror(errno);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    ~SmallTmpfs() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    const QByteArray& folder() const { return folder_; }
    QByteArray path(const QByteArray& name) const { return folder_ + '/' + name; }

    // Fills the file system with a filler file until exactly leaveFree bytes (a multiple
    // of the page size) stay free; returns the bytes free afterwards.
    long long fill(long long leaveFree) const {
        const QByteArray filler = path(".filler");
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        static const char chunk[65536] = {};
        long long size = 0;
        for (ssize_t done = 0; (done = ::write(fd, chunk, sizeof chunk)) > 0;)
            size += done;
        const bool freed = ::ftruncate(fd, size - leaveFree) == 0;
        ::close(fd);
        struct statvfs info {};
        if (!freed || ::statvfs(folder_.constData(), &info) != 0) return -1;
        return (long long)info.f_bavail * (long long)info.f_bsize;
    }

  private:
    QTemporaryDir dir_;
    QByteArray folder_ = QFile::encodeName(dir_.path());
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace vexmoor::testing
