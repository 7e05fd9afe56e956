/*
 * Hands out consecutive series numbers on first request and returns the remembered number after
 * that.
 */
#include "core/judge/SeriesGroups.h"

namespace vexmoor::core {

std::int32_t SeriesGroups::ofFolder(std::string_view key) {
    if (const auto known = folders_.find(key); known != folders_.end()) return known->second;
    // Taken before the insertion, which raises count(): with two folders known and no loose files,
    // this gives 3.
    const std::int32_t number = count() + 1;
    folders_.emplace(std::string(key), number);
    return number;
}

std::int32_t SeriesGroups::ofLooseFile() {
    if (!looseFiles_) looseFiles_ = count() + 1;
    return *looseFiles_;
}

}  // namespace vexmoor::core
