#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/TagSearch.h"

namespace vexmoor::core::testing {

// Builds synthetic save images: filler, a GAME record and an RPLS section, in any order.
class SaveBytes {
  public:
    // n filler bytes.
    SaveBytes& pad(std::size_t n, char byte = '\0') {
        bytes_.append(n, byte);
        return *this;
    }

    // A GAME record of 608 bytes: the tag, the header value at 4, the mark byte at 19
    // (0x40 when edited), the turn at 64 and the playing time in milliseconds at 604.
    SaveBytes& game(std::int32_t turn, std::int32_t playMilliseconds, bool edited = false,
                    std::int32_t header = 848) {
        std::string record(608, '\0');
        record.replace(0, 4, "GAME");
        put(record, 4, header);
        record[19] = edited ? '\x40' : '\0';
        put(record, 64, turn);
        put(record, 604, playMilliseconds);
        bytes_ += record;
        return *this;
    }

    // An RPLS section: the tag, then one 17-byte record per character of types, its type
    // byte at offset 11 of the section for the first record and 17 further for each next.
    SaveBytes& rpls(std::string_view types) {
        std::string section(11 + 17 * types.size(), '\0');
        section.replace(0, 4, "RPLS");
        for (std::size_t k = 0; k < types.size(); ++k)
            section[11 + 17 * k] = types[k];
        bytes_ += section;
        return *this;
    }

    SaveBytes& raw(std::string_view bytes) {
        bytes_ += bytes;
        return *this;
    }

    const std::string& bytes() const { return bytes_; }

    // The bytes followed by the zero guard bytes the searches need.
    std::vector<std::uint8_t> image() const {
        std::vector<std::uint8_t> image(bytes_.begin(), bytes_.end());
        image.resize(bytes_.size() + kImageGuardBytes, 0);
        return image;
    }

    static void put(std::string& bytes, std::size_t at, std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }

  private:
    std::string bytes_;
};

}  // namespace vexmoor::core::testing
