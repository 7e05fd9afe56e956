#pragma once

// Real saves changed as a game, a player or a mod could change them: a game's first save, a
// city renamed, the C3X patch's trailer, copies cut short or padded. Made from the real saves
// of tests/data/civ3-saves for the tests of every face.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/tests/LocalizedSaves.h"

namespace vexmoor::core::testing {

inline std::size_t find(const Bytes& image, std::string_view text, std::size_t from = 0) {
    const auto at =
        std::search(image.begin() + std::ptrdiff_t(from), image.end(), text.begin(), text.end(),
                    [](std::uint8_t byte, char c) { return byte == std::uint8_t(c); });
    EXPECT_NE(at, image.end()) << text;
    return std::size_t(at - image.begin());
}

// The save's own GAME record: the tag followed by the length 848.
inline std::size_t gameRecordOf(const Bytes& image) {
    return find(image, std::string_view("GAME\x50\x03\0\0", 8));
}

// The RPLS section of a real save, and the end of its list: the zero word before "PEER".
inline std::size_t reloadSectionOf(const Bytes& image) {
    return find(image, "RPLS");
}
inline std::size_t reloadListEndOf(const Bytes& image) {
    return find(image, "PEER", reloadSectionOf(image)) - 4;
}

// The save as the game writes it at turn 0, after one session: the RPLS section counts one
// turn record (the first of the list, of turn 0) and holds no event record, then the zero
// word and the PEER section as they were; the image ends 61 bytes after the tag.
inline Bytes firstTurnSave(Bytes image) {
    const std::size_t rpls = reloadSectionOf(image);
    const std::size_t list = rpls + 8;
    putInt32(image, rpls + 4, 1);
    putInt32(image, list + 8, 0);  // the record's turn
    image.erase(image.begin() + std::ptrdiff_t(list + 17),
                image.begin() + std::ptrdiff_t(reloadListEndOf(image)));
    const std::size_t game = gameRecordOf(image);
    putInt32(image, game + 64, 0);
    putInt32(image, game + 604, 95'000);
    return image;
}

// The image with the name of a city (in its CITY record) replaced, as the game's rename box
// does it: the name's field is zeros after the new name.
inline Bytes renamedCity(Bytes image, std::string_view from, std::string_view to) {
    // The record's tag and its length of 148, then the name.
    std::string record("CITY\x94\0\0\0", 8);
    record += from;
    const std::size_t name = find(image, record) + 8;
    std::fill_n(image.begin() + std::ptrdiff_t(name), from.size(), 0);
    std::copy(to.begin(), to.end(), image.begin() + std::ptrdiff_t(name));
    return image;
}

// The C3X patch's trailer after the save: its mark, dataLength bytes of its data, their
// length, the mark again.
inline Bytes withC3xTrailer(Bytes image, std::size_t dataLength) {
    constexpr std::string_view kMark{
        "\x22"
        "C3X"};
    image.insert(image.end(), kMark.begin(), kMark.end());
    for (std::size_t i = 0; i < dataLength; ++i)
        image.push_back(std::uint8_t(i * 7 + 3));
    image.resize(image.size() + 4);
    putInt32(image, image.size() - 4, std::int32_t(dataLength));
    image.insert(image.end(), kMark.begin(), kMark.end());
    return image;
}

inline Bytes cutBy(const Bytes& image, std::size_t bytes) {
    return Bytes(image.begin(), image.end() - std::ptrdiff_t(bytes));
}

inline Bytes padded(Bytes image, std::string_view bytes) {
    image.insert(image.end(), bytes.begin(), bytes.end());
    return image;
}

}  // namespace vexmoor::core::testing
