// Decode throughput of the explode decoder against StormLib's explode on the same streams,
// in MB (10^6 bytes) of output per second. The corpus is made at start-up: save-like data
// (about 3 MB and 12,000,000 bytes), 1 MB of random bytes and 4 MB of text, each imploded by
// StormLib with binary literals and a 4,096-byte dictionary, plus the compressed real save.
// After the run a table gives both rates per stream and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "SampleData.h"
#include "StormCodec.h"
#include "core/Explode.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vexmoor::testkit::stormImplode;

struct Stream {
    std::string name;
    Bytes compressed;
    std::int64_t expandedSize = 0;
};

std::vector<Stream> makeCorpus() {
    using namespace vexmoor::testkit;
    std::vector<Stream> streams;
    auto add = [&streams](std::string name, const Bytes& data) {
        streams.push_back({std::move(name), stormImplode(data, 4096), std::int64_t(data.size())});
    };
    add("save-3MB", saveLikeData(3'000'000, 1));
    add("save-12MB", saveLikeData(12'000'000, 2));
    add("random-1MB", randomData(1'000'000, 3));
    add("text-4MB", textData(4'000'000, 4));
    const std::filesystem::path save =
        std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "civ3-saves" / "cotm162.SAV";
    std::ifstream file(save, std::ios::binary);
    if (file) {
        Stream real{"cotm162.SAV", Bytes(std::istreambuf_iterator<char>(file), {}), 0};
        streams.push_back(std::move(real));
    } else {
        std::fprintf(stderr, "%s not found; skipped\n", save.string().c_str());
    }
    return streams;
}

// Console output as usual, and the rates kept for the closing table (the median when the
// run has repetitions, else the best run).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end() || run.error_occurred) continue;
            const double rate = it->second.value / 1e6;
            Rate& r = rates_[run.run_name.function_name];
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    r.value = rate;
                    r.median = true;
                }
            } else if (!r.median && rate > r.value) {
                r.value = rate;
            }
        }
    }

    void printTable(const std::vector<Stream>& streams) const {
        std::printf("\n%-14s %12s %12s %8s\n", "stream", "ours MB/s", "StormLib", "ratio");
        for (const Stream& s : streams) {
            const double ours = rate("explode/" + s.name + "/ours");
            const double storm = rate("explode/" + s.name + "/stormlib");
            if (ours <= 0 || storm <= 0) continue;
            std::printf("%-14s %12.1f %12.1f %7.2fx\n", s.name.c_str(), ours, storm, ours / storm);
        }
    }

  private:
    struct Rate {
        double value = 0;
        bool median = false;
    };
    double rate(const std::string& name) const {
        const auto it = rates_.find(name);
        return it == rates_.end() ? 0 : it->second.value;
    }
    std::map<std::string, Rate> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::vector<Stream> streams = makeCorpus();
    Bytes out(static_cast<std::size_t>(vexmoor::core::kMaxDecodedSize));
    Bytes check(static_cast<std::size_t>(vexmoor::core::kMaxDecodedSize));
    vexmoor::testkit::StormExploder storm;

    for (Stream& s : streams) {
        // Both decoders must agree before their speeds mean anything.
        const std::int32_t n = vexmoor::core::decompress(
            s.compressed.data(), std::int32_t(s.compressed.size()), out.data());
        const std::int64_t m =
            storm.explode(s.compressed.data(), s.compressed.size(), check.data(), check.size());
        if (m != n || !std::equal(out.begin(), out.begin() + n, check.begin()) ||
            (s.expandedSize != 0 && n != s.expandedSize)) {
            std::fprintf(stderr, "%s: the decoders disagree (%d / %lld bytes)\n", s.name.c_str(), n,
                         static_cast<long long>(m));
            return 1;
        }
        s.expandedSize = n;
        std::printf("%-14s %10zu -> %10lld bytes\n", s.name.c_str(), s.compressed.size(),
                    static_cast<long long>(n));
    }

    for (const Stream& s : streams) {
        benchmark::RegisterBenchmark(
            ("explode/" + s.name + "/ours").c_str(),
            [&s, &out](benchmark::State& state) {
                for (auto _ : state) {
                    benchmark::DoNotOptimize(vexmoor::core::decompress(
                        s.compressed.data(), std::int32_t(s.compressed.size()), out.data()));
                    benchmark::ClobberMemory();
                }
                state.SetBytesProcessed(state.iterations() * s.expandedSize);
            })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("explode/" + s.name + "/stormlib").c_str(),
            [&s, &out, &storm](benchmark::State& state) {
                for (auto _ : state) {
                    benchmark::DoNotOptimize(storm.explode(s.compressed.data(), s.compressed.size(),
                                                           out.data(), out.size()));
                    benchmark::ClobberMemory();
                }
                state.SetBytesProcessed(state.iterations() * s.expandedSize);
            })
            ->Unit(benchmark::kMillisecond);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable(streams);
    benchmark::Shutdown();
    return 0;
}
