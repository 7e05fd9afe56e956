// Times two commands as whole processes, in turn (A B A B ...) so that a machine that
// speeds up or slows down meanwhile touches both alike, and prints the median wall time of
// each, the median of the pairwise ratios A/B and the largest resident set of each.
//
//   process_ratio [-n RUNS] NAME TARGET -- COMMAND_A ... ::: COMMAND_B ...
//
// TARGET is the ratio to reach, written "<=0.6" (A must take at most 0.6x B's time) or
// ">=1.7" (A's time divided by B's at least, for a speed-up of B over A); a line that
// misses it ends with "missed". One run of each comes first and is not counted. The
// commands' output goes to /dev/null; a command that fails ends the run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    long maxResidentKb = 0;
};

Run runOnce(const std::vector<char*>& command) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(command[0], command.data());
        std::perror(command[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("wait4");
        std::exit(1);
    }
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "process_ratio: %s failed (status %d)\n", command[0], status);
        std::exit(1);
    }
    return {double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9,
            usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: process_ratio [-n RUNS] NAME <=RATIO|>=RATIO -- A ... ::: B ...\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    int runs = 11;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-n") == 0) {
        runs = std::max(1, std::atoi(argv[arg + 1]));
        arg += 2;
    }
    if (argc - arg < 5 || std::strcmp(argv[arg + 2], "--") != 0) usage();
    const std::string name = argv[arg];
    const std::string target = argv[arg + 1];
    if (target.size() < 3 || (target.compare(0, 2, "<=") != 0 && target.compare(0, 2, ">=") != 0))
        usage();
    const bool atMost = target[0] == '<';
    const double bound = std::atof(target.c_str() + 2);

    std::vector<char*> a, b;
    std::vector<char*>* current = &a;
    for (int i = arg + 3; i < argc; ++i) {
        if (std::strcmp(argv[i], ":::") == 0)
            current = &b;
        else
            current->push_back(argv[i]);
    }
    if (a.empty() || b.empty()) usage();
    a.push_back(nullptr);
    b.push_back(nullptr);

    runOnce(a);
    runOnce(b);
    std::vector<double> timesA, timesB, ratios;
    long peakA = 0, peakB = 0;
    for (int i = 0; i < runs; ++i) {
        const Run ra = runOnce(a);
        const Run rb = runOnce(b);
        timesA.push_back(ra.seconds);
        timesB.push_back(rb.seconds);
        ratios.push_back(ra.seconds / rb.seconds);
        peakA = std::max(peakA, ra.maxResidentKb);
        peakB = std::max(peakB, rb.maxResidentKb);
    }
    const double ratio = median(ratios);
    const bool met = atMost ? ratio <= bound : ratio >= bound;
    std::printf("%-34s %9.1f ms %9.1f ms %7.2fx %7s%s   peak %ld / %ld MB\n", name.c_str(),
                median(timesA) * 1e3, median(timesB) * 1e3, ratio, target.c_str(),
                met ? "" : "  missed", peakA / 1024, peakB / 1024);
    return 0;
}
