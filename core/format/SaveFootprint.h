#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The marks that outside tools leave in a save: bytes that save editors and trainers set in
// the GAME record, and the trailer that the C3X patch appends to the image.
namespace vexmoor::core {

class BoundedImage;

struct SaveFootprint {
    bool c3mt = false;           // the C3MT save editor: byte 19 of the GAME record is '@'
    bool powerbar = false;       // the Powerbar tool: byte 116 of the GAME record above 32
    bool megaTrainerXl = false;  // the MegaTrainer XL trainer: byte 117 of the GAME record set
    // Bytes of the C3X trailer at the end of the image, both of its "C3X marks included.
    std::optional<std::int32_t> c3xTrailerSize;

    bool operator==(const SaveFootprint&) const = default;
};

// Reads the marks; gameRecord is the GAME record's position, 0 without one.
SaveFootprint readFootprint(const BoundedImage& image, std::int32_t gameRecord);

// The names of the marks, in the order they are always listed in; a mark's bit in
// footprintBits is 1 << its index here.
inline constexpr std::array<std::string_view, 4> kFootprintMarkNames{"C3MT", "Powerbar",
                                                                     "MegaTrainer XL", "C3X"};

// The marks that are set, one bit each (see kFootprintMarkNames).
std::uint32_t footprintBits(const SaveFootprint& footprint);

// The marks that are set, by name, in the order of kFootprintMarkNames.
struct FootprintMarks {
    std::array<std::string_view, 4> names{};
    std::size_t count = 0;

    const std::string_view* begin() const { return names.data(); }
    const std::string_view* end() const { return names.data() + count; }
    bool empty() const { return count == 0; }
};
FootprintMarks footprintMarks(const SaveFootprint& footprint);

}  // namespace vexmoor::core
