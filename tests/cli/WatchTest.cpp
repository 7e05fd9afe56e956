// `vexmoor watch` as a player's folder meets it: saves written slowly, replaced by a rename,
// written in a burst, deleted, and the folder itself removed; run as a real process, its
// output read while it runs. Waits are generous and nothing is timed: a test polls for
// what it expects.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/folders/FolderWatcher.h"
#include "savefile/FilePath.h"
#include "tests/support/FileTesting.h"
#include "tests/support/SaveBuilder.h"
#include "tests/support/SeriesSaves.h"
#include "tests/support/TerminalText.h"

extern char** environ;

namespace vexmoor {
namespace {

using namespace std::chrono_literals;
using testing::SaveBuilder;
using testing::Scratch;

constexpr auto kPatience = 30s;  // for what should take well under a second

const QByteArray kSaves = VEXMOOR_TEST_DATA_DIR "/civ3-saves/";

QList<QByteArray> completeLines(const QByteArray& text) {
    return text.split('\n').mid(0, text.count('\n'));
}

// Writes bytes over a file in place (truncating it) or as a new file.
void writeInPlace(const QByteArray& path, const QByteArray& bytes) {
    ASSERT_TRUE(testing::writeFile(path, bytes)) << path.data();
}

// Writes bytes to a name the watch ignores and renames it to path.
void replaceByRename(const QByteArray& path, const QByteArray& bytes) {
    const QByteArray part = path + ".part";
    ASSERT_TRUE(testing::writeFile(part, bytes));
    ASSERT_EQ(::rename(part.constData(), path.constData()), 0) << std::strerror(errno);
}

// A whole save (its header, a GAME record, an RPLS section and the bytes that end the
// save), shown at once.
QByteArray save(int turn) {
    return SaveBuilder().raw("CIV3").pad(4).game(turn, 3725000).rpls("TTTE").end().bytes();
}

// `vexmoor watch ARGUMENTS...` running in the background, its standard output and error
// going to files that the test reads while it runs (or stdout to outPath, e.g. /dev/full).
class WatchRun {
  public:
    // launcher, when given, runs first and starts the command as its last step (exec).
    explicit WatchRun(std::vector<QByteArray> arguments, const QByteArray& outPath = {},
                      const std::vector<QByteArray>& launcher = {}) {
        const QByteArray outFile = outPath.isEmpty() ? outPath_ : outPath;
        std::vector<QByteArray> all = launcher;
        all.insert(all.end(), {VEXMOOR_EXECUTABLE, "watch"});
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (QByteArray& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A test run in the background of a script inherits SIGINT ignored; the command
        // would rightly keep it so.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        const int spawned =
            posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << std::strerror(spawned);
        if (spawned != 0) pid_ = 0;
    }

    ~WatchRun() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    WatchRun(const WatchRun&) = delete;
    WatchRun& operator=(const WatchRun&) = delete;

    // Waits until the command watches at least `watches` paths (the folder and each save
    // that was there), read from its inotify descriptor's fdinfo. False when it ended.
    bool waitUntilWatching(int watches) {
        poll([&] { return !running() || inotifyWatches().size() >= watches; });
        return running();
    }

    // Waits until the command watches the file with this inode.
    bool waitUntilWatchingFile(const QByteArray& path) {
        struct stat status {};
        if (::stat(path.constData(), &status) != 0) return false;
        const QByteArray inode = " ino:" + QByteArray::number(quint64(status.st_ino), 16) + " ";
        return poll([&] {
            const QList<QByteArray> watches = inotifyWatches();
            return std::any_of(watches.begin(), watches.end(),
                               [&](const QByteArray& watch) { return watch.contains(inode); });
        });
    }

    // Waits for at least count complete lines of output and returns them all.
    QList<QByteArray> waitForLines(int count) {
        poll([&] { return completeLines(testing::contents(outPath_)).size() >= count; });
        return completeLines(testing::contents(outPath_));
    }

    // Stops the command (SIGSTOP) or lets it go on (SIGCONT).
    void pause() { ::kill(pid_, SIGSTOP); }
    void resume() { ::kill(pid_, SIGCONT); }

    // Sends signal and returns the exit status (-1 for an end by a signal or none in time).
    int stop(int signal) {
        ::kill(pid_, signal);
        return waitForExit();
    }

    int waitForExit() {
        if (!poll([&] { return !running(); })) return -1;
        EXPECT_TRUE(WIFEXITED(status_)) << "ended by signal " << WTERMSIG(status_);
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    QList<QByteArray> lines() const { return completeLines(testing::contents(outPath_)); }
    const QByteArray& outPath() const { return outPath_; }
    QByteArray err() const { return testing::contents(errPath_); }

  private:
    template <typename Condition>
    static bool poll(Condition done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QThread::msleep(10);
        }
        return true;
    }

    bool running() {
        if (pid_ == 0 || ended_) return false;
        ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
        return !ended_;
    }

    // The lines of the command's inotify descriptors' fdinfo, one per watch: "inotify
    // wd:1 ino:a742d6 ...", the inode in hexadecimal.
    QList<QByteArray> inotifyWatches() const {
        const QByteArray fds = "/proc/" + QByteArray::number(pid_) + "/fd/";
        QList<QByteArray> watches;
        for (const QByteArray& fd : testing::namesIn(fds)) {
            char target[64] = {};
            if (::readlink((fds + fd).constData(), target, sizeof target - 1) <= 0 ||
                std::strcmp(target, "anon_inode:inotify") != 0)
                continue;
            const QByteArray info =
                testing::contents("/proc/" + QByteArray::number(pid_) + "/fdinfo/" + fd);
            for (const QByteArray& line : info.split('\n'))
                if (line.startsWith("inotify wd:")) watches << line;
        }
        return watches;
    }

    QTemporaryDir capture_;
    const QByteArray outPath_ = QFile::encodeName(capture_.filePath("out"));
    const QByteArray errPath_ = QFile::encodeName(capture_.filePath("err"));
    pid_t pid_ = 0;
    int status_ = 0;
    bool ended_ = false;
};

QJsonObject jsonObject(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.data();
    return document.object();
}

// The report's row for a file, for comparison with the watch's.
QByteArray reportJson(const QByteArray& path) {
    QProcess report;
    report.start(QStringLiteral(VEXMOOR_EXECUTABLE),
                 {QStringLiteral("report"), QStringLiteral("--json"), QFile::decodeName(path)});
    EXPECT_TRUE(report.waitForFinished(int(std::chrono::milliseconds(kPatience).count())));
    return report.readAllStandardOutput();
}

// A writer that pauses far shorter than the settle time between chunks: the watch must
// wait for the end of the copy, whatever the half-copied save would read as (a plain save
// cut short still has its GAME record; a compressed one fails to expand).
TEST(WatchTest, ASaveCopiedInSlowlyGivesOneRowWithTheWholeSavesFigures) {
    Scratch folder;
    WatchRun watch({"--json", folder.folder()});
    ASSERT_TRUE(watch.waitUntilWatching(1)) << watch.err().data();

    using Clock = std::chrono::steady_clock;
    Clock::duration longestPause{0};
    for (const char* name : {"unc-test.sav", "cotm162.SAV"}) {
        const QByteArray bytes = testing::contents(kSaves + name);
        const int fd = ::open(folder.path(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        constexpr qsizetype kChunk = 32 * 1024;
        Clock::time_point previous = Clock::now();
        for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
            const qsizetype size = std::min(kChunk, bytes.size() - at);
            longestPause = std::max(longestPause, Clock::now() - previous);
            ASSERT_EQ(::write(fd, bytes.constData() + at, size_t(size)), size);
            previous = Clock::now();
            QThread::msleep(20);
        }
        ::close(fd);
    }
    const QList<QByteArray> rows = watch.waitForLines(2);
    EXPECT_EQ(watch.stop(SIGINT), 0);
    if (longestPause >= FolderWatcher::kSettleTime)
        GTEST_SKIP() << "the writer was held up for "
                     << std::chrono::duration_cast<std::chrono::milliseconds>(longestPause).count()
                     << " ms: the copy was not continuous";

    // Exactly the two rows of the complete saves, as the report reads them.
    EXPECT_EQ(watch.lines(), rows);
    ASSERT_EQ(rows.size(), 2) << watch.err().data();
    EXPECT_EQ(rows[0] + '\n', reportJson(folder.path("unc-test.sav")));
    EXPECT_EQ(rows[1] + '\n', reportJson(folder.path("cotm162.SAV")));
    EXPECT_EQ(jsonObject(rows[1])["reloads"].toInt(), 197);
    EXPECT_TRUE(watch.err().isEmpty()) << watch.err().data();
}

// A writer that pauses longer than the settle time inside the reload records: the cut save
// reads as a plausible one with fewer reloads, but as not whole, so the watch waits longer
// for it and shows only the whole save. A save that stays cut is shown after that wait,
// with its integrity, behind a whole save written after it.
TEST(WatchTest, ASaveThatIsNotWholeIsHeldBackUntilItStaysUnchangedLonger) {
    Scratch folder;
    WatchRun watch({"--json", folder.folder()});
    ASSERT_TRUE(watch.waitUntilWatching(1)) << watch.err().data();

    const QByteArray bytes = testing::contents(kSaves + "unc-test.sav");
    const qsizetype cut = bytes.indexOf("RPLS") + 60;  // three turn records
    const int fd = ::open(folder.path("slow.sav").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(cut)), cut);
    QThread::msleep(600);
    ASSERT_EQ(::write(fd, bytes.constData() + cut, size_t(bytes.size() - cut)), bytes.size() - cut);
    ::close(fd);
    writeInPlace(folder.path("cut.sav"), bytes.left(cut));
    writeInPlace(folder.path("whole.sav"), bytes);

    const QList<QByteArray> rows = watch.waitForLines(3);
    EXPECT_EQ(watch.stop(SIGINT), 0);
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').data() << watch.err().data();
    const auto field = [&](int row, const char* key) {
        return jsonObject(rows[row]).value(QLatin1String(key));
    };
    EXPECT_EQ(field(0, "file").toString(), QString::fromUtf8(folder.path("slow.sav")));
    EXPECT_EQ(field(0, "reloads").toInt(), 4);
    EXPECT_EQ(field(0, "integrity").toString(), "ok");
    EXPECT_EQ(field(1, "file").toString(), QString::fromUtf8(folder.path("whole.sav")));
    EXPECT_EQ(field(2, "file").toString(), QString::fromUtf8(folder.path("cut.sav")));
    EXPECT_EQ(field(2, "reloads").toInt(), 2);
    EXPECT_EQ(field(2, "integrity").toString(), "truncated");
}

// Saves there at the start are shown only once they change: replaced by a rename (a new
// file under the name), then rewritten in place, which only a watch of the new file sees.
TEST(WatchTest, ASaveReplacedByARenameAndThenRewrittenGivesARowEachTime) {
    Scratch folder;
    writeInPlace(folder.path("a.sav"), save(100));
    writeInPlace(folder.path("b.sav"), save(100));
    WatchRun watch({"--csv", folder.folder()});
    ASSERT_TRUE(watch.waitUntilWatching(3)) << watch.err().data();  // the folder, a, b

    // The old file, held open here, keeps its inode, and the watch on it, until closed.
    const int old = ::open(folder.path("a.sav").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    replaceByRename(folder.path("a.sav"), save(200));
    QList<QByteArray> rows = watch.waitForLines(2);
    ::close(old);
    ASSERT_TRUE(watch.waitUntilWatchingFile(folder.path("a.sav")));
    ASSERT_EQ(rows.size(), 2) << watch.err().data();
    EXPECT_TRUE(rows[0].startsWith("file,fileTime,")) << rows[0].data();
    EXPECT_TRUE(rows[1].startsWith(folder.path("a.sav") + ",")) << rows[1].data();
    EXPECT_TRUE(rows[1].contains(",true,200,")) << rows[1].data();

    writeInPlace(folder.path("a.sav"), save(300));
    rows = watch.waitForLines(3);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[2].startsWith(folder.path("a.sav") + ",")) << rows[2].data();
    EXPECT_TRUE(rows[2].contains(",true,300,")) << rows[2].data();

    EXPECT_EQ(watch.stop(SIGTERM), 0);
    EXPECT_EQ(watch.lines().size(), 3);
    EXPECT_TRUE(watch.err().isEmpty()) << watch.err().data();
}

// Each of several saves written one after the other gets its row, a name that is not
// UTF-8 under its own bytes, one whose extension is .Sav or .sAv too, and one that cannot
// be loaded (a FIFO) its error.
TEST(WatchTest, SeveralSavesInQuickSuccessionGiveARowEach) {
    Scratch folder;
    WatchRun watch({"--csv", folder.folder()});
    ASSERT_TRUE(watch.waitUntilWatching(1)) << watch.err().data();

    const std::pair<QByteArray, int> saves[] = {
        {"Autosave 1.SAV", 101}, {"Autosave 2.SAV", 102}, {"\xD1\xEE\xF5\xF0.sav", 103},
        {"quick.sav", 104},      {"notes.txt", 105},      {"copied.Sav", 106},
        {"zipped.sAv", 107},
    };
    for (const auto& [name, turn] : saves)
        writeInPlace(folder.path(name), save(turn));
    ASSERT_EQ(::mkfifo(folder.path("pipe.sav").constData(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.path("folder.sav").constData(), 0700), 0);  // no save, no row

    const QList<QByteArray> rows = watch.waitForLines(1 + 7);
    EXPECT_EQ(watch.stop(SIGINT), 0);
    ASSERT_EQ(watch.lines().size(), 1 + 7) << watch.lines().join('\n').data();
    for (const auto& [name, turn] : saves) {
        const QByteArray start = folder.path(name) + ",";
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const QByteArray& r) { return r.startsWith(start); });
        if (name.endsWith(".txt")) {
            EXPECT_EQ(row, rows.end()) << "a file that is not a save has a row";
            continue;
        }
        ASSERT_NE(row, rows.end()) << name.toHex().data();
        EXPECT_TRUE(row->contains(",true," + QByteArray::number(turn) + ",")) << row->data();
    }
    const auto pipe = std::find_if(rows.begin(), rows.end(), [&](const QByteArray& r) {
        return r.startsWith(folder.path("pipe.sav") + ",");
    });
    ASSERT_NE(pipe, rows.end());
    EXPECT_TRUE(pipe->endsWith(",,,,,,,,,,,,\"Cannot load \"\"" + folder.path("pipe.sav") +
                               "\"\": it is not a regular file\""))
        << pipe->data();
}

// Names made to rewrite a terminal (erasing the row above, writing the clipboard, setting
// the window's title, a C1 control as a single byte, a line break), in a folder whose own
// name sets the title: the rows and the message at the end show them as escapes.
TEST(WatchTest, ControlCharactersOfNamesNeverReachTheTerminal) {
    Scratch scratch;
    const QByteArray folder = scratch.path("\x1b]0;title\x07saves");
    const QByteArray shownFolder = scratch.path("\\u001b]0;title\\u0007saves");
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    WatchRun watch({folder});
    ASSERT_TRUE(watch.waitUntilWatching(1)) << watch.err().data();

    const std::pair<QByteArray, QByteArray> names[] = {
        {"b\r\x1b[1A\x1b[2Kok.SAV", "b\\r\\u001b[1A\\u001b[2Kok.SAV"},
        {"\x1b]52;c;aGVsbG8=\x07.sav", "\\u001b]52;c;aGVsbG8=\\u0007.sav"},
        {"csi\x9b"
         "2J.sav",
         "csi\\x9b2J.sav"},
        {"two\nlines.sav", "two\\nlines.sav"},
    };
    for (const auto& name : names)
        writeInPlace(folder + '/' + name.first, save(100));
    const QList<QByteArray> rows = watch.waitForLines(1 + 4);
    ASSERT_EQ(::rename(folder.constData(), scratch.path("moved").constData()), 0);
    EXPECT_EQ(watch.waitForExit(), 1);
    const QByteArray out = testing::contents(watch.outPath());
    EXPECT_EQ(testing::firstControlByte(out), -1) << out.data();
    ASSERT_EQ(rows.size(), 1 + 4) << out.data();
    for (const auto& name : names) {
        const QByteArray start = shownFolder + '/' + name.second + "  ";
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QByteArray& row) {
            return row.startsWith(start);
        })) << start.data();
    }
    EXPECT_EQ(watch.err(),
              "vexmoor watch: The folder \"" + shownFolder + "\" was removed or renamed\n");
}

