// Speed of the statistics of a full 12,000,001-byte image in its worst case (no GAME record,
// the RPLS section near the end) along each scan path of the tag search, beside one memchr
// pass over the same image. The portable path is the one WebAssembly and non-x86 machines
// run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/format/SaveFacts.h"
#include "core/format/TagSearch.h"

using namespace vexmoor::core;

namespace {

constexpr std::int32_t kImageSize = 12'000'001;

// Save-like bytes without a GAME tag and without the byte 0xFF (so that memchr for it
// reads the whole image), an RPLS section 2,000 bytes before the end, then the guard.
const std::vector<std::uint8_t>& worstCaseImage() {
    static const std::vector<std::uint8_t> image = [] {
        std::vector<std::uint8_t> bytes(std::size_t(kImageSize) + kImageGuardBytes, 0);
        std::mt19937 random(7);
        const char letters[] = "GAMERPLSTE abcdefghij";
        for (std::int32_t i = 0; i < kImageSize; ++i) {
            const std::uint32_t r = random();
            bytes[i] = (r & 3) == 0 ? letters[(r >> 8) % (sizeof letters - 1)]
                                    : std::uint8_t((r >> 16) % 200);
        }
        for (std::int32_t i = 0; i + 4 <= kImageSize; ++i) {
            if (std::memcmp(&bytes[i], "GAME", 4) == 0) bytes[i] = 'g';
            if (std::memcmp(&bytes[i], "RPLS", 4) == 0) bytes[i] = 'r';
        }
        const std::int32_t section = kImageSize - 2000;
        std::memcpy(&bytes[section], "RPLS", 4);
        for (int k = 0; k < 50; ++k)
            bytes[section + 11 + 17 * k] = k < 49 ? 'T' : 'E';
        return bytes;
    }();
    return image;
}

void StatisticsAlong(benchmark::State& state, ScanPath path) {
    if (!scanPathAvailable(path)) {
        state.SkipWithError("not available on this machine");
        return;
    }
    const std::vector<std::uint8_t>& image = worstCaseImage();
    static constexpr std::array<TagQuery, 4> kQueries{
        {{"GAME", 848}, {"GAME", 300}, {"GAME", 798}, {"RPLS", std::nullopt}}};
    std::array<std::int32_t, 4> found{};
    for (auto _ : state) {
        FindTagsAlong(path, image.data(), kImageSize, kQueries, found, 0);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

void AnalyseSave(benchmark::State& state) {
    const std::vector<std::uint8_t>& image = worstCaseImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseSave(image.data(), kImageSize));
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

void MemchrPass(benchmark::State& state) {
    const std::vector<std::uint8_t>& image = worstCaseImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(image.data(), 0xFF, std::size_t(kImageSize)));
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

}  // namespace

BENCHMARK_CAPTURE(StatisticsAlong, portable, ScanPath::Portable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StatisticsAlong, sse2, ScanPath::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StatisticsAlong, avx2, ScanPath::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StatisticsAlong, avx512bw, ScanPath::Avx512bw)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseSave)->Unit(benchmark::kMillisecond);
BENCHMARK(MemchrPass)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
