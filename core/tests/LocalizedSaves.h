#pragma once

// Saves as localized installs and custom rules write them, made from the real competition
// save cotm162: its DIFF and WSIZ lists renamed in another code page, or lengthened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/format/Explode.h"

namespace vexmoor::core::testing {

using Bytes = std::vector<std::uint8_t>;

// The expanded image of a real save, exactly its bytes (no guard bytes).
inline Bytes realSaveImage(const char* name) {
    const auto path = std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "civ3-saves" / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    const Bytes bytes(std::istreambuf_iterator<char>(file), {});
    if (bytes.size() < 2 || bytes[0] != 0 || bytes[1] != 6) return bytes;
    Bytes image(static_cast<std::size_t>(kMaxDecodedSize));
    image.resize(std::size_t(decompress(bytes.data(), std::int32_t(bytes.size()), image.data())));
    return image;
}

inline void putInt32(Bytes& image, std::size_t at, std::int32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        image.at(at + i) = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

inline std::int32_t int32At(const Bytes& image, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(image.at(at + i)) << (8 * i);
    return std::int32_t(value);
}

// A list of the rules as cotm162 embeds it: its tag with the count, the length of each
// record, and where the name lies in a record.
struct RulesListShape {
    std::string_view tagAndCount;
    std::size_t recordLength, nameAt, nameLength;
};
inline constexpr RulesListShape kDifficultyList{std::string_view("DIFF\x08\0\0\0", 8), 120, 0, 64};
inline constexpr RulesListShape kWorldSizeList{std::string_view("WSIZ\x05\0\0\0", 8), 80, 32, 32};

inline std::size_t listAt(const Bytes& image, const RulesListShape& list) {
    const auto at =
        std::search(image.begin(), image.end(), list.tagAndCount.begin(), list.tagAndCount.end());
    EXPECT_NE(at, image.end()) << list.tagAndCount;
    return std::size_t(at - image.begin());
}

// The image with entry index of the list named by name (its bytes, in whatever code page).
inline Bytes renamed(Bytes image, const RulesListShape& list, std::size_t index,
                     std::string_view name) {
    const std::size_t field =
        listAt(image, list) + 8 + index * (4 + list.recordLength) + 4 + list.nameAt;
    std::fill_n(image.begin() + std::ptrdiff_t(field), list.nameLength, 0);
    std::copy(name.begin(), name.end(), image.begin() + std::ptrdiff_t(field));
    return image;
}

// The image with a ninth difficulty level, a copy of the last, at the end of the list; the
// length of the embedded rules (header + 38) grows with it.
inline Bytes withNineLevels(Bytes image) {
    const std::size_t list = listAt(image, kDifficultyList);
    const std::size_t record = 4 + kDifficultyList.recordLength;
    const std::size_t end = list + 8 + 8 * record;
    const Bytes last(image.begin() + std::ptrdiff_t(end - record),
                     image.begin() + std::ptrdiff_t(end));
    image.insert(image.begin() + std::ptrdiff_t(end), last.begin(), last.end());
    putInt32(image, list + 4, 9);
    putInt32(image, 38, int32At(image, 38) + std::int32_t(record));
    return image;
}

// Names in the code pages of localized installs: Deity in Russian (Windows-1251), Chinese
// (GBK) and French (Windows-1252); Standard in Chinese.
inline constexpr std::string_view kDeityWindows1251 = "\xc1\xee\xe6\xe5\xf1\xf2\xe2\xee";
inline constexpr std::string_view kDeityGbk = "\xc9\xf1\xbc\xb6";
inline constexpr std::string_view kDeityWindows1252 = "D\xe9it\xe9";
inline constexpr std::string_view kStandardGbk = "\xb1\xea\xd7\xbc";

}  // namespace vexmoor::core::testing
