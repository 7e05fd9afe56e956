#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vexmoor {

class SaveImage;

// Position of the first occurrence of tag at or after start within the image, or 0 when
// there is none. A tag found at position 0 also gives 0. Tags at the last positions are
// completed by the bytes after the image, which read as zero. Tags are 1 to 12 bytes.
std::int32_t FindStr(const SaveImage& image, std::string_view tag, std::int32_t start);

// As FindStr, for the first occurrence whose next four bytes hold value (little-endian,
// signed 32-bit); a tag followed by another value is passed over.
std::int32_t FindStrInt(const SaveImage& image, std::string_view tag, std::int32_t value,
                        std::int32_t start);

// One search of FindTags: a tag, and the value that must follow it if any.
struct TagQuery {
    std::string_view tag;
    std::optional<std::int32_t> value;
};

// Answers several FindStr/FindStrInt searches in one pass over the image: results[i] is
// exactly what the search for queries[i] gives. The pass ends once every query is answered.
void FindTags(const SaveImage& image, std::span<const TagQuery> queries,
              std::span<std::int32_t> results, std::int32_t start);

}  // namespace vexmoor
