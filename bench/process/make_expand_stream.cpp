// Writes the stream that the whole-process expand benchmark decodes: the expanded images of
// the real saves in tests/data/civ3-saves (in name order), each pass over them followed by
// zero bytes an eighth of their length (as a save's empty areas), repeated up to 12,000,000
// bytes and imploded by StormLib with binary literals and a 4,096-byte dictionary. Real save
// data alone implodes to about a tenth of its size, which for 12,000,000 bytes is more than
// the 1,200,001 bytes a compressed save may have; with the zero runs it is about 1.1 MB.
//
//   make_expand_stream OUT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/format/SaveImage.h"
#include "core/tests/decoder/RealSaves.h"
#include "core/tests/decoder/StormCodec.h"

namespace {

constexpr std::size_t kStreamImageSize = 12'000'000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_expand_stream OUT\n");
        return 2;
    }
    const std::filesystem::path folder =
        std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "civ3-saves";
    std::vector<std::uint8_t> images;
    for (const auto& save : vexmoor::testkit::readRealSaves(folder))
        images.insert(images.end(), save.image.begin(), save.image.end());
    if (images.empty()) {
        std::fprintf(stderr, "make_expand_stream: no saves in %s\n", folder.c_str());
        return 1;
    }
    images.resize(images.size() + images.size() / 8, 0);
    const std::vector<std::uint8_t> data = vexmoor::testkit::repeatedTo(images, kStreamImageSize);
    const std::vector<std::uint8_t> stream = vexmoor::testkit::stormImplode(data, 4096);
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
