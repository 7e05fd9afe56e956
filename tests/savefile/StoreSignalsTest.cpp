// A store interrupted by SIGINT, SIGTERM or SIGHUP removes its new file and then ends the
// process as the signal would; one killed outright leaves its new file, which the next
// store into the folder removes once the process that made it is gone. Each store runs in
// a child process that gets a real signal in the middle of writing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QThread>
#include <cstring>
#include <functional>

#include "core/SaveImage.h"
#include "savefile/SaveFiles.h"
#include "savefile/SystemCalls.h"
#include "tests/support/FileTesting.h"

namespace vexmoor {
namespace {

using testing::contents;
using testing::Scratch;

// The real calls, with something done before each write of the new file.
class WriteHook : public SystemCalls {
  public:
    explicit WriteHook(std::function<void()> beforeWrite) : beforeWrite_(std::move(beforeWrite)) {}
    ssize_t write(int fd, const void* buffer, size_t count) override {
        beforeWrite_();
        return SystemCalls::write(fd, buffer, count < 4096 ? count : 4096);
    }

  private:
    std::function<void()> beforeWrite_;
};

class StoreSignalsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 64 * 1024; ++i)
            save_.append(char('A' + i % 23));
        LoadSaveFile(image_, scratch_.write("source.sav", save_));
        old_ = scratch_.write("out.sav", "the old save");
    }

    // Runs a store of the image to out.sav in a child process, the hook before each of its
    // writes, and gives the child's wait status.
    int storeInChild(const std::function<void()>& beforeWrite, pid_t* child = nullptr,
                     const std::function<void(pid_t)>& whileRunning = {}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (childSetup_) childSetup_();
            WriteHook calls(beforeWrite);
            try {
                StoreSaveFile(image_, old_, calls);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        if (child) *child = pid;
        if (whileRunning) whileRunning(pid);
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        return status;
    }

    std::function<void()> childSetup_;  // runs in the child before its store
    Scratch scratch_;
    QByteArray save_;
    QByteArray old_;
    core::SaveImage image_;
};

TEST_F(StoreSignalsTest, AStopSignalRemovesTheNewFileAndEndsTheProcessByIt) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = storeInChild([signal] { ::raise(signal); });
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(contents(old_), "the old save");
        EXPECT_EQ(scratch_.names(), (QList<QByteArray>{"out.sav", "source.sav"}));
    }
}

// Sent from outside while the child writes slowly, as a user's Ctrl+C or kill comes.
TEST_F(StoreSignalsTest, ASignalFromAnotherProcessEndsTheStoreAsWell) {
    const int status =
        storeInChild([] { QThread::msleep(5); }, nullptr,
                     [&](pid_t child) {
                         // Once the new file is there, the child is in the middle of writing it.
                         for (int i = 0; i < 3000 && scratch_.names().size() < 3; ++i)
                             QThread::msleep(1);
                         ::kill(child, SIGTERM);
                     });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(contents(old_), "the old save");
    EXPECT_EQ(scratch_.names(), (QList<QByteArray>{"out.sav", "source.sav"}));
}

// A process that ignores SIGHUP (started by nohup) stores on through one.
TEST_F(StoreSignalsTest, AnIgnoredSignalDoesNotStopTheStore) {
    childSetup_ = [] { ::signal(SIGHUP, SIG_IGN); };
    const int status = storeInChild([] { ::raise(SIGHUP); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(old_), save_);
}

TEST_F(StoreSignalsTest, ANewFileLeftByAKilledStoreIsRemovedByTheNextOnceItsMakerIsGone) {
    pid_t killed = 0;
    const int status = storeInChild([] { ::raise(SIGKILL); }, &killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QList<QByteArray> left = scratch_.names();
    ASSERT_EQ(left.size(), 3);
    const QByteArray leftName = left[0];
    EXPECT_EQ(leftName, ".out.sav.vexmoor-" + QByteArray::number(killed) + "-" +
                            leftName.mid(leftName.lastIndexOf('-') + 1));
    EXPECT_EQ(contents(old_), "the old save");

    // A file named the same way by a process that runs (this one's parent) stays, as do
    // names that only look alike.
    const QByteArray running = ".game.sav.vexmoor-" + QByteArray::number(::getppid()) + "-k2.tmp";
    const QList<QByteArray> others = {running, ".notes.vexmoor-x-1.tmp", "save.vexmoor-1-1.tmp"};
    for (const QByteArray& name : others)
        scratch_.write(name, "not ours to remove");

    StoreSaveFile(image_, scratch_.path("other.sav"));
    const QList<QByteArray> names = scratch_.names();
    EXPECT_FALSE(names.contains(leftName));
    for (const QByteArray& name : others)
        EXPECT_TRUE(names.contains(name)) << name.data();
    EXPECT_EQ(names.size(), 3 + others.size());
}

}  // namespace
}  // namespace vexmoor
