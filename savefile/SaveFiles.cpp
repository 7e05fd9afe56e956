#include "savefile/SaveFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "common/AppError.h"
#include "core/util/CoreError.h"
#include "core/util/FileMessages.h"
#include "savefile/FilePath.h"
#include "savefile/StoreSignals.h"

namespace vexmoor {

namespace {

// Links followed at most before a store gives up, as the kernel does (ELOOP).
constexpr int kMaxLinks = 40;
// Temporary names are made of the stored file's name cut to this many bytes, so that
// they stay within the 255 bytes a name may have.
constexpr qsizetype kMaxNameStem = 200;
// Direct writes go in whole blocks of this size (a multiple of any disk's logical block),
// and only for images at least this large: below, the page cache costs little.
constexpr std::size_t kDirectBlock = 4096;
constexpr std::size_t kDirectAtLeast = std::size_t(1) << 20;

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const char* what, const QString& name, const QString& why) {
    throw AppError(QStringLiteral("Cannot %1 \"%2\": %3").arg(QLatin1String(what), name, why));
}

// Closes a descriptor when it goes out of scope; release() hands it over unclosed.
class Descriptor {
  public:
    Descriptor(SystemCalls& calls, int fd) : calls_(calls), fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) calls_.close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    SystemCalls& calls_;
    int fd_;
};

// Reads exactly length bytes from the start of the file and checks that no more follow.
void readExactly(SystemCalls& calls, int fd, std::uint8_t* destination, std::int64_t length,
                 const QString& name) {
    const QString changed = QString::fromUtf8(core::kFileChangedWhileRead.data(),
                                              qsizetype(core::kFileChangedWhileRead.size()));
    std::int64_t done = 0;
    while (done < length) {
        const ssize_t got = uninterrupted(
            [&] { return calls.read(fd, destination + done, std::size_t(length - done)); });
        if (got < 0) fail("read", name, reason(errno));
        if (got == 0) fail("read", name, changed);  // shorter than when it was opened
        done += got;
    }
    std::uint8_t beyond = 0;
    const ssize_t got = uninterrupted([&] { return calls.read(fd, &beyond, 1); });
    if (got < 0) fail("read", name, reason(errno));
    if (got > 0) fail("read", name, changed);  // it grew
}

bool hasCompressedHeader(SystemCalls& calls, int fd, const QString& name) {
    std::uint8_t header[2] = {};
    const ssize_t got = uninterrupted([&] { return calls.pread(fd, header, sizeof header, 0); });
    if (got < 0) fail("read", name, reason(errno));
    // A file that shrank below two bytes meanwhile is caught by the read that follows.
    return got == 2 && core::isCompressedHeader(header[0], header[1]);
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// What a store replaces: the file at path, or the end of the chain of symbolic links
// that starts there (so that the link stays a link). Sets exists and, when it is true,
// info for that file.
QByteArray storeTarget(SystemCalls& calls, QByteArray path, const QString& name, struct stat& info,
                       bool& exists) {
    for (int links = 0; links <= kMaxLinks; ++links) {
        if (calls.lstat(path.constData(), &info) != 0) {
            if (errno != ENOENT) fail("write", name, reason(errno));
            exists = false;  // a new file, or a link to one yet to be made
            return path;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            return path;
        }
        QByteArray target(qsizetype(std::max<off_t>(info.st_size, 4095)) + 1, '\0');
        const ssize_t length = calls.readlink(path.constData(), target.data(), target.size());
        if (length < 0) fail("write", name, reason(errno));
        if (length == target.size()) fail("write", name, reason(ENAMETOOLONG));
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    fail("write", name, reason(ELOOP));
}

// The new file of a store is named ".NAME.vexmoor-TAG.tmp": the stored file's name and a
// tag that keeps stores apart. Its store holds a lock on it (flock) from before it writes
// anything until the file is renamed into place or removed, so that another store, in any
// process or PID namespace (a sandboxed window, a container sharing the folder), knows
// that it is alive; process ids do not tell that across namespaces.
constexpr char kNewFileMark[] = ".vexmoor-";
constexpr char kNewFileEnd[] = ".tmp";

// Whether name is one a store gives its new file: ".NAME.vexmoor-TAG.tmp", TAG digits and
// lowercase letters (earlier versions wrote "PID-TAG", a number before it: taken too).
bool isNewFileName(const QByteArray& name) {
    if (!name.startsWith('.') || !name.endsWith(kNewFileEnd)) return false;
    const qsizetype mark = name.lastIndexOf(kNewFileMark);
    if (mark <= 0) return false;
    QByteArray tag = name.mid(mark + qsizetype(sizeof kNewFileMark) - 1)
                         .chopped(qsizetype(sizeof kNewFileEnd) - 1);
    const auto isTag = [](const QByteArray& text, bool lettersToo) {
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), [&](char c) {
            return (c >= '0' && c <= '9') || (lettersToo && c >= 'a' && c <= 'z');
        });
    };
    if (const qsizetype dash = tag.indexOf('-'); dash >= 0) {
        if (!isTag(tag.left(dash), false)) return false;
        tag = tag.mid(dash + 1);
    }
    return isTag(tag, true);
}

