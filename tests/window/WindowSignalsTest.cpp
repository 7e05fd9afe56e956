// The window stopped by a signal at a random moment while it stores save after save, with
// threads besides its main one as the window has (storing_window): whenever the signal
// comes, and whichever thread the kernel would give it to, it ends the process, OUT is one
// of the saves byte for byte and no new file is left beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QThread>

#include <cstring>
#include <random>

#include "tests/support/ChildSignals.h"
#include "tests/support/FileTesting.h"
#include "tests/support/SaveBuilder.h"

namespace vexmoor {
namespace {

using testing::contents;
using testing::Scratch;

// A whole save of about 4 MB, so that a store takes a while.
QByteArray bigSave(int turn) {
    return testing::SaveBuilder()
        .raw("CIV3")
        .pad(4)
        .game(turn, 3725000)
        .rpls("TTTE")
        .pad(4'000'000, char('A' + turn % 23))
        .bytes();
}

// Starts storing_window with every signal at its default action, unblocked, no core file,
// descriptor 3 the write end of ready.
pid_t startWindow(const QByteArray& a, const QByteArray& b, const QByteArray& out, int ready) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    testing::defaultSignalsWithoutCore();
    ::dup2(ready, 3);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(VEXMOOR_STORING_WINDOW, VEXMOOR_STORING_WINDOW, a.constData(), b.constData(),
            out.constData(), static_cast<char*>(nullptr));
    ::_exit(126);
}

TEST(WindowSignalsTest, ASignalAtARandomMomentOfAStoreEndsTheWindowAndLeavesOutWhole) {
    Scratch scratch;
    const QByteArray saveA = bigSave(100);
    const QByteArray saveB = bigSave(200);
    const QByteArray a = scratch.write("a.sav", saveA);
    const QByteArray b = scratch.write("b.sav", saveB);
    const QByteArray out = scratch.path("out.sav");

    std::random_device seed;
    const unsigned seedValue = seed();
    SCOPED_TRACE("seed " + std::to_string(seedValue));
    std::mt19937 random(seedValue);
    std::uniform_int_distribution<unsigned long> moment(0, 60'000);  // microseconds
    for (const int signal : {SIGQUIT, SIGUSR1, SIGXFSZ, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        for (int run = 0; run < 6; ++run) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t pid = startWindow(a, b, out, ready[1]);
            ::close(ready[1]);
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the window stored nothing";
            ::close(ready[0]);
            QThread::usleep(moment(random));
            ::kill(pid, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            const QByteArray stored = contents(out);
            EXPECT_TRUE(stored == saveA || stored == saveB) << stored.size() << " bytes";
            EXPECT_EQ(scratch.names(), (QList<QByteArray>{"a.sav", "b.sav", "out.sav"}));
        }
    }
}

}  // namespace
}  // namespace vexmoor
