/*
 * Decides from a few leading bytes where the embedded rules of a save begin. readSaveHeader checks
 * the tag, then the major, then the minor, and each step settles whether and how the next bytes
 * are read. The remaining functions format and compare the versions it yields.
 */
#include "core/format/SaveHeader.h"

#include "core/format/BoundedImage.h"
#include "core/util/NumberText.h"

namespace vexmoor::core {

namespace {

constexpr std::int64_t kMajorAt = 6;
constexpr std::int64_t kMinorAt = 10;
constexpr std::int32_t kFirstMajorWithMinor = 17;    // the original game's patch 1.21
constexpr std::int32_t kFirstMinorWithUnread = 7;    // 16 bytes follow the minor
constexpr std::int32_t kRulesAfterMajor = 10;        // MajorOnly
constexpr std::int32_t kRulesAfterMinor = 14;        // Minor
constexpr std::int32_t kRulesAfterUnreadBytes = 30;  // MinorAndUnread

}  // namespace

std::string saveVersionText(const SaveVersion& version) {
    std::string text = IntToStr(version.major);
    if (!version.minor) return text;
    text += '.';
    if (*version.minor >= 0 && *version.minor < 10) text += '0';
    return text + IntToStr(*version.minor);
}

bool isKnownMajor(std::int32_t major) {
    return (major >= 14 && major <= 18) || major == 24;
}

bool storesMinor(std::int32_t major) {
    return major >= kFirstMajorWithMinor;
}

std::optional<SaveHeader> readSaveHeader(const BoundedImage& image) {
    if (!image.textAt(0, "CIV3")) return std::nullopt;
    const std::optional<std::int32_t> major = image.int32At(kMajorAt);
    if (!major || !isKnownMajor(*major)) return std::nullopt;
    // The return here keeps the bytes at 10 from being read as a minor: in this layout the rules
    // already start there.
    if (!storesMinor(*major))
        return SaveHeader{{*major, std::nullopt}, HeaderLayout::MajorOnly, kRulesAfterMajor};
    const std::optional<std::int32_t> minor = image.int32At(kMinorAt);
    if (!minor || *minor < 0 || *minor > kLargestMinor) return std::nullopt;
    // The minor alone picks between these layouts: 17.06 has its rules at 14, 17.07 at 30.
    if (*minor < kFirstMinorWithUnread)
        return SaveHeader{{*major, *minor}, HeaderLayout::Minor, kRulesAfterMinor};
    return SaveHeader{{*major, *minor}, HeaderLayout::MinorAndUnread, kRulesAfterUnreadBytes};
}

bool versionHolds(const SaveVersion& version, const SaveVersion& since) {
    // Different majors decide alone, so 24.00 holds a field introduced in 18.06 although its minor
    // is smaller.
    if (version.major != since.major) return version.major > since.major;
    // A missing minor counts as 0.
    return version.minor.value_or(0) >= since.minor.value_or(0);
}

}  // namespace vexmoor::core
