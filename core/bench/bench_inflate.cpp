// Decode throughput of the deflate decoder against zlib's raw inflate on the same streams,
// in bytes of output per second: each real save file of tests/data/civ3-saves deflated as a
// zip archive holds it (a compressed save barely shrinks, a plain one by about ten), and
// 12,000,000 bytes of expanded real save data, the largest plain save. The CRC-32 of the
// largest is timed too, since every entry's bytes go through it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/format/Inflate.h"
#include "core/tests/decoder/RealSaves.h"
#include "core/util/Crc32.h"
#include "tests/support/ZipBuilder.h"

namespace {

struct Stream {
    std::string name;
    std::string data;
    std::string deflated;
};

std::vector<Stream> corpus() {
    using namespace vexmoor::testkit;
    std::vector<Stream> streams;
    std::vector<std::uint8_t> images;
    for (const RealSave& save : readRealSaves(VEXMOOR_TEST_DATA_DIR "/civ3-saves")) {
        streams.push_back({save.name, std::string(save.stored.begin(), save.stored.end()), {}});
        images.insert(images.end(), save.image.begin(), save.image.end());
    }
    const std::vector<std::uint8_t> largest = repeatedTo(images, 12'000'000);
    streams.push_back({"12 MB of save data", std::string(largest.begin(), largest.end()), {}});
    for (Stream& stream : streams)
        stream.deflated = vexmoor::testing::rawDeflate(stream.data, 6);
    return streams;
}

void inflateCore(benchmark::State& state, const Stream* stream) {
    std::vector<std::uint8_t> out(stream->data.size());
    for (auto _ : state) {
        const auto outcome =
            vexmoor::core::inflate(reinterpret_cast<const std::uint8_t*>(stream->deflated.data()),
                                   stream->deflated.size(), out.data(), out.size());
        if (outcome.end != vexmoor::core::InflateEnd::StreamEnd) state.SkipWithError("not whole");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}

void inflateZlib(benchmark::State& state, const Stream* stream) {
    std::vector<std::uint8_t> out(stream->data.size());
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream->deflated.data()));
        z.avail_in = uInt(stream->deflated.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        if (::inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("not whole");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}

void crc(benchmark::State& state, const Stream* stream) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream->data.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(vexmoor::core::crc32(bytes, stream->data.size()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream->data.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Stream> streams = corpus();
    for (const Stream& stream : streams) {
        benchmark::RegisterBenchmark(("inflate/" + stream.name).c_str(), inflateCore, &stream)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("zlib/" + stream.name).c_str(), inflateZlib, &stream)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("crc32/12 MB of save data", crc, &streams.back())
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
