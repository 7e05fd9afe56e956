#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vexmoor::testkit {

// A save file as stored, and its expanded image (the file itself for a plain save).
struct RealSave {
    std::string name;
    std::vector<std::uint8_t> stored;
    std::vector<std::uint8_t> image;
    bool compressed = false;
};

// The *.sav and *.SAV files directly in folder, in name order.
std::vector<RealSave> readRealSaves(const std::filesystem::path& folder);

// data repeated end to end and cut at size bytes; empty when data is.
std::vector<std::uint8_t> repeatedTo(const std::vector<std::uint8_t>& data, std::size_t size);

}  // namespace vexmoor::testkit
