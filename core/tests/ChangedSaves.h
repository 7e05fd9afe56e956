#pragma once

// Real saves changed as a game, a player or a mod could change them: a game's first save, a
// city renamed, the C3X patch's trailer, copies cut short or padded, a scenario's calendar
// and turn limit. Made from the real saves of tests/data/civ3-saves for the tests of every
// face.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The save's turn and turn limit (GAME+64, GAME+600).
inline Bytes atTurn(Bytes image, std::int32_t turn, std::int32_t turnLimit = 540) {
    const std::size_t game = gameRecordOf(image);
    putInt32(image, game + 64, turn);
    putInt32(image, game + 600, turnLimit);
    return image;
}

// A time scale in the embedded rules' GAME section: the start year, the turns of each part
// and the units of a turn in it (parts left out have none), the base unit (0 years, 1
// months, 2 weeks).
struct ScaleFields {
    std::int32_t startYear = -4000;
    std::vector<std::int32_t> turnsPerPart;
    std::vector<std::int32_t> unitsPerTurn;
    std::int32_t unit = 0;
};

// The image with its rules' time scale replaced: the GAME section of the rules (its tag, a
// count of 1, the record's length), the record's playable civilizations, then the fields.
inline Bytes withTimeScale(Bytes image, const ScaleFields& scale) {
    const std::size_t section = find(image, std::string_view("GAME\x01\0\0\0", 8));
    const std::size_t record = section + 12;
    const std::size_t fields = record + 12 + 4 * std::size_t(int32At(image, record + 8));
    putInt32(image, fields + 24, scale.unit);
    putInt32(image, fields + 36, scale.startYear);
    for (std::size_t i = 0; i < 7; ++i) {
        putInt32(image, fields + 48 + 4 * i,
                 i < scale.turnsPerPart.size() ? scale.turnsPerPart[i] : 0);
        putInt32(image, fields + 76 + 4 * i,
                 i < scale.unitsPerTurn.size() ? scale.unitsPerTurn[i] : 0);
    }
    return image;
}

// Two versions of one public scenario's calendar: from 4000 BC in parts of 40, 50, 100, 310
// and 500 turns at 50, 25, 10, 5 and 1 years (turn 165 is 1 AD, the game's name for the year
// 0), and in parts of 50, 50, 100, 100, 200, 275 and 500 at 25, 20, 10, 10, 5, 2 and 1
// (turn 297 is 220 AD); both with 1000 turns.
inline const ScaleFields kScenarioScale{-4000, {40, 50, 100, 310, 500}, {50, 25, 10, 5, 1}};
inline const ScaleFields kOtherScenarioScale{
    -4000, {50, 50, 100, 100, 200, 275, 500}, {25, 20, 10, 10, 5, 2, 1}};

}  // namespace vexmoor::core::testing