// A save deleted before it settles, and one deleted that was there, give no row; the watch
// goes on. The table keeps its header's columns for rows that come later.
TEST(WatchTest, ADeletedSaveGivesNoRowAndTheTableKeepsItsColumns) {
    Scratch folder;
    writeInPlace(folder.path("old.sav"), save(100));
    WatchRun watch({folder.folder()});
    ASSERT_TRUE(watch.waitUntilWatching(2)) << watch.err().data();

    writeInPlace(folder.path("brief.sav"), save(200));
    ASSERT_EQ(::unlink(folder.path("brief.sav").constData()), 0);
    ASSERT_EQ(::unlink(folder.path("old.sav").constData()), 0);
    // A save written after the deletions: its row shows that they were seen.
    writeInPlace(folder.path("later.sav"), save(300));
    writeInPlace(folder.path("a-much-longer-name-than-the-file-column-was-made-for.sav"),
                 save(400));
    const QList<QByteArray> lines = watch.waitForLines(3);
    EXPECT_EQ(watch.stop(SIGINT), 0);
    ASSERT_EQ(watch.lines().size(), 3) << watch.lines().join('\n').data();

    const QByteArray& header = lines[0];
    EXPECT_TRUE(header.startsWith("File ")) << header.data();
    const auto rowOf = [&](const QByteArray& name) {
        const auto row = std::find_if(lines.begin() + 1, lines.end(), [&](const QByteArray& r) {
            return r.startsWith(folder.path(name) + " ");
        });
        return row == lines.end() ? QByteArray() : *row;
    };
    const QByteArray later = rowOf("later.sav");
    // The turn ends where its header does, and the columns after it line up too.
    EXPECT_EQ(later.indexOf(" 300 ") + 4, header.indexOf("Turn") + 4) << later.data();
    EXPECT_EQ(later.indexOf(" yellow"), header.indexOf(" Light")) << later.data();
    // A longer name pushes the rest of its line to the right.
    const QByteArray longer = rowOf("a-much-longer-name-than-the-file-column-was-made-for.sav");
    EXPECT_GT(longer.indexOf(" 400 "), later.indexOf(" 300 ")) << longer.data();
}

