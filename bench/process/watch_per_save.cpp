// Times `vexmoor watch` as a referee's folder grows: the processor time the command takes
// per new save in a folder of 10,000 saves against one of 100, without and with --series,
// and the memory it holds per save in the folder.
//
//   watch_per_save VEXMOOR
//
// The folders' saves are small whole saves (a GAME record and reload records) of turns 1
// to N, one file each, so that what the watch does beside reading a save shows. Both
// folders are watched at once and given two saves to print, so that each watch has read
// the saves there and filled both of its image buffers. Then new saves are written one at
// a time, to either folder in turn, each into the middle of the game (a turn back, where a
// series has the most to place), and each waited for until its row comes: a watch's
// processor time over them (its CPU-time clock, every thread), divided by their number,
// is its time per new save. The large folder's resident set after the first rows, less
// the small one's, divided by the saves between, is the memory per save. A line that
// misses its target ends with "missed".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/SaveBuilder.h"

namespace {

constexpr int kSmallFolder = 100;
constexpr int kLargeFolder = 10'000;
constexpr int kNewSaves = 30;
constexpr double kTimeRatioTarget = 2.0;
// What the watch holds per save in the folder must not grow: these are the figures of the
// watch that listed the folder and placed the whole series again at every new save.
constexpr double kWithoutSeriesKbTarget = 0.48;
constexpr double kWithSeriesKbTarget = 2.33;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "watch_per_save: %s\n", what.c_str());
    std::exit(1);
}

// A whole save of a turn, as a game writes it: a new file written in one go.
void writeSave(const std::filesystem::path& path, int turn) {
    const QByteArray bytes = vexmoor::testing::SaveBuilder()
                                 .raw("CIV3")
                                 .pad(4)
                                 .game(turn, turn * 60'000)
                                 .rpls("TTTE")
                                 .bytes();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
        ::close(fd) != 0)
        fail("cannot write " + path.string() + ": " + std::strerror(errno));
}

std::string saveName(const char* prefix, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d.sav", prefix, number);
    return name;
}

// `vexmoor watch --json [--series] FOLDER` with its rows read from a pipe.
class Watch {
  public:
    Watch(const char* vexmoor, const std::filesystem::path& folder, bool series) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
        pid_ = ::fork();
        if (pid_ < 0) fail("fork");
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            std::vector<const char*> argv = {vexmoor, "watch", "--json"};
            if (series) argv.push_back("--series");
            argv.push_back(folder.c_str());
            argv.push_back(nullptr);
            ::execv(vexmoor, const_cast<char* const*>(argv.data()));
            std::perror(vexmoor);
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        if (::clock_getcpuclockid(pid_, &clock_) != 0) fail("no CPU-time clock of the watch");
    }

    ~Watch() {
        ::kill(pid_, SIGINT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(out_);
    }

    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Waits until the watch has at least count watches (the folder and each save there),
    // read from its inotify descriptor's fdinfo: a save written from then on is a new one.
    void waitUntilWatching(int count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        const std::string process = "/proc/" + std::to_string(pid_);
        while (watches(process) < count) {
            if (std::chrono::steady_clock::now() > deadline) fail("the watch did not start");
            ::usleep(20'000);
        }
    }

    // Waits for the row of the file named name (JSON escapes none of its characters).
    void waitForRow(const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            const std::size_t end = lines_.find('\n');
            if (end != std::string::npos) {
                const std::string line = lines_.substr(0, end);
                lines_.erase(0, end + 1);
                if (line.find("/" + name + "\"") != std::string::npos) return;
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0)
                fail("no row for " + name + " in time");
            char buffer[4096];
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0) fail("the watch ended before the row of " + name);
            lines_.append(buffer, std::size_t(got));
        }
    }

    double cpuSeconds() const {
        timespec time{};
        if (::clock_gettime(clock_, &time) != 0) fail("cannot read the watch's CPU time");
        return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
    }

    long residentKb() const {
        FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        if (!status) fail("cannot read the watch's status");
        char line[256];
        long kb = -1;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
        std::fclose(status);
        return kb;
    }

  private:
    static int watches(const std::string& process) {
        int count = 0;
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator(process + "/fd", error)) {
            std::error_code unreadable;
            if (std::filesystem::read_symlink(fd.path(), unreadable) != "anon_inode:inotify")
                continue;
            FILE* info =
                std::fopen((process + "/fdinfo/" + fd.path().filename().string()).c_str(), "r");
            if (!info) continue;
            char line[512];
            while (std::fgets(line, sizeof line, info))
                if (std::strncmp(line, "inotify wd:", 11) == 0) ++count;
            std::fclose(info);
        }
        return count;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    clockid_t clock_{};
    std::string lines_;
};

