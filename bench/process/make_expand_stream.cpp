// Writes the stream that the whole-process expand benchmark decodes: the expanded images of
// the real saves in tests/data/civ3-saves (in name order), each pass over them followed by
// zero bytes an eighth of their length (as a save's empty areas), repeated up to 12,000,000
// bytes and imploded by StormLib with binary literals and a 4,096-byte dictionary. Real save
// data alone implodes to about a tenth of its size, which for 12,000,000 bytes is more than
// the 1,200,001 bytes a compressed save may have; with the zero runs it is about 1.1 MB.
//
//   make_expand_stream OUT
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "StormCodec.h"
#include "core/Explode.h"
#include "core/SaveImage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kStreamImageSize = 12'000'000;

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The save's image: expanded when it is compressed, as it is otherwise.
Bytes imageOf(const Bytes& save) {
    if (save.size() < 2 || !vexmoor::core::isCompressedHeader(save[0], save[1])) return save;
    Bytes image(vexmoor::core::kMaxDecodedSize);
    image.resize(std::size_t(
        vexmoor::core::decompress(save.data(), std::int32_t(save.size()), image.data())));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_expand_stream OUT\n");
        return 2;
    }
    const std::filesystem::path folder =
        std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "civ3-saves";
    std::vector<std::filesystem::path> saves;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".sav" || ext == ".SAV") saves.push_back(entry.path());
    }
    std::sort(saves.begin(), saves.end());
    Bytes images;
    for (const auto& path : saves) {
        const Bytes image = imageOf(readFile(path));
        images.insert(images.end(), image.begin(), image.end());
    }
    if (images.empty()) {
        std::fprintf(stderr, "make_expand_stream: no saves in %s\n", folder.c_str());
        return 1;
    }
    images.resize(images.size() + images.size() / 8, 0);
    Bytes data;
    while (data.size() < kStreamImageSize)
        data.insert(data.end(), images.begin(), images.end());
    data.resize(kStreamImageSize);
    const Bytes stream = vexmoor::testkit::stormImplode(data, 4096);
    if (stream.size() > std::size_t(vexmoor::core::kInputCapacity)) {
        std::fprintf(stderr, "make_expand_stream: %zu bytes, above the compressed cap\n",
                     stream.size());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_expand_stream: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
