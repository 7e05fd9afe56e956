// `report` and `expand` under a limit of the address space (ulimit -v), run as processes:
// the report keeps its rows with fewer jobs than asked for, a folder of 10,000 saves is
// reported whole or refused with the figure that lets it through, and where not even one
// save image can be mapped, both commands say so and exit 1 instead of aborting.
//
// A program built with AddressSanitizer cannot start under such a limit (its shadow memory
// alone is terabytes of address space): these tests run the optimised build instead
// (VEXMOOR_PLAIN_EXECUTABLE, made first by ./test) and skip without one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/FileTesting.h"
#include "tests/support/SaveBuilder.h"

namespace vexmoor {
namespace {

using testing::contents;

constexpr std::uint64_t kMegabyte = std::uint64_t(1) << 20;

struct Outcome {
    int status = -1;  // the exit status; -1 when ended by a signal
    QByteArray out;
    QByteArray err;
};

// Runs the plain program with arguments, its address space limited to limit bytes when one
// is given.
Outcome run(const std::vector<QByteArray>& arguments, std::optional<std::uint64_t> limit) {
    const QTemporaryDir capture;
    const QByteArray outPath = QFile::encodeName(capture.filePath("out"));
    const QByteArray errPath = QFile::encodeName(capture.filePath("err"));
    std::vector<QByteArray> all{VEXMOOR_PLAIN_EXECUTABLE};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        if (limit) {
            const rlimit space{rlim_t(*limit), rlim_t(*limit)};
            if (::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    Outcome outcome;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = contents(outPath);
    outcome.err = contents(errPath);
    return outcome;
}

class MemoryLimitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::access(VEXMOOR_PLAIN_EXECUTABLE, X_OK) != 0)
            GTEST_SKIP() << "no build without AddressSanitizer at " VEXMOOR_PLAIN_EXECUTABLE
                            " (scripts/build build -DVEXMOOR_TESTS=OFF --target vexmoor)";
        const QByteArray save = contents(VEXMOOR_TEST_DATA_DIR "/civ3-saves/cotm162.SAV");
        for (int i = 0; i < 40; ++i)
            testing::writeFile(folder_ + "/game-" + QByteArray::number(i) + ".SAV", save);
    }

    // The lowest limit, in steps of 8 MB, under which the program starts at all (its
    // libraries mapped): far below what a save image takes on top.
    std::optional<std::uint64_t> startingLimit() const {
        for (std::uint64_t limit = 16 * kMegabyte; limit <= 512 * kMegabyte; limit += 8 * kMegabyte)
            if (run({"report", "--help"}, limit).status == 0) return limit;
        return std::nullopt;
    }

