// A store interrupted by a signal that would end the process (SIGINT, SIGTERM, SIGQUIT,
// SIGUSR1, SIGXFSZ...) removes its new file and then ends the process as the signal would; one
// killed outright leaves its new file, which the next store into the folder removes, since no store
// holds its lock any more; a store that is still writing keeps its file. Each store runs in a child
// process that gets a real signal in the middle of writing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "core/format/SaveImage.h"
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

// Every signal that would end the process, those that dump a core among them.
TEST_F(StoreSignalsTest, AStopSignalRemovesTheNewFileAndEndsTheProcessByIt) {
    childSetup_ = [] {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGXFSZ, SIGALRM,
                             SIGPIPE, SIGRTMIN + 2}) {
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

// A process that ignores SIGHUP (started by nohup), or handles SIGUSR1 itself, stores on
// through one: neither would end it.
TEST_F(StoreSignalsTest, AnIgnoredOrHandledSignalDoesNotStopTheStore) {
    childSetup_ = [] {
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGUSR1, [](int) {});
    };
    for (const int signal : {SIGHUP, SIGUSR1}) {
        const int status = storeInChild([signal] { ::raise(signal); });
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(contents(old_), save_);
        ASSERT_TRUE(testing::writeFile(old_, "the old save"));
    }
}

TEST_F(StoreSignalsTest, ANewFileLeftByAKilledStoreIsRemovedByTheNextWhileALiveOneStays) {
    pid_t killed = 0;
    const int status = storeInChild([] { ::raise(SIGKILL); }, &killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QList<QByteArray> left = scratch_.names();
    ASSERT_EQ(left.size(), 3);
    const QByteArray leftName = left[0];
    EXPECT_TRUE(leftName.startsWith(".out.sav.vexmoor-") && leftName.endsWith(".tmp"))
        << leftName.data();
    EXPECT_EQ(contents(old_), "the old save");

    // A store in the middle of writing (held there until told to go on) keeps its file,
    // whatever its process id; one left by an earlier version under the id of a process
    // that runs (this one's parent) goes, as no store holds it; names that only look
    // alike stay.
    int go[2];
    int ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray live = scratch_.path("live.sav");
    const pid_t writer = ::fork();
    if (writer == 0) {
        bool first = true;
        WriteHook calls([&] {
            if (!std::exchange(first, false)) return;
            char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(4);
        });
        try {
            StoreSaveFile(image_, live, calls);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const QList<QByteArray> writing = scratch_.names();
    const auto liveFile = std::find_if(writing.begin(), writing.end(), [](const QByteArray& n) {
        return n.startsWith(".live.sav.vexmoor-");
    });
    ASSERT_NE(liveFile, writing.end());
    const QByteArray earlier = ".game.sav.vexmoor-" + QByteArray::number(::getppid()) + "-k2.tmp";
    scratch_.write(earlier, "left by an earlier version");
    const QList<QByteArray> alike = {".notes.vexmoor-x-1.tmp", "save.vexmoor-1-1.tmp",
                                     ".a.vexmoor-K2.tmp", ".b.vexmoor-.tmp"};
    for (const QByteArray& name : alike)
        scratch_.write(name, "not ours to remove");

    StoreSaveFile(image_, scratch_.path("other.sav"));
    const QList<QByteArray> names = scratch_.names();
    EXPECT_FALSE(names.contains(leftName));
    EXPECT_FALSE(names.contains(earlier));
    EXPECT_TRUE(names.contains(*liveFile));
    for (const QByteArray& name : alike)
        EXPECT_TRUE(names.contains(name)) << name.data();

    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    int writerStatus = 0;
    ASSERT_EQ(::waitpid(writer, &writerStatus, 0), writer);
    EXPECT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0) << writerStatus;
    EXPECT_EQ(contents(live), save_);
    EXPECT_FALSE(scratch_.names().contains(*liveFile));
    for (const int fd : {go[0], go[1], ready[0], ready[1]})
        ::close(fd);
}

}  // namespace
}  // namespace vexmoor
