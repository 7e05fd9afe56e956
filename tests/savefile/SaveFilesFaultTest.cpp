// Failures that a real disk produces rarely or only on demand (a full disk, an I/O error,
// short writes, interrupted calls), made at every step of a load and a store through the
// SystemCalls seam.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "common/AppError.h"
#include "core/format/SaveImage.h"
#include "savefile/FilePath.h"
#include "savefile/SaveFiles.h"
#include "savefile/SystemCalls.h"
#include "tests/support/FileTesting.h"

namespace vexmoor {
namespace {

using testing::contents;
using testing::imageBytes;
using testing::Scratch;
using testing::setModified;
using testing::statusOf;

enum class Call { Open, Read, Fstat, Write, Fchmod, Futimens, Fsync, Close, Rename };

// The real calls, except that the nth use of one call fails with an error, writes and
// reads do at most a few bytes at a time, and every other one is first interrupted.
class FaultyCalls : public SystemCalls {
  public:
    Call failing = Call::Open;
    int failingUse = 0;  // 0: no call fails
    int error = EIO;
    std::size_t mostBytes = 0;  // 0: no limit
    bool interrupt = false;
    off_t sizeOffset = 0;  // added to the size fstat gives

    int open(const char* path, int flags, mode_t mode) override {
        return fails(Call::Open) ? -1 : SystemCalls::open(path, flags, mode);
    }
    ssize_t read(int fd, void* buffer, size_t count) override {
        if (fails(Call::Read) || interrupted()) return -1;
        return SystemCalls::read(fd, buffer, limited(count));
    }
    int fstat(int fd, struct stat* info) override {
        if (fails(Call::Fstat)) return -1;
        const int result = SystemCalls::fstat(fd, info);
        info->st_size += sizeOffset;
        return result;
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (fails(Call::Write) || interrupted()) return -1;
        return SystemCalls::write(fd, buffer, limited(count));
    }
    int fchmod(int fd, mode_t mode) override {
        return fails(Call::Fchmod) ? -1 : SystemCalls::fchmod(fd, mode);
    }
    int futimens(int fd, const struct timespec times[2]) override {
        return fails(Call::Futimens) ? -1 : SystemCalls::futimens(fd, times);
    }
    int fsync(int fd) override { return fails(Call::Fsync) ? -1 : SystemCalls::fsync(fd); }
    int close(int fd) override {
        const int result = SystemCalls::close(fd);  // a failed close releases it all the same
        return fails(Call::Close) ? -1 : result;
    }
    int rename(const char* from, const char* to) override {
        return fails(Call::Rename) ? -1 : SystemCalls::rename(from, to);
    }

  private:
    bool fails(Call call) {
        if (call != failing || ++uses_[call] != failingUse) return false;
        errno = error;
        return true;
    }
    bool interrupted() {
        if (!interrupt || (flip_ = !flip_)) return false;
        errno = EINTR;
        return true;
    }
    std::size_t limited(std::size_t count) const {
        return mostBytes == 0 ? count : std::min(count, mostBytes);
    }

    std::map<Call, int> uses_;
    bool flip_ = false;
};

QString cannot(const char* what, const QByteArray& path, int error) {
    return QStringLiteral("Cannot %1 \"%2\": %3")
        .arg(what, displayPath(path), QString::fromLocal8Bit(std::strerror(error)));
}

class SaveFilesFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A plain save of 40,000 bytes, so that writes of up to 16 KB come in several
        // requests, with an odd time that the store cuts.
        for (int i = 0; i < 40'000; ++i)
            save_.append(char('A' + i % 23));
        const QByteArray source = scratch_.write("source.sav", save_);
        ASSERT_TRUE(setModified(source, 1079269655));
        LoadSaveFile(image_, source);
    }

    Scratch scratch_;
    QByteArray save_;
    core::SaveImage image_;
};

// A failure anywhere before the new file is in place leaves the old one as it was, byte
// for byte and with its time and mode, removes the new file and names the reason.
TEST_F(SaveFilesFaultTest, FailedStoreKeepsTheOldFile) {
    struct Case {
        const char* step;
        Call call;
        int use;
        int error;
        std::size_t mostBytes;
    };
    const Case cases[] = {
        {"creating the new file", Call::Open, 1, ENOSPC, 0},
        {"giving it the old mode", Call::Fchmod, 1, EIO, 0},
        {"the first write", Call::Write, 1, ENOSPC, 0},
        {"a write after a short one", Call::Write, 2, ENOSPC, 4096},
        {"a late write", Call::Write, 9, EIO, 4096},
        {"setting the time", Call::Futimens, 1, EIO, 0},
        {"the data sync", Call::Fsync, 1, EIO, 0},
        {"the close", Call::Close, 1, EIO, 0},
        {"the rename", Call::Rename, 1, EIO, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const QByteArray old = scratch_.write("old.sav", "the old save");
        ASSERT_EQ(chmod(old.constData(), 0604), 0);
        ASSERT_TRUE(setModified(old, 1000000000));
        const QList<QByteArray> names = scratch_.names();
        FaultyCalls calls;
        calls.failing = c.call;
        calls.failingUse = c.use;
        calls.error = c.error;
        calls.mostBytes = c.mostBytes;
        try {
            StoreSaveFile(image_, old, calls);
            ADD_FAILURE() << "store succeeded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), cannot("write", old, c.error));
        }
        EXPECT_EQ(contents(old), "the old save");
        EXPECT_EQ(statusOf(old).st_mtim.tv_sec, 1000000000);
        EXPECT_EQ(statusOf(old).st_mode & 07777, 0604u);
        EXPECT_EQ(scratch_.names(), names);
    }
}

TEST_F(SaveFilesFaultTest, WriteThatMakesNoProgressIsAFullDisk) {
    class NoProgress : public SystemCalls {
        ssize_t write(int, const void*, size_t) override { return 0; }
    } calls;
    const QByteArray out = scratch_.path("out.sav");
    try {
        StoreSaveFile(image_, out, calls);
        ADD_FAILURE() << "store succeeded";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), cannot("write", out, ENOSPC));
    }
    EXPECT_EQ(scratch_.names(), QList<QByteArray>{"source.sav"});
}

