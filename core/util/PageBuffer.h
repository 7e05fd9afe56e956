#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#elif defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace vexmoor::core {

// Zeroed memory for the large fixed buffers of a save image, freed with freePages.
//
// On Linux the bytes lie in whole 2 MiB pages that the kernel is asked to back with huge
// pages (transparent huge pages in "madvise" mode): a 12 MB decode then touches six pages
// instead of about three thousand, which as page faults cost more than the decode itself.
// Pages never touched still cost no memory. In WebAssembly, memory from the break (below);
// elsewhere calloc, which also leaves large blocks untouched.
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)

namespace pages {
inline constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Where and how long the mapping is, kept just before the bytes (outside the huge pages).
struct Mapping {
    void* start;
    std::size_t length;
};
inline std::size_t roundUp(std::size_t size) {
    return (size + kHugePage - 1) & ~(kHugePage - 1);
}
}  // namespace pages

inline std::uint8_t* allocatePages(std::size_t size) {
    using namespace pages;
    // One huge page ahead holds the Mapping and aligns the bytes; the rest is trimmed off.
    const std::size_t length = roundUp(size) + 2 * kHugePage;
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t bytes = (base + sizeof(Mapping) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = bytes + roundUp(size);
    munmap(reinterpret_cast<void*>(end), base + length - end);
    madvise(reinterpret_cast<void*>(bytes), roundUp(size), MADV_HUGEPAGE);  // a hint only
    *reinterpret_cast<Mapping*>(bytes - sizeof(Mapping)) = {start, end - base};
    return reinterpret_cast<std::uint8_t*>(bytes);
}

// The address space that allocatePages(size) maps at most (while it trims its mapping).
inline constexpr std::size_t pagesAddressSpace(std::size_t size) {
    return ((size + pages::kHugePage - 1) & ~(pages::kHugePage - 1)) + 2 * pages::kHugePage;
}

inline void freePages(std::uint8_t* bytes) {
    if (bytes == nullptr) return;
    const pages::Mapping mapping =
        *reinterpret_cast<pages::Mapping*>(bytes - sizeof(pages::Mapping));
    munmap(mapping.start, mapping.length);
}

#elif defined(__EMSCRIPTEN__)

// WebAssembly memory only grows, and what it grows by reads as zero; the allocator never
// gives memory back below the break. So a block taken from the break is zero without being
// written, and its pages cost the browser memory only as far as loads fill them (calloc
// would write every byte of the 12 MB buffers). Such blocks are never returned: an engine
// keeps its buffers as long as its page or worker lives.
inline std::uint8_t* allocatePages(std::size_t size) {
    constexpr std::size_t kAlignment = 16;
    const std::size_t length = (size + kAlignment - 1) & ~(kAlignment - 1);
    void* const start = sbrk(static_cast<std::intptr_t>(length));
    if (start == reinterpret_cast<void*>(-1)) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(start);
}

inline constexpr std::size_t pagesAddressSpace(std::size_t size) {
    return size;
}

inline void freePages(std::uint8_t*) {}

#else

inline std::uint8_t* allocatePages(std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (bytes == nullptr) throw std::bad_alloc();
    return bytes;
}

inline constexpr std::size_t pagesAddressSpace(std::size_t size) {
    return size;
}

inline void freePages(std::uint8_t* bytes) {
    std::free(bytes);
}

#endif

}  // namespace vexmoor::core