// The watch handles each change by the name its notification gives, and lists the folder
// only when the notifications overflowed the system's queue: a new save, a rewritten one and
// a deleted one whose notifications were all lost are still seen, each as it should be.
TEST(WatchTest, ChangesWhoseNotificationsOverflowedAreFoundByAListing) {
    bool readable = false;
    const int queued =
        testing::contents("/proc/sys/fs/inotify/max_queued_events").trimmed().toInt(&readable);
    if (!readable || queued > 1 << 20) GTEST_SKIP() << "no queue of notifications to fill here";
    Scratch folder;
    writeInPlace(folder.path("kept.sav"), save(100));
    writeInPlace(folder.path("old.sav"), save(100));
    writeInPlace(folder.path("flood.a"), "not a save");
    WatchRun watch({"--csv", folder.folder()});
    ASSERT_TRUE(watch.waitUntilWatching(3)) << watch.err().data();
    ASSERT_EQ(watch.waitForLines(1).size(), 1);  // the header

    // Stopped, the command reads none of the notifications: two per rename fill its queue.
    watch.pause();
    for (int i = 0; i <= queued / 2; ++i) {
        const char* from = i % 2 == 0 ? "flood.a" : "flood.b";
        const char* to = i % 2 == 0 ? "flood.b" : "flood.a";
        ASSERT_EQ(::rename(folder.path(from).constData(), folder.path(to).constData()), 0);
    }
    writeInPlace(folder.path("late.sav"), save(300));
    writeInPlace(folder.path("kept.sav"), save(200));
    ASSERT_EQ(::unlink(folder.path("old.sav").constData()), 0);
    watch.resume();

    const QList<QByteArray> rows = watch.waitForLines(1 + 2);
    EXPECT_EQ(watch.stop(SIGINT), 0);
    ASSERT_EQ(watch.lines().size(), 1 + 2) << watch.lines().join('\n').data();
    // The rewritten save and the new one, each with its new turn; none for the deleted save.
    for (const auto& [name, turn] : {std::pair("kept.sav", 200), std::pair("late.sav", 300)}) {
        const QByteArray start = folder.path(name) + ",";
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const QByteArray& r) { return r.startsWith(start); });
        ASSERT_NE(row, rows.end()) << name << '\n' << rows.join('\n').data();
        EXPECT_TRUE(row->contains(",true," + QByteArray::number(turn) + ",")) << row->data();
    }
    EXPECT_TRUE(watch.err().isEmpty()) << watch.err().data();
}

