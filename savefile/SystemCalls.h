#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vexmoor {

// The calls through which saves are read and stored. Each forwards to the system call of
// its name; tests override single calls to fail with ENOSPC or EIO at any step, or to do
// short reads and writes, which a real disk produces only rarely.
class SystemCalls {
  public:
    virtual ~SystemCalls() = default;

    virtual int open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
    virtual ssize_t read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }
    virtual ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
        return ::pread(fd, buffer, count, offset);
    }
    virtual ssize_t write(int fd, const void* buffer, size_t count) {
        return ::write(fd, buffer, count);
    }
    virtual int fstat(int fd, struct stat* info) { return ::fstat(fd, info); }
    virtual int lstat(const char* path, struct stat* info) { return ::lstat(path, info); }
    virtual ssize_t readlink(const char* path, char* buffer, size_t size) {
        return ::readlink(path, buffer, size);
    }
    virtual int access(const char* path, int mode) { return ::access(path, mode); }
    virtual int fcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
    virtual int fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
    virtual int fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
    virtual int futimens(int fd, const struct timespec times[2]) { return ::futimens(fd, times); }
    virtual int fsync(int fd) { return ::fsync(fd); }
    virtual int close(int fd) { return ::close(fd); }
    virtual int rename(const char* from, const char* to) { return ::rename(from, to); }
    virtual int unlink(const char* path) { return ::unlink(path); }
    virtual int flock(int fd, int operation) { return ::flock(fd, operation); }
    virtual DIR* opendir(const char* path) { return ::opendir(path); }
    virtual dirent* readdir(DIR* folder) { return ::readdir(folder); }
    virtual int closedir(DIR* folder) { return ::closedir(folder); }
};

// Calls call again as long as a signal interrupts it before it did anything (EINTR); gives
// the result of the call that was not interrupted.
template <typename Call>
ssize_t uninterrupted(const Call& call) {
    ssize_t result = 0;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace vexmoor