bool sameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the new file at path when no store holds its lock: its store ended without
// removing it (SIGKILL, a crash, a power cut). The lock is taken here while the file is
// removed, so its maker, should it have made the file a moment ago and not locked it yet,
// finds it taken and starts again under another name. A file that cannot be opened or
// locked (another user's, a file system without locks) stays. Nothing here fails a store.
void removeIfUnlocked(SystemCalls& calls, const QByteArray& path) {
    const int fd =
        calls.open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) return;
    const Descriptor file(calls, fd);
    struct stat opened {};
    struct stat named {};
    if (calls.fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    if (calls.flock(fd, LOCK_EX | LOCK_NB) != 0) return;  // its store is alive
    // Still the file opened: not renamed into place meanwhile, nor replaced.
    if (calls.lstat(path.constData(), &named) == 0 && sameInode(named, opened))
        calls.unlink(path.constData());
}

// Removes the new files that stores which ended without removing them left in folder.
void removeLeftNewFiles(SystemCalls& calls, const QByteArray& folder) {
    DIR* const listing = calls.opendir(folder.constData());
    if (!listing) return;
    while (const dirent* entry = calls.readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (isNewFileName(name)) removeIfUnlocked(calls, folder + '/' + name);
    }
    calls.closedir(listing);
}

// The new file of a store, removed again unless it was renamed into place. It is locked
// through a descriptor of its own, so that the lock outlasts the checked close of the
// written one and holds until the file is renamed or removed.
class PendingFile {
  public:
    PendingFile(SystemCalls& calls, const StoreSignals& stopSignals, const QByteArray& target,
                const QString& name)
        : calls_(calls), signals_(stopSignals), name_(name) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const QByteArray stem =
            folderOf(target) + "/." + nameOf(target).left(kMaxNameStem) + kNewFileMark;
        for (unsigned attempt = 0;; ++attempt) {
            const std::uint64_t tag =
                (std::uint64_t(now.tv_sec) << 30 ^ std::uint64_t(now.tv_nsec)) + attempt;
            path_ = stem + QByteArray::number(qulonglong(tag), 36) + kNewFileEnd;
            fd_ = calls_.open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 && holdLock()) return;
            if (fd_ >= 0) {  // taken by another store's clean-up, which removes it
                calls_.close(fd_);
                fd_ = -1;
                if (attempt == 100) fail("write", name_, reason(EAGAIN));
                continue;
            }
            const int error = errno;
            // A folder that is there and still gives ENOENT for a new name (/proc, /sys)
            // does not make files: "No such file or directory" would name the wrong thing.
            struct stat folder {};
            if (error == ENOENT && calls_.lstat(folderOf(target).constData(), &folder) == 0 &&
                S_ISDIR(folder.st_mode))
                fail("write", name_, QStringLiteral("its folder takes no new files"));
            if (error != EEXIST || attempt == 100) fail("write", name_, reason(error));
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() {
        if (fd_ >= 0) calls_.close(fd_);
        if (!placed_) calls_.unlink(path_.constData());
        if (lockFd_ >= 0) calls_.close(lockFd_);  // after the file is gone or in place
    }

    // Each step throws AppError with the system's reason when it fails.
    void takeOwnerAndMode(const struct stat& existing) {
        struct stat created {};
        check(calls_.fstat(fd_, &created) == 0);
        if (created.st_uid != existing.st_uid || created.st_gid != existing.st_gid) {
            // Only root may give a file away; anyone else stores it as their own.
            if (calls_.fchown(fd_, existing.st_uid, existing.st_gid) != 0) check(errno == EPERM);
        }
        check(calls_.fchmod(fd_, existing.st_mode & 07777) == 0);
    }

