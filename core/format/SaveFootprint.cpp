#include "core/format/SaveFootprint.h"

#include <iterator>

#include "core/format/BoundedImage.h"

namespace vexmoor::core {

namespace {

// Bytes of the GAME record, counted from its tag, that tools are known to set.
constexpr std::int64_t kC3mtMarkOffset = 19;
constexpr std::uint8_t kC3mtMark = 0x40;  // '@'
constexpr std::int64_t kPowerbarOffset = 116;
constexpr std::uint8_t kPowerbarAbove = 32;  // small values occur in untouched saves
constexpr std::int64_t kMegaTrainerOffset = 117;

// The C3X trailer: the mark, the patch's data, the data's length (32-bit), the mark again,
// ending exactly at the end of the image.
constexpr std::string_view kC3xMark{
    "\x22"
    "C3X"};
constexpr std::int64_t kC3xFrame = 2 * 4 + 4;  // both marks and the length

std::optional<std::int32_t> c3xTrailerSize(const BoundedImage& image) {
    const std::int64_t end = image.size();
    if (!image.textAt(end - 4, kC3xMark)) return std::nullopt;
    const std::optional<std::int32_t> dataLength = image.int32At(end - 8);
    if (!dataLength || *dataLength <= 0) return std::nullopt;
    const std::int64_t trailer = std::int64_t(*dataLength) + kC3xFrame;
    if (trailer > end || !image.textAt(end - trailer, kC3xMark)) return std::nullopt;
    return std::int32_t(trailer);
}

}  // namespace

SaveFootprint readFootprint(const BoundedImage& image, std::int32_t gameRecord) {
    SaveFootprint footprint;
    if (gameRecord > 0) {
        footprint.c3mt = image.byteAt(gameRecord + kC3mtMarkOffset) == kC3mtMark;
        const std::optional<std::uint8_t> powerbar = image.byteAt(gameRecord + kPowerbarOffset);
        footprint.powerbar = powerbar && *powerbar > kPowerbarAbove;
        const std::optional<std::uint8_t> trainer = image.byteAt(gameRecord + kMegaTrainerOffset);
        footprint.megaTrainerXl = trainer && *trainer != 0;
    }
    footprint.c3xTrailerSize = c3xTrailerSize(image);
    return footprint;
}

std::uint32_t footprintBits(const SaveFootprint& footprint) {
    const bool set[] = {footprint.c3mt, footprint.powerbar, footprint.megaTrainerXl,
                        footprint.c3xTrailerSize.has_value()};
    static_assert(std::size(set) == kFootprintMarkNames.size());
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < std::size(set); ++i)
        if (set[i]) bits |= 1u << i;
    return bits;
}

FootprintMarks footprintMarks(const SaveFootprint& footprint) {
    FootprintMarks marks;
    const std::uint32_t bits = footprintBits(footprint);
    for (std::size_t i = 0; i < kFootprintMarkNames.size(); ++i)
        if (bits & (1u << i)) marks.names[marks.count++] = kFootprintMarkNames[i];
    return marks;
}

}  // namespace vexmoor::core
