#include "app/cli/MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/SaveImage.h"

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

// The address space the process maps now (the first field of /proc/self/statm, in pages).
std::optional<std::uint64_t> mappedNow() {
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm) return std::nullopt;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read) return std::nullopt;
    return std::uint64_t(pages) * std::uint64_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

QString notEnoughMemoryMessage() {
    const std::uint64_t needed = (core::SaveImage::addressSpace() + kMegabyte - 1) / kMegabyte;
    return QStringLiteral("not enough memory to read a save (%1 MB needed)").arg(needed);
}

int jobsWithinAddressSpace(int wanted) {
    const std::optional<std::uint64_t> space = softLimit(RLIMIT_AS);
    const std::optional<std::uint64_t> data = softLimit(RLIMIT_DATA);
    if (!space && !data) return wanted;
    const std::uint64_t limit = std::min(space.value_or(UINT64_MAX), data.value_or(UINT64_MAX));
    const std::uint64_t used = mappedNow().value_or(0) + kMargin;
    if (limit <= used) return 1;
    const std::uint64_t stack = softLimit(RLIMIT_STACK).value_or(kUsualThreadStack);
    const std::uint64_t perJob = core::SaveImage::addressSpace() + stack;
    const std::uint64_t fit = (limit - used) / perJob;
    return int(std::clamp<std::uint64_t>(fit, 1, std::uint64_t(std::max(wanted, 1))));
}

}  // namespace vexmoor
