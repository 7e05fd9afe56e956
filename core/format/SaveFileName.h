#pragma once

#include <cstddef>
#include <string_view>

namespace vexmoor::core {

// Whether an entry of a folder or of a zip archive named name (its own name, without the
// folders above it) stands for a save: its name ends in ".sav" in any case. The game writes ".SAV",
// but copies, archives and other systems hand saves over as
// ".sav", ".Sav" or ".sAv", and a referee's report must not leave one out. The name is
// bytes; only the ASCII letters of the extension are compared, without regard to case.
constexpr bool isSaveFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".sav";
    if (name.size() < kExtension.size()) return false;
    const std::string_view end = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        const char c = end[i];
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != kExtension[i]) return false;
    }
    return true;
}

// Whether a name given to a report stands for a zip archive, read as a folder of saves: it
// ends in ".zip" in any case, after at least one byte.
constexpr bool isZipFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".zip";
    if (name.size() <= kExtension.size()) return false;
    const std::string_view end = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        const char c = end[i];
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != kExtension[i]) return false;
    }
    return true;
}

}  // namespace vexmoor::core
