/*
 * Hands the buffer and size of a SaveImage to the core's search, which works on plain memory.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "SaveImage.h"
#include "core/TagSearch.h"

// The tag search of the core (core/TagSearch.h) over the loaded image.
namespace vexmoor {

// The core receives only a pointer and a size and cannot check what lies behind them, so the guard
// bytes are compared here: a kGuardBytes below the core's figure stops the build.
static_assert(kGuardBytes >= core::kImageGuardBytes);

using core::TagQuery;

inline std::int32_t FindStr(const SaveImage& image, std::string_view tag, std::int32_t start) {
    return core::FindStr(image.dataBuf(), image.dataSize(), tag, start);
}

inline std::int32_t FindStrInt(const SaveImage& image, std::string_view tag, std::int32_t value,
                               std::int32_t start) {
    return core::FindStrInt(image.dataBuf(), image.dataSize(), tag, value, start);
}

inline void FindTags(const SaveImage& image, std::span<const TagQuery> queries,
                     std::span<std::int32_t> results, std::int32_t start) {
    core::FindTags(image.dataBuf(), image.dataSize(), queries, results, start);
}

}  // namespace vexmoor
