#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vexmoor::core {

// A name as a save's rules spell it: printable ASCII, at most kCapacity characters, held
// in place so that reading a save allocates nothing.
class ShortName {
  public:
    static constexpr std::size_t kCapacity = 63;

    // The text, cut at kCapacity characters.
    explicit ShortName(std::string_view text);

    // The NUL-terminated text at the start of field, or nothing when it is empty, not
    // terminated within the field, longer than kCapacity, or holds a byte outside printable
    // ASCII (the rules use the Windows-1252 code page; other letters are not converted).
    static std::optional<ShortName> fromField(std::span<const std::uint8_t> field);

    std::string_view view() const { return {text_.data(), size_}; }

    bool operator==(const ShortName& other) const { return view() == other.view(); }

  private:
    std::array<char, kCapacity> text_{};
    std::size_t size_ = 0;
};

}  // namespace vexmoor::core
