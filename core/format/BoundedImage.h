#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "core/util/LittleEndian.h"

namespace vexmoor::core {

// Reads of a save image that never pass its end. A field that does not lie wholly inside
// the image reads as nothing, so a damaged or cut save gives absent values, never bytes
// from beyond it. Positions are 64-bit so that a position plus an offset cannot overflow.
class BoundedImage {
  public:
    BoundedImage(const std::uint8_t* data, std::int32_t size)
        : data_(data), size_(data == nullptr || size < 0 ? 0 : size) {}

    std::int32_t size() const { return size_; }

    // Whether [position, position + length) lies inside the image.
    bool holds(std::int64_t position, std::int64_t length) const {
        return position >= 0 && length >= 0 && position <= std::int64_t(size_) - length;
    }

    std::optional<std::uint8_t> byteAt(std::int64_t position) const {
        if (!holds(position, 1)) return std::nullopt;
        return data_[position];
    }

    // A little-endian 32-bit value at any alignment.
    std::optional<std::uint32_t> uint32At(std::int64_t position) const {
        if (!holds(position, 4)) return std::nullopt;
        return loadLittle32(data_ + position);
    }

    std::optional<std::int32_t> int32At(std::int64_t position) const {
        const std::optional<std::uint32_t> value = uint32At(position);
        if (!value) return std::nullopt;
        return std::int32_t(*value);
    }

    bool textAt(std::int64_t position, std::string_view text) const {
        return holds(position, std::int64_t(text.size())) &&
               std::memcmp(data_ + position, text.data(), text.size()) == 0;
    }

    // The bytes [position, position + length), or an empty span when they are not all there.
    std::span<const std::uint8_t> bytes(std::int64_t position, std::int64_t length) const {
        if (!holds(position, length)) return {};
        return {data_ + position, std::size_t(length)};
    }

    // Position of the first occurrence of text that lies wholly inside [from, until), or
    // nothing; until is cut to the end of the image.
    std::optional<std::int32_t> find(std::string_view text, std::int64_t from,
                                     std::int64_t until) const {
        if (until > size_) until = size_;
        if (from < 0 || from > until || text.empty()) return std::nullopt;
        const std::string_view range(reinterpret_cast<const char*>(data_), std::size_t(until));
        const std::size_t at = range.find(text, std::size_t(from));
        if (at == std::string_view::npos) return std::nullopt;
        return std::int32_t(at);
    }

  private:
    const std::uint8_t* data_;
    std::int32_t size_;
};

}  // namespace vexmoor::core