// A folder of saves and its watch.
class WatchedFolder {
  public:
    WatchedFolder(const char* vexmoor, const std::filesystem::path& work, int saves, bool series)
        : folder_(work / ((series ? "series-" : "plain-") + std::to_string(saves))), saves_(saves) {
        std::filesystem::create_directory(folder_);
        for (int turn = 1; turn <= saves; ++turn)
            writeSave(folder_ / saveName("save", turn), turn);
        watch_.emplace(vexmoor, folder_, series);
        watch_->waitUntilWatching(saves + 1);
    }

    // Writes the next new save and waits for its row.
    void newSave() {
        const std::string name = saveName("new", written_);
        writeSave(folder_ / name, saves_ / 2 + written_);
        ++written_;
        watch_->waitForRow(name);
    }

    Watch& watch() { return *watch_; }

  private:
    std::filesystem::path folder_;
    int saves_;
    int written_ = 0;
    std::optional<Watch> watch_;
};

struct Figures {
    double cpuPerSave = 0;  // seconds
    long residentKb = 0;
};

// Both folders' new saves are written in turn, so that a machine that speeds up or slows
// down meanwhile touches both alike.
std::pair<Figures, Figures> measure(WatchedFolder& small, WatchedFolder& large) {
    // The first rows come once the watch has (with --series) read the saves there, and
    // once the first loads have touched both of the save image's buffers.
    for (int k = 0; k < 2; ++k) {
        small.newSave();
        large.newSave();
    }
    std::pair<Figures, Figures> figures;
    figures.first.residentKb = small.watch().residentKb();
    figures.second.residentKb = large.watch().residentKb();
    const double smallStart = small.watch().cpuSeconds();
    const double largeStart = large.watch().cpuSeconds();
    for (int k = 0; k < kNewSaves; ++k) {
        small.newSave();
        large.newSave();
    }
    figures.first.cpuPerSave = (small.watch().cpuSeconds() - smallStart) / kNewSaves;
    figures.second.cpuPerSave = (large.watch().cpuSeconds() - largeStart) / kNewSaves;
    return figures;
}

void report(const char* what, bool series, const char* vexmoor, const std::filesystem::path& work) {
    WatchedFolder smallFolder(vexmoor, work, kSmallFolder, series);
    WatchedFolder largeFolder(vexmoor, work, kLargeFolder, series);
    const auto [small, large] = measure(smallFolder, largeFolder);
    const double ratio = large.cpuPerSave / small.cpuPerSave;
    const double kbPerSave =
        double(large.residentKb - small.residentKb) / (kLargeFolder - kSmallFolder);
    const double kbTarget = series ? kWithSeriesKbTarget : kWithoutSeriesKbTarget;
    const bool timeMet = ratio <= kTimeRatioTarget;
    const bool memoryMet = kbPerSave <= kbTarget;
    std::printf("%-34s %9.3f ms %9.3f ms %7.2fx     <=%.0f%s\n", what, large.cpuPerSave * 1e3,
                small.cpuPerSave * 1e3, ratio, kTimeRatioTarget, timeMet ? "" : "  missed");
    std::printf("%-34s %9.2f KB per save in the folder, target <=%.2f KB%s   peak %ld / %ld MB\n",
                "", kbPerSave, kbTarget, memoryMet ? "" : "  missed", large.residentKb / 1024,
                small.residentKb / 1024);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: watch_per_save VEXMOOR\n");
        return 2;
    }
    const char* vexmoor = argv[1];
    const char* tmp = std::getenv("TMPDIR");
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/watch_per_save.XXXXXX";
    if (!::mkdtemp(scratch.data())) fail("cannot make a scratch folder");
    const std::filesystem::path work(scratch);

    std::printf(
        "== watch: processor time per new save, 10,000 saves in the folder / 100 (ratio, "
        "target), memory per save\n");
    report("watch, per new save", false, vexmoor, work);
    report("watch --series, per new save", true, vexmoor, work);
    std::filesystem::remove_all(work);
    return 0;
}
