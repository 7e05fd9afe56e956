#pragma once

#include <cstdint>
#include <string_view>

namespace vexmoor {

class SaveImage;

// Position of the first occurrence of tag at or after start within the image, or 0 when
// there is none. A tag found at position 0 also gives 0. Tags at the last positions are
// completed by the bytes after the image, which read as zero.
std::int32_t FindStr(const SaveImage& image, std::string_view tag, std::int32_t start);

// As FindStr, for the first occurrence whose next four bytes hold value (little-endian,
// signed 32-bit); a tag followed by another value is passed over.
std::int32_t FindStrInt(const SaveImage& image, std::string_view tag, std::int32_t value,
                        std::int32_t start);

}  // namespace vexmoor