TEST(WatchTest, TheFolderRemovedWhileWatchedEndsTheWatchWithAMessage) {
    auto folder = std::make_optional<Scratch>();
    const QByteArray path = folder->folder();
    WatchRun watch({"--json", path});
    ASSERT_TRUE(watch.waitUntilWatching(1)) << watch.err().data();
    writeInPlace(folder->path("a.sav"), save(100));
    ASSERT_EQ(watch.waitForLines(1).size(), 1);

    folder.reset();  // removes the folder and what is in it
    EXPECT_EQ(watch.waitForExit(), 1);
    EXPECT_EQ(watch.err(), "vexmoor watch: The folder \"" + path + "\" was removed or renamed\n");
    EXPECT_EQ(watch.lines().size(), 1);  // the row from before stays
}

// The folder's name given to another folder, or a watched link turned to one: the watch
// ends as for a removed folder, and no row comes from the folder under its old name.
TEST(WatchTest, TheFolderRenamedReplacedOrRetargetedEndsTheWatchWithAMessage) {
    const struct {
        const char* name;
        bool watchLink;  // watch a link to the folder rather than the folder
        std::function<void(const QByteArray& watched, const QByteArray& target,
                           const QByteArray& other)>
            change;
    } cases[] = {
        {"renamed, a new folder made under its name", false,
         [](const QByteArray& watched, const QByteArray&, const QByteArray&) {
             ASSERT_EQ(::rename(watched.constData(), (watched + ".old").constData()), 0);
             ASSERT_EQ(::mkdir(watched.constData(), 0700), 0);
         }},
        {"replaced by a link to another folder", false,
         [](const QByteArray& watched, const QByteArray&, const QByteArray& other) {
             ASSERT_EQ(::rename(watched.constData(), (watched + ".old").constData()), 0);
             ASSERT_EQ(::symlink(other.constData(), watched.constData()), 0);
         }},
        {"its link turned to another folder", true,
         [](const QByteArray& watched, const QByteArray&, const QByteArray& other) {
             const QByteArray turned = watched + ".new";
             ASSERT_EQ(::symlink(other.constData(), turned.constData()), 0);
             ASSERT_EQ(::rename(turned.constData(), watched.constData()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const QByteArray target = scratch.path("saves");
        const QByteArray other = scratch.path("other");
        ASSERT_EQ(::mkdir(target.constData(), 0700), 0);
        ASSERT_EQ(::mkdir(other.constData(), 0700), 0);
        QByteArray watched = target;
        if (c.watchLink) {
            watched = scratch.path("link");
            ASSERT_EQ(::symlink(target.constData(), watched.constData()), 0);
        }
        WatchRun watch({"--json", watched});
        ASSERT_TRUE(watch.waitUntilWatching(1)) << watch.err().data();

        c.change(watched, target, other);
        // Saves written under the old folder and into the one now under the name.
        writeInPlace(scratch.path(c.watchLink ? "saves/old.sav" : "saves.old/old.sav"), save(1));
        writeInPlace(scratch.path("other/new.sav"), save(2));
        writeInPlace(watched + "/new.sav", save(3));
        EXPECT_EQ(watch.waitForExit(), 1);
        EXPECT_EQ(watch.err(),
                  "vexmoor watch: The folder \"" + watched + "\" was removed or renamed\n");
        EXPECT_TRUE(watch.lines().isEmpty()) << watch.lines().join('\n').data();
    }
}

TEST(WatchTest, AnOutputThatCannotBeWrittenEndsTheWatch) {
    const QByteArray message =
        QByteArray("vexmoor watch: cannot write the output: ") + std::strerror(ENOSPC) + "\n";
    // The CSV header fails at once; JSON has nothing to write until a save comes.
    for (const char* form : {"--csv", "--json"}) {
        Scratch folder;
        WatchRun watch({form, folder.folder()}, "/dev/full");
        if (watch.waitUntilWatching(1)) writeInPlace(folder.path("a.sav"), save(100));
        EXPECT_EQ(watch.waitForExit(), 1) << form;
        EXPECT_EQ(watch.err(), message) << form;
    }
}

// The command line is checked as the report checks it, before anything is watched.
TEST(WatchTest, ABadCommandLineOrFolderEndsItAtOnce) {
    Scratch folder;
    const QByteArray file = folder.write("a.sav", save(100));
    const QByteArray cp1251Folder = folder.path("\xD1\xEE\xF5\xF0");  // "Сохр"
    ASSERT_EQ(::mkdir(cp1251Folder.constData(), 0700), 0);
    const QByteArray usage =
        "usage: vexmoor watch [--json|--csv] [--days N] [--sessions X] [--min-minutes M] "
        "[--profile FILE] [--series] FOLDER";
    const struct {
        std::vector<QByteArray> arguments;
        int status;
        QByteArray message;
    } cases[] = {
        {{"--days", "abc", "--sessions", "xyz", folder.folder()},
         2,
         "'abc' is not a valid integer value"},
        {{"--days", "30", "--sessions", "1e4932", folder.folder()}, 2, "Floating point overflow"},
        {{"--json", "--csv", folder.folder()}, 2, "--json and --csv cannot be given together"},
        {{folder.folder(), folder.folder()}, 2, usage},
        {{}, 2, usage},
        {{folder.path("missing")},
         1,
         "Cannot read the folder \"" + folder.path("missing") + "\": " + std::strerror(ENOENT)},
        {{file}, 1, "Cannot read the folder \"" + file + "\": " + std::strerror(ENOTDIR)},
        // Qt's file watching names files as text, which cannot carry such a name.
        {{cp1251Folder},
         1,
         "Cannot watch the folder \"" + displayPath(cp1251Folder).toUtf8() +
             "\": its name is not valid UTF-8"},
    };
    for (const auto& [arguments, status, message] : cases) {
        WatchRun watch(arguments);
        EXPECT_EQ(watch.waitForExit(), status) << message.data();
        EXPECT_EQ(watch.err(), "vexmoor watch: " + message + "\n");
        EXPECT_TRUE(watch.lines().isEmpty());
    }
}

// What the window relies on beside the signals: a save read while it was still changing
// is reported again once it settles, and one that is gone is dropped.
// With --series the folder is one game: the save already there begins it, each new save is
// judged against the one before it in the game, and a save of a turn below one already made
// is a turn back, which the player sees at once.
TEST(WatchTest, ASeriesShowsEachSavesIntervalAndATurnBack) {
    const std::string unc = testing::contents(kSaves + "unc-test.sav").toStdString();
    const auto at = [&](std::int32_t turn, std::int32_t seconds, std::int32_t reloads) {
        testing::SeriesSave save(unc);
        save.turn(turn).playSeconds(seconds).reloads(reloads);
        return QByteArray::fromStdString(save.bytes());
    };
    Scratch folder;
    writeInPlace(folder.path("1.sav"), at(250, 80000, 2));
    WatchRun watch({"--series", "--json", folder.folder()});
    ASSERT_TRUE(watch.waitUntilWatching(2)) << watch.err().data();

    replaceByRename(folder.path("3.sav"), QByteArray::fromStdString(unc));
    ASSERT_EQ(watch.waitForLines(1).size(), 1) << watch.err().data();
    replaceByRename(folder.path("2.sav"), at(254, 82000, 3));
    const QList<QByteArray> rows = watch.waitForLines(2);
    EXPECT_EQ(watch.stop(SIGINT), 0);
    ASSERT_EQ(rows.size(), 2);

    const QJsonObject later = jsonObject(rows[0]);
    EXPECT_EQ(later["previous"].toString().toUtf8(), folder.path("1.sav"));
    EXPECT_EQ(later["turnsPlayed"].toInt(), 8);
    EXPECT_EQ(later["reloadsAdded"].toInt(), 2);
    EXPECT_EQ(later["continuity"].toArray(), QJsonArray());
    const QJsonObject back = jsonObject(rows[1]);
    EXPECT_EQ(back["previous"].toString().toUtf8(), folder.path("1.sav"));
    EXPECT_EQ(back["turnsPlayed"].toInt(), 4);
    EXPECT_EQ(back["continuity"].toVariant().toStringList(), QStringList{"turn back"});
    EXPECT_EQ(back["continuityReasons"].toVariant().toStringList(),
              QStringList{"turn back: turn 254 after turn 258"});
}

TEST(FolderWatcherTest, TellsWhetherASettledSaveChangedWhileItWasRead) {
    int argc = 1;
    char name[] = "watch_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Scratch folder;
    const QByteArray there = folder.write("there.sav", save(100));
    FolderWatcher watcher(folder.folder(), 50ms);
    EXPECT_EQ(watcher.start(), QList<QByteArray>{there});
    QSignalSpy settled(&watcher, &FolderWatcher::saveSettled);
    QSignalSpy lost(&watcher, &FolderWatcher::folderLost);

    const QByteArray path = folder.write("a.sav", save(100));
    ASSERT_TRUE(settled.wait(int(std::chrono::milliseconds(kPatience).count())));
    EXPECT_EQ(settled.takeFirst().at(0).toByteArray(), path);
    EXPECT_TRUE(watcher.unchangedSinceSettled(path));

    // More written after the read: reported again once it has settled.
    QFile more(QFile::decodeName(path));
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write(save(200));
    more.close();
    EXPECT_FALSE(watcher.unchangedSinceSettled(path));
    ASSERT_TRUE(settled.wait(int(std::chrono::milliseconds(kPatience).count())));
    EXPECT_EQ(settled.takeFirst().at(0).toByteArray(), path);

    ASSERT_EQ(::unlink(path.constData()), 0);
    EXPECT_FALSE(watcher.unchangedSinceSettled(path));
    EXPECT_TRUE(settled.isEmpty());
    EXPECT_TRUE(lost.isEmpty());
}

// The system's limit of watches reached after the folder and one save: the watcher says
// so once, in its own words, and lists the folder every 2 seconds, so every save rewritten
// in place is still reported, and one that appears as well.
TEST(FolderWatcherTest, WithTheLimitOfWatchesReachedEverySaveIsStillReported) {
    int argc = 1;
    char name[] = "watch_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    class LimitedCalls : public WatchCalls {
      public:
        int addWatch(int fd, const char* path, std::uint32_t mask) override {
            if (left_ == 0) {
                errno = ENOSPC;
                return -1;
            }
            --left_;
            return WatchCalls::addWatch(fd, path, mask);
        }

      private:
        int left_ = 2;
    } calls;
    Scratch folder;
    QList<QByteArray> saves;
    for (int i = 0; i < 5; ++i)
        saves << folder.write("game-" + QByteArray::number(i) + ".sav", save(100 + i));
    FolderWatcher watcher(folder.folder(), calls, 50ms);
    EXPECT_EQ(watcher.start(), saves);
    QSignalSpy settled(&watcher, &FolderWatcher::saveSettled);
    QSignalSpy limit(&watcher, &FolderWatcher::limitReached);

    const auto reportedOf = [&](const QList<QByteArray>& expected) {
        QSet<QByteArray> reported;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (reported.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
            settled.wait(100);
            for (const QList<QVariant>& arguments : std::as_const(settled))
                reported.insert(arguments.at(0).toByteArray());
        }
        settled.clear();
        return reported;
    };
    // In place: only game-0 has a watch of its own, the others are found by the listing.
    for (int i = 0; i < 5; ++i)
        writeInPlace(saves[i], save(200 + i));
    EXPECT_EQ(reportedOf(saves), QSet<QByteArray>(saves.begin(), saves.end()));
    const QByteArray added = folder.write("new.sav", save(300));
    EXPECT_EQ(reportedOf({added}), QSet<QByteArray>{added});
    ASSERT_EQ(limit.size(), 1);
    EXPECT_EQ(limit.front().at(0).toString(),
              QStringLiteral("cannot watch every save in ") + QString::fromUtf8(folder.folder()) +
                  QStringLiteral(": the system's limit of file watches is reached; checking the "
                                 "folder every 2 seconds instead"));
}

// The command under a real limit of watches: in a user namespace of its own, where the
// limit is 3 (the folder and two saves), six saves rewritten in place give six rows and one
// message in the program's words; nothing of Qt's. Skipped where the system allows no such
// namespace.
TEST(WatchTest, AtTheSystemsLimitOfWatchesEveryRewriteIsStillPrinted) {
    Scratch folder;
    QList<QByteArray> saves;
    for (int i = 0; i < 6; ++i)
        saves << folder.write("game-" + QByteArray::number(i) + ".sav", save(100 + i));
    const std::vector<QByteArray> inNamespace = {
        "unshare", "-U", "-r",
        "sh",      "-c", "echo 3 > /proc/sys/user/max_inotify_watches && exec \"$@\"",
        "sh"};
    WatchRun watch({"--csv", folder.folder()}, {}, inNamespace);
    if (!watch.waitUntilWatching(3))
        GTEST_SKIP() << "no user namespace with its own limit here: " << watch.err().data();

    for (int i = 0; i < 6; ++i)
        writeInPlace(saves[i], save(200 + i));
    const QList<QByteArray> rows = watch.waitForLines(1 + 6);
    EXPECT_EQ(watch.stop(SIGINT), 0);
    ASSERT_EQ(rows.size(), 1 + 6) << watch.err().data();
    for (int i = 0; i < 6; ++i) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QByteArray& r) {
            return r.startsWith(saves[i] + ",");
        });
        ASSERT_NE(row, rows.end()) << saves[i].data();
        EXPECT_TRUE(row->contains(",true," + QByteArray::number(200 + i) + ",")) << row->data();
    }
    EXPECT_EQ(watch.err(), "vexmoor watch: cannot watch every save in " + folder.folder() +
                               ": the system's limit of file watches is reached; checking the "
                               "folder every 2 seconds instead\n");
}

}  // namespace
}  // namespace vexmoor
