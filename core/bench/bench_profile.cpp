// The profile reader on hostile input at the size the commands accept (1 MB): an object of
// tens of thousands of keys whose last repeats the first, and one of as many distinct
// keys, which is read whole and then refused for its unknown keys. Both must take time
// linear in the size: well under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/judge/CompetitionProfile.h"
#include "core/util/CoreError.h"

namespace {

constexpr std::size_t kProfileBytes = 1 << 20;

// {"name":"x","k0":0,"k1":0,... up to about 1 MB, then the repeated key when asked.
std::string manyKeys(bool repeatFirst) {
    std::string json = "{\"name\":\"x\"";
    for (int i = 0; json.size() < kProfileBytes - 32; ++i)
        json += ",\"k" + std::to_string(i) + "\":0";
    json += repeatFirst ? ",\"k0\":1}" : "}";
    return json;
}

void refuse(benchmark::State& state, const std::string& json) {
    for (auto _ : state) {
        try {
            vexmoor::core::parseCompetitionProfile(json);
            state.SkipWithError("accepted");
        } catch (const vexmoor::core::CoreError& e) {
            benchmark::DoNotOptimize(e.message());
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(json.size()));
}

void BM_ProfileWithARepeatedKey(benchmark::State& state) {
    refuse(state, manyKeys(true));
}
BENCHMARK(BM_ProfileWithARepeatedKey)->Unit(benchmark::kMillisecond);

void BM_ProfileOfUnknownKeys(benchmark::State& state) {
    refuse(state, manyKeys(false));
}
BENCHMARK(BM_ProfileOfUnknownKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
