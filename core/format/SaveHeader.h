#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The header of a save, whose shape depends on the version of the game that wrote it. The
// public readers agree on it (Quintillus's editor, savFile/SAV.java: the minor version is
// read only from major 17 on, the 16 bytes after it only from minor 7 on; c3sat and
// QueryCiv3 read Conquests saves, whose rules start at 30). docs/save-format.md has the
// layouts and what stays unconfirmed.
namespace vexmoor::core {

class BoundedImage;

// The version in the header: 24.10 for the last patch of Conquests. Saves of the original
// game before its patch 1.21 store the major alone.
struct SaveVersion {
    std::int32_t major = 0;
    std::optional<std::int32_t> minor;

    bool operator==(const SaveVersion&) const = default;
};

// "24.10", "18.06" (the minor in two digits, as the public notes write it), or "14" where
// the header stores no minor.
std::string saveVersionText(const SaveVersion& version);

// The shapes of the header: "CIV3", two bytes, the major version at 6, then
enum class HeaderLayout {
    MajorOnly,       // the "BIC " block of the rules at 10 (the original game, majors 14-16)
    Minor,           // the minor at 10, the rules at 14 (minors below 7 of majors 17, 18, 24)
    MinorAndUnread,  // the minor at 10, 16 bytes not read here, the rules at 30
};

struct SaveHeader {
    SaveVersion version;
    HeaderLayout layout = HeaderLayout::MinorAndUnread;
    std::int32_t rulesBlock = 0;  // position of the "BIC " block that holds the rules
};

// The majors the game is known to have written: 14 to 17 by the original game (17 is its
// patch 1.21), 18 by Play the World, 24 by Conquests.
bool isKnownMajor(std::int32_t major);
// Whether a save of that major stores a minor after it.
bool storesMinor(std::int32_t major);
// Minors are written in two digits.
inline constexpr std::int32_t kLargestMinor = 99;

// The header of the image, when it opens with "CIV3" and a known version whose fields the
// image holds; nothing for an unknown major or a minor out of range, rather than a guess.
std::optional<SaveHeader> readSaveHeader(const BoundedImage& image);

// Whether a save of this version holds a field that the game introduced in since.
bool versionHolds(const SaveVersion& version, const SaveVersion& since);

}  // namespace vexmoor::core