    QTemporaryDir dir_;
    const QByteArray folder_ = QFile::encodeName(dir_.path());
};

TEST_F(MemoryLimitTest, WithoutRoomForOneSaveImageTheCommandsSaySoAndExit1) {
    const std::optional<std::uint64_t> limit = startingLimit();
    ASSERT_TRUE(limit);
    const QByteArray save = folder_ + "/game-0.SAV";
    const Outcome expand = run({"expand", save, folder_ + "/out.sav"}, limit);
    const Outcome report = run({"report", "--jobs", "4", save}, limit);
    for (const auto& [command, outcome] : {std::pair("expand", expand), {"report", report}}) {
        EXPECT_EQ(outcome.status, 1) << command << ": " << outcome.err.data();
        EXPECT_TRUE(outcome.err.startsWith(QByteArray("vexmoor ") + command +
                                           ": not enough memory to read a save ("))
            << outcome.err.data();
        EXPECT_TRUE(outcome.err.endsWith(" MB needed)\n")) << outcome.err.data();
        EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.data();
    }
    EXPECT_FALSE(QFile::exists(QFile::decodeName(folder_ + "/out.sav")));
}

// Room for a few jobs, 24 asked for: the report takes fewer and its rows are those of one
// job without a limit.
TEST_F(MemoryLimitTest, AReportWithRoomForFewerJobsThanAskedGivesTheSameRows) {
    const std::optional<std::uint64_t> limit = startingLimit();
    ASSERT_TRUE(limit);
    const Outcome alone = run({"report", "--json", "--jobs", "1", folder_}, std::nullopt);
    ASSERT_EQ(alone.status, 0) << alone.err.data();
    ASSERT_EQ(alone.out.count('\n'), 40);
    for (const std::uint64_t room : {60 * kMegabyte, 150 * kMegabyte, 400 * kMegabyte}) {
        SCOPED_TRACE(room / kMegabyte);
        for (const char* jobs : {"24", "64"}) {
            const Outcome limited =
                run({"report", "--json", "--jobs", jobs, folder_}, *limit + room);
            EXPECT_EQ(limited.status, 0) << jobs << ": " << limited.err.data();
            EXPECT_EQ(limited.out, alone.out) << jobs;
            EXPECT_TRUE(limited.err.isEmpty()) << limited.err.data();
        }
    }
}

// The figure in "not enough memory to read a save (N MB needed)", or none.
std::optional<std::uint64_t> neededMegabytes(const QByteArray& err, const char* command) {
    const QRegularExpression message(QStringLiteral("^vexmoor %1: not enough memory to read a "
                                                    "save \\((\\d+) MB needed\\)\n$")
                                         .arg(QLatin1String(command)));
    const QRegularExpressionMatch match = message.match(QString::fromUtf8(err));
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toULongLong();
}

// A referee's folder of 10,000 saves costs little beside the save images: under each limit
// the report is either whole, or refused before its first row with a figure above the
// limit, and that figure as the limit gives the whole report. Never an abort.
TEST_F(MemoryLimitTest, TenThousandSavesAreReportedWholeOrRefusedWithTheFigureThatFits) {
    const QByteArray saves = folder_ + "/many";
    ASSERT_EQ(::mkdir(saves.constData(), 0700), 0);
    const QByteArray save = saves + "/0.sav";
    testing::SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE").writeTo(QFile::decodeName(save));
    for (int i = 1; i < 10'000; ++i)
        ASSERT_EQ(
            ::link(save.constData(), (saves + '/' + QByteArray::number(i) + ".sav").constData()),
            0);
    for (const char* form : {"--json", "--table"}) {
        SCOPED_TRACE(form);
        std::vector<QByteArray> arguments{"report", saves};
        if (form != std::string_view("--table")) arguments.insert(arguments.begin() + 1, form);
        const Outcome whole = run(arguments, std::nullopt);
        ASSERT_EQ(whole.status, 0) << whole.err.data();
        ASSERT_EQ(whole.out.count('\n'), form == std::string_view("--json") ? 10'000 : 10'001);
        for (const std::uint64_t megabytes : {60, 80, 120}) {
            SCOPED_TRACE(megabytes);
            const Outcome limited = run(arguments, megabytes * kMegabyte);
            ASSERT_TRUE(limited.status == 0 || limited.status == 1) << limited.status;
            if (limited.status == 0) {
                EXPECT_EQ(limited.out, whole.out);
                EXPECT_TRUE(limited.err.isEmpty()) << limited.err.data();
                continue;
            }
            const std::optional<std::uint64_t> needed = neededMegabytes(limited.err, "report");
            ASSERT_TRUE(needed) << limited.err.data();
            EXPECT_GT(*needed, megabytes);
            EXPECT_TRUE(limited.out.isEmpty()) << limited.out.left(200).data();
            const Outcome given = run(arguments, *needed * kMegabyte);
            EXPECT_EQ(given.status, 0) << *needed << " MB: " << given.err.data();
            EXPECT_EQ(given.out, whole.out) << *needed << " MB";
        }
    }
}

}  // namespace
}  // namespace vexmoor
