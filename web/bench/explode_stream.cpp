// The native side of the WebAssembly decoder benchmark.
//   explode_stream make OUT SAVE...  writes a stream of 12,000,000 bytes of real saves (each
//                                    expanded, one after another, repeated), imploded by
//                                    StormLib with binary literals and a 4,096-byte dictionary
//   explode_stream time STREAM RUNS  decodes STREAM RUNS times and prints the median, fastest
//                                    and first times in milliseconds, the decoded size and a
//                                    checksum of it
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/format/Explode.h"
#include "core/tests/decoder/StormCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(std::string("cannot read ") + path);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

Bytes expanded(const Bytes& save) {
    if (save.size() < 2 || save[0] != 0x00 || save[1] != 0x06) return save;
    Bytes image(vexmoor::core::kMaxDecodedSize);
    image.resize(std::size_t(
        vexmoor::core::decompress(save.data(), std::int32_t(save.size()), image.data())));
    return image;
}

// FNV-1a, so both sides can show they decoded the same bytes.
std::uint32_t checksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

int make(const char* out, int count, char** saves) {
    Bytes images;
    for (int i = 0; i < count; ++i) {
        const Bytes image = expanded(readFile(saves[i]));
        images.insert(images.end(), image.begin(), image.end());
    }
    if (images.empty()) throw std::runtime_error("no save bytes");
    Bytes data;
    while (data.size() < std::size_t(vexmoor::core::kMaxDecodedSize))
        data.insert(data.end(), images.begin(), images.end());
    data.resize(std::size_t(vexmoor::core::kMaxDecodedSize));
    const Bytes stream = vexmoor::testkit::stormImplode(data, 4096);
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    std::printf("%zu bytes imploded to %zu\n", data.size(), stream.size());
    return 0;
}

int time(const char* streamPath, int runs) {
    const Bytes stream = readFile(streamPath);
    Bytes out(vexmoor::core::kMaxDecodedSize);
    std::vector<double> times;
    std::int32_t size = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        size = vexmoor::core::decompress(stream.data(), std::int32_t(stream.size()), out.data());
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("%.3f %.3f %.3f %d %08x\n", times[times.size() / 2], times.front(), first, size,
                checksum(out.data(), std::size_t(size)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "make" && argc >= 4) return make(argv[2], argc - 3, argv + 3);
        if (mode == "time" && argc == 4) return time(argv[2], std::max(1, std::atoi(argv[3])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "explode_stream: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: explode_stream make OUT SAVE... | time STREAM RUNS\n");
    return 2;
}
