/*
 * Makes a name held in place, either by cutting a text to the capacity or by taking a field's text
 * only when it passes every check.
 */
#include "core/format/ShortName.h"

#include <algorithm>

namespace vexmoor::core {

ShortName::ShortName(std::string_view text) : size_(std::min(text.size(), kCapacity)) {
    std::copy_n(text.begin(), size_, text_.begin());
}

std::optional<ShortName> ShortName::fromField(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const auto length = std::size_t(end - field.begin());
    // length leaves out the terminator, so 63 characters and a NUL still fit.
    if (end == field.end() || length == 0 || length > kCapacity) return std::nullopt;
    const bool printable =
        std::all_of(field.begin(), end, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
    if (!printable) return std::nullopt;
    return ShortName(std::string_view(reinterpret_cast<const char*>(field.data()), length));
}

}  // namespace vexmoor::core
