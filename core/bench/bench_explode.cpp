// Decode throughput of the explode decoder against StormLib's explode on the same streams,
// in MB (10^6 bytes) of output per second. The corpus is made at start-up: each compressed
// real save of tests/data/civ3-saves; 12,000,000 bytes of real save data (the expanded images
// of all those saves, one after another, repeated); save-like data (about 3 MB and 12,000,000
// bytes), 1 MB of random bytes and 4 MB of text. All but the real saves themselves are
// imploded by StormLib with binary literals and a 4,096-byte dictionary.
//
// After the run a table gives both rates per stream, their ratio and, for the real saves,
// the ratio the decoder must reach. Unless the command line says otherwise, each benchmark
// runs nine times, interleaved at random with the others so that a busy machine slows both
// decoders alike, and the table takes the fastest run of each.
//
//   bench_explode --once NAME   decodes the stream NAME once with each decoder and nothing
//                               else, for counting instructions (explode_instructions.sh)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/format/Explode.h"
#include "core/tests/decoder/RealSaves.h"
#include "core/tests/decoder/SampleData.h"
#include "core/tests/decoder/StormCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vexmoor::testkit::stormImplode;

// The decoder must be this many times as fast as StormLib on real save data.
constexpr double kRealSaveTarget = 4.0;
constexpr std::size_t kLongStream = 12'000'000;

struct Stream {
    std::string name;
    Bytes compressed;
    bool realSaveData = false;
    std::int64_t expandedSize = 0;
};

std::vector<Stream> makeCorpus(const std::string& only) {
    using namespace vexmoor::testkit;
    std::vector<Stream> streams;
    auto wanted = [&only](const std::string& name) { return only.empty() || only == name; };
    auto add = [&](const std::string& name, auto makeData) {
        if (!wanted(name)) return;
        const Bytes data = makeData();
        streams.push_back({name, stormImplode(data, 4096), false, std::int64_t(data.size())});
    };

    // The real saves in name order; the compressed ones are benchmarks of their own.
    const std::filesystem::path folder =
        std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "civ3-saves";
    Bytes images;
    for (const RealSave& save : readRealSaves(folder)) {
        images.insert(images.end(), save.image.begin(), save.image.end());
        if (save.compressed && wanted(save.name))
            streams.push_back({save.name, save.stored, true, 0});
    }
    if (images.empty()) {
        std::fprintf(stderr, "no saves in %s\n", folder.string().c_str());
    } else if (wanted("real-12MB")) {
        streams.push_back({"real-12MB", stormImplode(repeatedTo(images, kLongStream), 4096), true,
                           std::int64_t(kLongStream)});
    }
    add("save-3MB", [] { return saveLikeData(3'000'000, 1); });
    add("save-12MB", [] { return saveLikeData(kLongStream, 2); });
    add("random-1MB", [] { return randomData(1'000'000, 3); });
    add("text-4MB", [] { return textData(4'000'000, 4); });
    return streams;
}

// Console output as usual, and for the closing table the best rate of each benchmark over
// its repetitions: other work on the machine only ever slows a run down, so the fastest of
// the interleaved runs comes closest to a quiet machine for both decoders.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end() || run.error_occurred || run.run_type == Run::RT_Aggregate)
                continue;
            double& best = rates_[run.run_name.function_name];
            best = std::max(best, it->second.value / 1e6);
        }
    }

    void printTable(const std::vector<Stream>& streams) const {
        std::printf("\n%-14s %12s %12s %8s %8s\n", "stream", "ours MB/s", "StormLib", "ratio",
                    "target");
        for (const Stream& s : streams) {
            const double ours = rate("explode/" + s.name + "/ours");
            const double storm = rate("explode/" + s.name + "/stormlib");
            if (ours <= 0 || storm <= 0) continue;
            const double ratio = ours / storm;
            if (s.realSaveData) {
                std::printf("%-14s %12.1f %12.1f %7.2fx %7.1fx%s\n", s.name.c_str(), ours, storm,
                            ratio, kRealSaveTarget, ratio >= kRealSaveTarget ? "" : "  missed");
            } else {
                std::printf("%-14s %12.1f %12.1f %7.2fx %8s\n", s.name.c_str(), ours, storm, ratio,
                            "-");
            }
        }
    }

  private:
    double rate(const std::string& name) const {
        const auto it = rates_.find(name);
        return it == rates_.end() ? 0 : it->second;
    }
    std::map<std::string, double> rates_;
};

