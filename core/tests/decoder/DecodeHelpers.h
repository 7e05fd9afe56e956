#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "core/format/Explode.h"

namespace vexmoor::core {

// Readable outcomes in test failures.
inline const char* decodeEndName(DecodeEnd end) {
    switch (end) {
        case DecodeEnd::EndCode:
            return "EndCode";
        case DecodeEnd::Truncated:
            return "Truncated";
        case DecodeEnd::OutputFull:
            return "OutputFull";
        case DecodeEnd::Damaged:
            return "Damaged";
    }
    return "?";
}

inline const char* decodeDamageName(DecodeDamage damage) {
    switch (damage) {
        case DecodeDamage::None:
            return "None";
        case DecodeDamage::CopyBeforeFirstByte:
            return "CopyBeforeFirstByte";
        case DecodeDamage::DictionaryCodeAbove6:
            return "DictionaryCodeAbove6";
    }
    return "?";
}

inline void PrintTo(const DecodeOutcome& o, std::ostream* os) {
    *os << "{size " << o.size << ", " << decodeEndName(o.end) << ", " << decodeDamageName(o.damage)
        << (o.bytesAfterEnd ? ", bytes after the end}" : "}");
}

}  // namespace vexmoor::core

namespace vexmoor::testkit {

using core::DecodeDamage;
using core::DecodeEnd;
using core::DecodeOutcome;
using core::decompress;
using core::kExplodeScratchBytes;
using core::kMaxDecodedSize;

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    Bytes bytes;
    DecodeOutcome outcome;
};

// Runs `explode` into a buffer marked throughout, 64 bytes past the cap included, and checks
// what it leaves after the decoded bytes: the scratch bytes right after them zero, every byte
// beyond still marked.
inline Decoded explodeChecked(const Bytes& in, std::int32_t outCap = kMaxDecodedSize) {
    constexpr std::uint8_t kMark = 0xA5;
    Bytes out(std::size_t(outCap) + 64, kMark);
    const DecodeOutcome outcome =
        core::explode(in.data(), std::int32_t(in.size()), out.data(), outCap);
    const std::int32_t n = outcome.size;
    EXPECT_GE(n, 0);
    EXPECT_LE(n, outCap);
    const auto scratchEnd = out.begin() + std::min(n + kExplodeScratchBytes, outCap);
    EXPECT_TRUE(std::all_of(out.begin() + n, scratchEnd, [](std::uint8_t b) { return b == 0; }))
        << "scratch bytes after the decoded " << n << " not cleared";
    EXPECT_TRUE(std::all_of(scratchEnd, out.end(), [](std::uint8_t b) { return b == kMark; }))
        << "bytes written beyond the scratch after the decoded " << n;
    out.resize(std::size_t(n));
    return {std::move(out), outcome};
}

inline Bytes decodeChecked(const Bytes& in, std::int32_t outCap = kMaxDecodedSize) {
    return explodeChecked(in, outCap).bytes;
}

inline Bytes readSharedFile(const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / relative;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

}  // namespace vexmoor::testkit