    // A large image is written past the page cache as far as whole blocks go: straight from
    // its page-aligned buffer to the disk, with no copy into the cache and no dirty pages
    // left for the sync to flush (about a third of an expand's time for a 12 MB save). A
    // file system that refuses that gets the bytes the usual way.
    void writeImage(const std::uint8_t* bytes, std::size_t count) {
        const std::size_t blocks = count & ~(kDirectBlock - 1);
        if (blocks >= kDirectAtLeast && std::uintptr_t(bytes) % kDirectBlock == 0 &&
            setDirect(true)) {
            const std::size_t done = writeDirect(bytes, blocks);
            setDirect(false);
            bytes += done;
            count -= done;
        }
        write(bytes, count);
    }

    void write(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            const ssize_t done = uninterrupted([&] {
                stopWhenAsked();
                return calls_.write(fd_, bytes, count);
            });
            if (done == 0) errno = ENOSPC;  // no progress: the disk takes no more
            check(done > 0);
            bytes += done;
            count -= std::size_t(done);
        }
    }

    void setModified(std::int64_t secondsSinceEpoch) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(secondsSinceEpoch), 0}};
        check(calls_.futimens(fd_, times) == 0);
    }

    void sync() {
        stopWhenAsked();
        check(calls_.fsync(fd_) == 0);
    }

    void close() {
        const int fd = fd_;
        fd_ = -1;  // closed even when close reports an error
        check(calls_.close(fd) == 0);
    }

    void renameOver(const QByteArray& target) {
        stopWhenAsked();
        check(calls_.rename(path_.constData(), target.constData()) == 0);
        placed_ = true;
    }

  private:
    void check(bool succeeded) const {
        if (!succeeded) fail("write", name_, reason(errno));
    }

    // Locks the file just made, through a descriptor of its own. False when another
    // store's clean-up holds the lock, or removed the file before the lock was had: it is
    // not ours to write then. A file system without locks (ENOLCK, EOPNOTSUPP) lets no
    // clean-up take one either, so the store goes on without.
    bool holdLock() {
        const int lock = calls_.fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (lock < 0) abandon(errno);
        if (calls_.flock(lock, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            calls_.close(lock);
            return error != EWOULDBLOCK && error != EINTR;
        }
        lockFd_ = lock;
        struct stat opened {};
        struct stat named {};
        if (calls_.fstat(fd_, &opened) != 0) abandon(errno);
        if (calls_.lstat(path_.constData(), &named) == 0 && sameInode(named, opened)) return true;
        calls_.close(lockFd_);
        lockFd_ = -1;
        return false;
    }

    // Gives up the file just made, in the constructor, where the destructor does not run.
    [[noreturn]] void abandon(int error) {
        calls_.unlink(path_.constData());
        if (lockFd_ >= 0) calls_.close(lockFd_);
        calls_.close(fd_);
        fail("write", name_, reason(error));
    }

    // A stop signal held back meanwhile ends the store here: the file is removed, then
    // the signal goes through (StoreSignals).
    void stopWhenAsked() const {
        if (signals_.stopRequested()) fail("write", name_, reason(EINTR));
    }

    bool setDirect(bool on) {
        const int flags = calls_.fcntl(fd_, F_GETFL, 0);
        if (flags < 0) return false;
        const int wanted = on ? flags | O_DIRECT : flags & ~O_DIRECT;
        if (calls_.fcntl(fd_, F_SETFL, wanted) == 0) return true;
        check(on);  // O_DIRECT that stays on would hold back the rest
        return false;
    }

    // Writes whole blocks while the system takes them directly; gives how many bytes went.
    // EINVAL (a file system or a request that direct writes do not suit) leaves the rest
    // to the usual writes, any other failure throws.
    std::size_t writeDirect(const std::uint8_t* bytes, std::size_t count) {
        std::size_t done = 0;
        while (done < count && done % kDirectBlock == 0) {
            const ssize_t written = uninterrupted([&] {
                stopWhenAsked();
                return calls_.write(fd_, bytes + done, count - done);
            });
            if (written < 0 && errno == EINVAL) break;
            if (written == 0) errno = ENOSPC;
            check(written > 0);
            done += std::size_t(written);
        }
        return done;
    }

    SystemCalls& calls_;
    const StoreSignals& signals_;
    const QString name_;
    QByteArray path_;
    int fd_ = -1;
    int lockFd_ = -1;
    bool placed_ = false;
};

