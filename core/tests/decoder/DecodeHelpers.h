#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/Explode.h"

namespace vexmoor::testkit {

using core::decompress;
using core::kMaxDecodedSize;

using Bytes = std::vector<std::uint8_t>;

// Runs `decompress` into a buffer with 64 marked bytes after the cap and checks that nothing
// at or beyond the returned size was touched.
inline Bytes decodeChecked(const Bytes& in, std::int32_t outCap = kMaxDecodedSize) {
    constexpr std::uint8_t kMark = 0xA5;
    Bytes out(std::size_t(outCap) + 64, kMark);
    const std::int32_t n = decompress(in.data(), std::int32_t(in.size()), out.data(), outCap);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, outCap);
    std::size_t touched = 0;
    for (std::size_t i = std::size_t(n); i < out.size(); ++i)
        touched += out[i] != kMark;
    EXPECT_EQ(touched, 0u) << "bytes written beyond the returned size " << n;
    out.resize(std::size_t(n));
    return out;
}

inline Bytes readSharedFile(const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / relative;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

}  // namespace vexmoor::testkit
