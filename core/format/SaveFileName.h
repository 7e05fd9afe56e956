#pragma once

#include <cstddef>
#include <string_view>

namespace vexmoor::core {

// Whether name ends in extension (lower case, with its dot), its ASCII letters compared
// without regard to case. Names are bytes; only the extension's letters are folded.
constexpr bool endsWithExtension(std::string_view name, std::string_view extension) {
    if (name.size() < extension.size()) return false;
    const std::string_view end = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = end[i];
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != extension[i]) return false;
    }
    return true;
}

// Whether an entry of a folder or of a zip archive named name (its own name, without the
// folders above it) stands for a save: its name ends in ".sav" in any case. The game writes ".SAV",
// but copies, archives and other systems hand saves over as
// ".sav", ".Sav" or ".sAv", and a referee's report must not leave one out.
constexpr bool isSaveFileName(std::string_view name) {
    return endsWithExtension(name, ".sav");
}

// Whether a name given to a report stands for a zip archive, read as a folder of saves: it
// ends in ".zip" in any case, after at least one byte.
constexpr bool isZipFileName(std::string_view name) {
    return name.size() > 4 && endsWithExtension(name, ".zip");
}

}  // namespace vexmoor::core
