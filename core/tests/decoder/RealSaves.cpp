#include "core/tests/decoder/RealSaves.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/format/Explode.h"
#include "core/format/SaveImage.h"

namespace vexmoor::testkit {

std::vector<RealSave> readRealSaves(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".sav" || ext == ".SAV") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());

    std::vector<RealSave> saves;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        RealSave save;
        save.name = path.filename().string();
        save.stored.assign(std::istreambuf_iterator<char>(file), {});
        save.compressed =
            save.stored.size() >= 2 && core::isCompressedHeader(save.stored[0], save.stored[1]);
        if (save.compressed) {
            save.image.resize(std::size_t(core::kMaxDecodedSize));
            save.image.resize(std::size_t(core::decompress(
                save.stored.data(), std::int32_t(save.stored.size()), save.image.data())));
        } else {
            save.image = save.stored;
        }
        saves.push_back(std::move(save));
    }
    return saves;
}

std::vector<std::uint8_t> repeatedTo(const std::vector<std::uint8_t>& data, std::size_t size) {
    std::vector<std::uint8_t> repeated;
    if (data.empty()) return repeated;
    repeated.reserve(size + data.size());
    while (repeated.size() < size)
        repeated.insert(repeated.end(), data.begin(), data.end());
    repeated.resize(size);
    return repeated;
}

}  // namespace vexmoor::testkit