// Separate functions, so that a profiler can count each decoder's instructions alone.
__attribute__((noinline)) std::int64_t decodeOurs(const Stream& s, Bytes& out) {
    return vexmoor::core::decompress(s.compressed.data(), std::int32_t(s.compressed.size()),
                                     out.data());
}

__attribute__((noinline)) std::int64_t decodeStormLib(const Stream& s, Bytes& out,
                                                      vexmoor::testkit::StormExploder& storm) {
    return storm.explode(s.compressed.data(), s.compressed.size(), out.data(),
                         std::size_t(vexmoor::core::kMaxDecodedSize));
}

// Google Benchmark's defaults for this program, unless the command line sets them.
std::vector<char*> withDefaults(int argc, char** argv, std::vector<std::string>& storage) {
    std::vector<char*> args(argv, argv + argc);
    auto given = [&](const char* flag) {
        return std::any_of(args.begin() + 1, args.end(), [flag](const char* a) {
            return std::strncmp(a, flag, std::strlen(flag)) == 0;
        });
    };
    storage.clear();
    storage.reserve(3);
    if (!given("--benchmark_repetitions")) storage.push_back("--benchmark_repetitions=9");
    if (!given("--benchmark_enable_random_interleaving"))
        storage.push_back("--benchmark_enable_random_interleaving=true");
    if (!given("--benchmark_min_time")) storage.push_back("--benchmark_min_time=0.1");
    for (std::string& s : storage)
        args.push_back(s.data());
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        const std::vector<Stream> streams = makeCorpus(argv[2]);
        if (streams.empty()) {
            std::fprintf(stderr, "no stream named %s\n", argv[2]);
            return 1;
        }
        Bytes out(static_cast<std::size_t>(vexmoor::core::kMaxDecodedSize));
        vexmoor::testkit::StormExploder storm;
        const std::int64_t n = decodeOurs(streams[0], out);
        const std::int64_t m = decodeStormLib(streams[0], out, storm);
        std::printf("%s %lld %lld\n", streams[0].name.c_str(), static_cast<long long>(n),
                    static_cast<long long>(m));
        return n == m ? 0 : 1;
    }

    std::vector<std::string> defaults;
    std::vector<char*> args = withDefaults(argc, argv, defaults);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    std::vector<Stream> streams = makeCorpus("");
    Bytes out(static_cast<std::size_t>(vexmoor::core::kMaxDecodedSize));
    Bytes check(static_cast<std::size_t>(vexmoor::core::kMaxDecodedSize));
    vexmoor::testkit::StormExploder storm;

    for (Stream& s : streams) {
        // Both decoders must agree before their speeds mean anything.
        const std::int64_t n = decodeOurs(s, out);
        const std::int64_t m = decodeStormLib(s, check, storm);
        if (m != n || !std::equal(out.begin(), out.begin() + n, check.begin()) ||
            (s.expandedSize != 0 && n != s.expandedSize)) {
            std::fprintf(stderr, "%s: the decoders disagree (%lld / %lld bytes)\n", s.name.c_str(),
                         static_cast<long long>(n), static_cast<long long>(m));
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
                    benchmark::DoNotOptimize(decodeOurs(s, out));
                    benchmark::ClobberMemory();
                }
                state.SetBytesProcessed(state.iterations() * s.expandedSize);
            })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("explode/" + s.name + "/stormlib").c_str(),
            [&s, &out, &storm](benchmark::State& state) {
                for (auto _ : state) {
                    benchmark::DoNotOptimize(decodeStormLib(s, out, storm));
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