// Once the new file has replaced the old one, a failed sync of the folder can no longer
// keep the old file, but it is still reported: the rename may not survive a crash. The
// message says that the save is written, with the reason of the call that failed.
TEST_F(SaveFilesFaultTest, FailedSyncOfTheFolderIsReported) {
    const struct {
        const char* step;
        Call call;
        int use;
        int error;
    } cases[] = {
        {"opening the folder", Call::Open, 2, EMFILE},
        {"syncing it", Call::Fsync, 2, EIO},
        {"closing it", Call::Close, 2, EDQUOT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        FaultyCalls calls;
        calls.failing = c.call;
        calls.failingUse = c.use;
        calls.error = c.error;
        const QByteArray out = scratch_.path("out.sav");
        try {
            StoreSaveFile(image_, out, calls);
            ADD_FAILURE() << "store succeeded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("\"%1\" was written, but the folder could not be synced: %2 "
                                     "(the save may not be on disk yet)")
                          .arg(displayPath(out), QString::fromLocal8Bit(std::strerror(c.error))));
        }
        EXPECT_EQ(contents(out), save_);
        ASSERT_EQ(::unlink(out.constData()), 0);
    }
}

// A file in a folder that makes no files (/proc) is refused for what it is, not as a file
// that does not exist.
TEST_F(SaveFilesFaultTest, AFileInAFolderThatTakesNoNewFilesIsRefusedForThat) {
    const QByteArray out = "/proc/version";
    const QByteArray before = contents(out);
    try {
        StoreSaveFile(image_, out);
        ADD_FAILURE() << "store succeeded";
    } catch (const AppError& e) {
        // Root may write any file, and so meets the folder; anyone else the file's mode.
        const QString reason = ::geteuid() == 0 ? QStringLiteral("its folder takes no new files")
                                                : QString::fromLocal8Bit(std::strerror(EACCES));
        EXPECT_EQ(e.message(), QStringLiteral("Cannot write \"/proc/version\": ") + reason);
    }
    EXPECT_EQ(contents(out), before);
}

TEST_F(SaveFilesFaultTest, ShortAndInterruptedCallsReadAndWriteWhole) {
    FaultyCalls calls;
    calls.mostBytes = 4093;
    calls.interrupt = true;
    core::SaveImage image;
    readSaveFile(image, scratch_.path("source.sav"), calls);
    image.commitLoad();
    EXPECT_EQ(imageBytes(image), save_);

    const QByteArray out = scratch_.path("out.sav");
    StoreSaveFile(image, out, calls);
    EXPECT_EQ(contents(out), save_);
    EXPECT_EQ(statusOf(out).st_mtim.tv_sec, 1079269654);
}

// A read error after some bytes gives the system's reason; only a file whose size differs
// from what it had when it was opened "changed while it was read".
TEST_F(SaveFilesFaultTest, LoadFailuresNameTheirReason) {
    const QByteArray source = scratch_.path("source.sav");
    const QString changed = QStringLiteral("Cannot read \"%1\": the file changed while it was read")
                                .arg(displayPath(source));
    struct Case {
        const char* name;
        Call call;
        int use;
        int error;
        off_t sizeOffset;
        QString message;
    };
    const Case cases[] = {
        {"read error after some bytes", Call::Read, 3, EIO, 0, cannot("read", source, EIO)},
        {"read error at once", Call::Read, 1, EIO, 0, cannot("read", source, EIO)},
        {"open", Call::Open, 1, EACCES, 0, cannot("open", source, EACCES)},
        {"fstat", Call::Fstat, 1, EIO, 0, cannot("read", source, EIO)},
        {"shorter than at the open", Call::Open, 0, 0, 1, changed},
        {"longer than at the open", Call::Open, 0, 0, -1, changed},
    };
    core::SaveImage image;
    LoadSaveFile(image, scratch_.write("first.sav", "first"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyCalls calls;
        calls.failing = c.call;
        calls.failingUse = c.use;
        calls.error = c.error;
        calls.mostBytes = 1000;
        calls.sizeOffset = c.sizeOffset;
        try {
            readSaveFile(image, source, calls);
            ADD_FAILURE() << "load succeeded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        image.commitLoad();
        EXPECT_EQ(imageBytes(image), "first");
    }
}

}  // namespace
}  // namespace vexmoor