// Makes the rename itself durable. Some file systems cannot sync a folder (EINVAL);
// the file is in place then as far as they allow. A failure here comes after the rename:
// the new save is under the name already, but may not be on disk yet.
void syncFolder(SystemCalls& calls, const QByteArray& folder, const QString& name) {
    const auto unsynced = [&](int error) {
        throw AppError(QStringLiteral("\"%1\" was written, but the folder could not be synced: "
                                      "%2 (the save may not be on disk yet)")
                           .arg(name, reason(error)));
    };
    const int fd = calls.open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) unsynced(errno);
    Descriptor descriptor(calls, fd);
    if (calls.fsync(fd) != 0 && errno != EINVAL) unsynced(errno);
    if (calls.close(descriptor.release()) != 0) unsynced(errno);
}

}  // namespace

void readSaveFile(core::SaveImage& image, const QByteArray& path, SystemCalls& calls) {
    image.discardRead();
    const QString name = displayPath(path);
    if (path.contains('\0')) fail("open", name, reason(EINVAL));

    // Opened before it is looked at, and without waiting: a FIFO put at the path after a
    // check by name would otherwise hold the load forever.
    const int fd = calls.open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) fail("open", name, reason(errno));
    const Descriptor file(calls, fd);
    struct stat info {};
    if (calls.fstat(fd, &info) != 0) fail("read", name, reason(errno));
    if (S_ISDIR(info.st_mode)) fail("load", name, QStringLiteral("it is a folder"));
    if (!S_ISREG(info.st_mode)) fail("load", name, QStringLiteral("it is not a regular file"));
    const int flags = calls.fcntl(fd, F_GETFL, 0);
    if (flags < 0 || calls.fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        fail("read", name, reason(errno));

    const std::int64_t length = info.st_size;
    const bool compressed = length >= 2 && hasCompressedHeader(calls, fd, name);
    try {
        image.readFrom(
            name.toStdString(), length, compressed,
            [&](std::uint8_t* destination) { readExactly(calls, fd, destination, length, name); },
            info.st_mtim.tv_sec);
    } catch (const core::CoreError& e) {  // too large for its buffer
        throw AppError(QString::fromStdString(e.message()));
    }
}

void readSaveFile(core::SaveImage& image, const QByteArray& path) {
    SystemCalls calls;
    readSaveFile(image, path, calls);
}

void LoadSaveFile(core::SaveImage& image, const QByteArray& path) {
    readSaveFile(image, path);
    image.commitLoad();
}

void StoreSaveFile(const core::SaveImage& image, const QByteArray& path, SystemCalls& calls) {
    const QString name = displayPath(path);
    if (path.contains('\0')) fail("write", name, reason(EINVAL));

    struct stat existing {};
    bool exists = false;
    const QByteArray target = storeTarget(calls, path, name, existing, exists);
    if (exists) {
        // Nothing is opened on these: a FIFO opened for writing would block, and a device
        // such as /dev/null must not be replaced by a file.
        if (S_ISDIR(existing.st_mode)) fail("write", name, QStringLiteral("it is a folder"));
        if (!S_ISREG(existing.st_mode))
            fail("write", name, QStringLiteral("it is not a regular file"));
        if (calls.access(target.constData(), W_OK) != 0) fail("write", name, reason(errno));
    }

    removeLeftNewFiles(calls, folderOf(target));
    // Declared before the new file, so that a signal goes through only once it is removed.
    const StoreSignals stopSignals;
    PendingFile file(calls, stopSignals, target, name);
    if (exists) file.takeOwnerAndMode(existing);
    file.writeImage(image.data(), std::size_t(image.size()));
    // Before the sync, so that the time is on disk with the bytes.
    if (image.hasLoaded()) file.setModified(image.fileTime());
    file.sync();
    file.close();
    file.renameOver(target);
    syncFolder(calls, folderOf(target), name);
}

void StoreSaveFile(const core::SaveImage& image, const QByteArray& path) {
    SystemCalls calls;
    StoreSaveFile(image, path, calls);
}

}  // namespace vexmoor
