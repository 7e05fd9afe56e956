#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Searches for the short ASCII tags that open the parts of a save ("GAME", "RPLS").
//
// Every search works on an image: `data` points to `size` bytes, and the kImageGuardBytes
// bytes after them must be readable and zero. Tags at the last positions of the image are
// completed by those zeros, exactly as a save buffer that is zero beyond its end reads.
namespace vexmoor::core {

inline constexpr std::int32_t kImageGuardBytes = 16;
inline constexpr std::size_t kMaxTagLength = 12;  // a tag and its value stay within the guard
inline constexpr std::size_t kMaxTagQueries = 8;  // searches answered by one FindTags pass
static_assert(kMaxTagLength + 4 <= std::size_t(kImageGuardBytes));

// Position of the first occurrence of tag at or after start, or 0 when there is none. A tag
// found at position 0 also gives 0. Tags are 1 to kMaxTagLength bytes, compared exactly.
std::int32_t FindStr(const std::uint8_t* data, std::int32_t size, std::string_view tag,
                     std::int32_t start);

// As FindStr, for the first occurrence whose next four bytes hold value (little-endian,
// signed 32-bit); a tag followed by another value is passed over.
std::int32_t FindStrInt(const std::uint8_t* data, std::int32_t size, std::string_view tag,
                        std::int32_t value, std::int32_t start);

// One search of FindTags: a tag, and the value that must follow it if any.
struct TagQuery {
    std::string_view tag;
    std::optional<std::int32_t> value;
};

// Answers up to kMaxTagQueries FindStr/FindStrInt searches in one pass over the image:
// results[i] is exactly what the search for queries[i] gives. The pass ends once every
// query is answered.
void FindTags(const std::uint8_t* data, std::int32_t size, std::span<const TagQuery> queries,
              std::span<std::int32_t> results, std::int32_t start);

// The ways of scanning for candidates. FindTags takes the fastest one the machine has;
// the others are there to compare every way with the byte-by-byte scan (tests, fuzzing)
// and with each other (benchmarks). Portable compiles everywhere, WebAssembly included;
// the others exist on x86-64 only.
enum class ScanPath { Portable, Sse2, Avx2, Avx512bw };

// Whether this build and this processor can run the path.
bool scanPathAvailable(ScanPath path);

// FindTags along the given path, which must be available.
void FindTagsAlong(ScanPath path, const std::uint8_t* data, std::int32_t size,
                   std::span<const TagQuery> queries, std::span<std::int32_t> results,
                   std::int32_t start);

}  // namespace vexmoor::core
