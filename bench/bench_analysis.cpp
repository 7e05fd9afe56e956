// Speed of the analysis on a full 12,000,001-byte image in its worst case (no GAME
// record, the RPLS section near the end), beside one memchr pass over the same image and
// the byte-by-byte scan that the searches replace; and load-and-analyse of the real saves.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/format/SaveFacts.h"
#include "core/format/SaveImage.h"
#include "savefile/FilePath.h"
#include "savefile/SaveFiles.h"

using namespace vexmoor;

namespace {

const QString kTestData = QStringLiteral(VEXMOOR_TEST_DATA_DIR);

core::SaveFacts analyse(const core::SaveImage& image) {
    return core::analyseSave(image.data(), image.size());
}

// Save-like bytes without a GAME tag and without the byte 0xFF (so that memchr for it
// reads the whole image), with an RPLS section 2,000 bytes before the end.
QByteArray worstCaseImage() {
    QByteArray bytes(core::kImageCapacity, '\0');
    QRandomGenerator random(7);
    const char letters[] = "GAMERPLSTE abcdefghij";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint32 r = random.generate();
        bytes[i] = (r & 3) == 0 ? letters[(r >> 8) % (sizeof letters - 1)] : char((r >> 16) % 200);
    }
    for (qsizetype at = bytes.indexOf("GAME"); at >= 0; at = bytes.indexOf("GAME", at))
        bytes[at] = 'g';
    for (qsizetype at = bytes.indexOf("RPLS"); at >= 0; at = bytes.indexOf("RPLS", at))
        bytes[at] = 'r';
    const qsizetype section = bytes.size() - 2000;
    bytes.replace(section, 4, "RPLS");
    for (int k = 0; k < 50; ++k)
        bytes[section + 11 + 17 * k] = k < 49 ? 'T' : 'E';
    return bytes;
}

core::SaveImage& worstCase() {
    static core::SaveImage* image = [] {
        auto* s = new core::SaveImage;
        QTemporaryDir dir;
        QFile file(dir.filePath("worst.sav"));
        file.open(QIODevice::WriteOnly);
        file.write(worstCaseImage());
        file.close();
        LoadSaveFile(*s, nativePath(file.fileName()));
        return s;
    }();
    return *image;
}

void AnalyseSaveWorstCase(benchmark::State& state) {
    const core::SaveImage& image = worstCase();
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse(image));
    state.SetBytesProcessed(state.iterations() * image.size());
}

void MemchrPass(benchmark::State& state) {
    const core::SaveImage& image = worstCase();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(image.data(), 0xFF, std::size_t(image.size())));
    state.SetBytesProcessed(state.iterations() * image.size());
}

// The plain scan: every position, every tag byte compared, once per search.
std::int32_t literalScan(const core::SaveImage& image, const char* tag, const std::int32_t* value) {
    const std::uint8_t* data = image.data();
    const std::int32_t n = std::int32_t(std::strlen(tag));
    for (std::int32_t p = 0; p <= image.size() - 1; ++p) {
        int equal = 0;
        for (std::int32_t i = 0; i < n; ++i)
            equal += data[p + i] == std::uint8_t(tag[i]);
        if (equal < n) continue;
        std::int32_t found = 0;
        std::memcpy(&found, data + p + n, 4);
        if (value == nullptr || found == *value) return p;
    }
    return 0;
}

void LiteralScanBaseline(benchmark::State& state) {
    const core::SaveImage& image = worstCase();
    const std::int32_t values[] = {848, 300, 798};
    for (auto _ : state) {
        for (const std::int32_t& v : values)
            benchmark::DoNotOptimize(literalScan(image, "GAME", &v));
        benchmark::DoNotOptimize(literalScan(image, "RPLS", nullptr));
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}

void LoadAndAnalyse(benchmark::State& state, const QString& path) {
    core::SaveImage image;
    const QByteArray file = nativePath(path);
    for (auto _ : state) {
        LoadSaveFile(image, file);
        benchmark::DoNotOptimize(analyse(image));
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}

// Keeps the median time of each benchmark to print the ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // The machine may be shared: medians of several repetitions make the ratio steadier.
    benchmark::RegisterBenchmark("analyseSave/worst-case-12MB", AnalyseSaveWorstCase)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memchr/12MB", MemchrPass)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("literal-scan/12MB", LiteralScanBaseline)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    for (const QString& name :
         QDir(kTestData + "/civ3-saves").entryList({"*.sav", "*.SAV"}, QDir::Files))
        benchmark::RegisterBenchmark(("load-and-analyse/" + name).toStdString().c_str(),
                                     [path = kTestData + "/civ3-saves/" + name](
                                         benchmark::State& state) { LoadAndAnalyse(state, path); })
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& t = reporter.times;
    if (t.count("analyseSave/worst-case-12MB") && t.count("memchr/12MB") &&
        t.count("literal-scan/12MB")) {
        const double analyse = t.at("analyseSave/worst-case-12MB");
        std::printf(
            "\nAnalysis of a 12,000,001-byte image: %.2fx the time of one memchr pass "
            "(target: at most 2x); the byte-by-byte scan takes %.1fx as long as the analysis.\n",
            analyse / t.at("memchr/12MB"), t.at("literal-scan/12MB") / analyse);
    }
    benchmark::Shutdown();
    return 0;
}
