#include "app/cli/MemoryLimit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/format/SaveImage.h"

namespace vexmoor {

namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t(1) << 20;
// glibc gives a thread the stack limit's size, or this much without one.
constexpr std::uint64_t kUsualThreadStack = 8 * kMegabyte;
// Left for everything else a job allocates (rows, texts, the table).
constexpr std::uint64_t kMargin = 16 * kMegabyte;

std::optional<std::uint64_t> softLimit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return std::uint64_t(limit.rlim_cur);
}

// Reads a small file of /proc into text without allocating, since it is read when memory
// has run out; false when it cannot be read.
template <std::size_t size>
bool readProcFile(const char* path, char (&text)[size]) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t length = ::read(fd, text, size - 1);
    ::close(fd);
    text[length > 0 ? length : 0] = '\0';
    return length > 0;
}

// What the process maps now, as the limits count it: the address space (the first field
// of /proc/self/statm, in pages) and its data (the sixth).
struct Mapped {
    std::uint64_t space = 0;
    std::uint64_t data = 0;
};

std::optional<Mapped> mappedNow() {
    char text[256];
    unsigned long long pages[6] = {};
    if (!readProcFile("/proc/self/statm", text) ||
        std::sscanf(text, "%llu %llu %llu %llu %llu %llu", &pages[0], &pages[1], &pages[2],
                    &pages[3], &pages[4], &pages[5]) != 6)
        return std::nullopt;
    const auto page = std::uint64_t(sysconf(_SC_PAGESIZE));
    return Mapped{pages[0] * page, pages[5] * page};
}

// The most address space the process has mapped so far (VmPeak): up to the limit, when an
// allocation was refused on the way.
std::optional<std::uint64_t> peakSpace() {
    char text[4096];
    if (!readProcFile("/proc/self/status", text)) return std::nullopt;
    const char* line = std::strstr(text, "\nVmPeak:");
    unsigned long long kilobytes = 0;
    if (line == nullptr || std::sscanf(line, "\nVmPeak: %llu kB", &kilobytes) != 1)
        return std::nullopt;
    return std::uint64_t(kilobytes) * 1024;
}

std::uint64_t megabytesUp(std::uint64_t bytes) {
    return (bytes + kMegabyte - 1) / kMegabyte;
}

}  // namespace

QString notEnoughMemoryMessage(Shortage shortage) {
    // What a limit must allow at least. For an image: what the process maps already (the
    // libraries, the listing of the saves) and the image on top. For what grew after the
    // images (a report's rows, its table) the memory is given back by the time this is
    // asked: the peak it reached, which the limit stopped, and room for an image beyond.
    // Without a limit of this process (the system itself ran out) the image is all that
    // can be named.
    const std::uint64_t image = core::SaveImage::addressSpace();
    std::uint64_t needed = image;
    const std::optional<Mapped> mapped = mappedNow();
    if (softLimit(RLIMIT_AS) && mapped) {
        needed = mapped->space + image;
        if (shortage == Shortage::Growth)
            needed = std::max(needed, peakSpace().value_or(0) + image);
    } else if (softLimit(RLIMIT_DATA) && mapped) {
        needed = mapped->data + image;
    }
    return QStringLiteral("not enough memory to read a save (%1 MB needed)")
        .arg(megabytesUp(needed));
}

int jobsWithinAddressSpace(int wanted) {
    const std::optional<std::uint64_t> space = softLimit(RLIMIT_AS);
    const std::optional<std::uint64_t> data = softLimit(RLIMIT_DATA);
    if (!space && !data) return wanted;
    const std::uint64_t limit = std::min(space.value_or(UINT64_MAX), data.value_or(UINT64_MAX));
    const Mapped mapped = mappedNow().value_or(Mapped{});
    const std::uint64_t used = (space ? mapped.space : mapped.data) + kMargin;
    if (limit <= used) return 1;
    const std::uint64_t stack = softLimit(RLIMIT_STACK).value_or(kUsualThreadStack);
    const std::uint64_t perJob = core::SaveImage::addressSpace() + stack;
    const std::uint64_t fit = (limit - used) / perJob;
    return int(std::clamp<std::uint64_t>(fit, 1, std::uint64_t(std::max(wanted, 1))));
}

}  // namespace vexmoor
