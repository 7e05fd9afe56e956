// `vexmoor expand` stopped by a signal at a random moment, as a user's Ctrl+\ (SIGQUIT), a
// `kill` (SIGTERM, SIGUSR1) or a limit of the file size (SIGXFSZ) stops it: whenever it
// comes, OUT is the old file or the new one byte for byte and no new file is left beside
// it. Run as processes, the saves 12 MB, so that many signals meet the store.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QThread>

#include <chrono>
#include <cstring>
#include <optional>
#include <random>

#include "tests/support/ChildSignals.h"
#include "tests/support/FileTesting.h"

namespace vexmoor {
namespace {

using testing::contents;
using testing::Scratch;

// Starts `vexmoor expand in out` with every signal at its default action, unblocked, and no
// core file; fileLimit, when given, as the limit of the size of a file it writes.
pid_t startExpand(const QByteArray& in, const QByteArray& out,
                  std::optional<rlim_t> fileLimit = std::nullopt) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    testing::defaultSignalsWithoutCore();
    if (fileLimit) {
        const rlimit size{*fileLimit, *fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &size);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execl(VEXMOOR_EXECUTABLE, VEXMOOR_EXECUTABLE, "expand", in.constData(), out.constData(),
            static_cast<char*>(nullptr));
    ::_exit(126);
}

int waitFor(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
}

class ExpandSignalsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 12'000'000; ++i)
            save_.append(char('A' + i % 23));
        in_ = scratch_.write("in.sav", save_);
    }

    // OUT is whole, old or new, and nothing else is in the folder.
    void expectWholeAndAlone(const QByteArray& out, const QByteArray& old) {
        const QByteArray now = contents(out);
        EXPECT_TRUE(now == old || now == save_) << "OUT holds " << now.size() << " bytes";
        EXPECT_EQ(scratch_.names(), (QList<QByteArray>{"in.sav", "out.sav"}));
    }

    Scratch scratch_;
    QByteArray save_;
    QByteArray in_;
};

TEST_F(ExpandSignalsTest, ASignalAtARandomMomentLeavesOutWholeAndNoNewFile) {
    const QByteArray out = scratch_.path("out.sav");
    // How long an expand takes here, so that the signals fall before, in and after it.
    ASSERT_TRUE(testing::writeFile(out, "the old save"));
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(waitFor(startExpand(in_, out)), 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - begun);

    std::random_device seed;
    const unsigned seedValue = seed();
    SCOPED_TRACE("seed " + std::to_string(seedValue));
    std::mt19937 random(seedValue);
    std::uniform_int_distribution<long> moment(0, took.count() * 5 / 4);
    for (const int signal : {SIGQUIT, SIGUSR1, SIGXFSZ, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        int ended = 0;
        for (int run = 0; run < 12; ++run) {
            const QByteArray old = "the old save " + QByteArray::number(run);
            ASSERT_TRUE(testing::writeFile(out, old));
            const pid_t pid = startExpand(in_, out);
            QThread::usleep(static_cast<unsigned long>(moment(random)));
            ::kill(pid, signal);
            const int status = waitFor(pid);
            // Ended by the signal, or done before it came.
            EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal) ||
                        (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << status;
            ended += WIFSIGNALED(status) ? 1 : 0;
            expectWholeAndAlone(out, old);
        }
        EXPECT_GT(ended, 0);
    }
}

// The limit of the file size (ulimit -f) below the save: the write itself raises SIGXFSZ.
TEST_F(ExpandSignalsTest, AFileSizeLimitBelowTheSaveLeavesTheOldFileAndNoNewOne) {
    const QByteArray out = scratch_.path("out.sav");
    ASSERT_TRUE(testing::writeFile(out, "the old save"));
    const int status = waitFor(startExpand(in_, out, rlim_t(save_.size() / 2)));
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(contents(out), "the old save");
    EXPECT_EQ(scratch_.names(), (QList<QByteArray>{"in.sav", "out.sav"}));
}

}  // namespace
}  // namespace vexmoor
