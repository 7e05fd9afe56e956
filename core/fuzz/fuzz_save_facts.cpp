// The statistics on arbitrary images: every scan path of the tag search must agree with a
// byte-by-byte scan, analyseSave must give every fact as the plain model of its rules does
// (core/tests/StatisticsModel.h), and it must read nothing beyond the image and its guard
// bytes (the image is copied into an allocation of exactly that length, so AddressSanitizer
// catches any read past it).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/format/SaveFacts.h"
#include "core/format/TagSearch.h"
#include "core/judge/ReloadControl.h"
#include "core/tests/StatisticsModel.h"

using namespace vexmoor::core;

namespace {

std::int32_t plainScan(const std::uint8_t* image, std::int32_t size, const TagQuery& q) {
    for (std::int32_t p = 0; p < size; ++p) {
        if (std::memcmp(image + p, q.tag.data(), q.tag.size()) != 0) continue;
        const std::uint8_t* v = image + p + q.tag.size();
        const auto value = std::int32_t(std::uint32_t(v[0]) | std::uint32_t(v[1]) << 8 |
                                        std::uint32_t(v[2]) << 16 | std::uint32_t(v[3]) << 24);
        if (!q.value || value == *q.value) return p;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    const auto size = std::int32_t(length < (1u << 20) ? length : (1u << 20));
    const std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[size + kImageGuardBytes]());
    if (size > 0) std::memcpy(image.get(), data, std::size_t(size));

    static constexpr TagQuery kQueries[] = {
        {"GAME", 848}, {"GAME", 300}, {"GAME", 798}, {"RPLS", std::nullopt}, {"E", std::nullopt}};
    const std::span<const TagQuery> sets[] = {std::span(kQueries, 4), std::span(kQueries, 5)};
    for (const auto queries : sets) {
        std::int32_t expected[5] = {};
        for (std::size_t i = 0; i < queries.size(); ++i)
            expected[i] = plainScan(image.get(), size, queries[i]);
        for (const ScanPath path :
             {ScanPath::Portable, ScanPath::Sse2, ScanPath::Avx2, ScanPath::Avx512bw}) {
            if (!scanPathAvailable(path)) continue;
            std::int32_t found[5] = {};
            FindTagsAlong(path, image.get(), size, queries, std::span(found, queries.size()), 0);
            if (!std::equal(found, found + queries.size(), expected)) std::abort();
        }
    }

    const SaveFacts facts = analyseSave(image.get(), size);
    const SaveFacts model = vexmoor::testkit::modelStatistics(image.get(), size);
    if (facts.gameRecord != model.gameRecord || facts.gameRecordAt != model.gameRecordAt ||
        facts.turnAsRead != model.turnAsRead || facts.turn != model.turn ||
        facts.year != model.year || facts.calendar != model.calendar ||
        facts.playSeconds != model.playSeconds || facts.reloads != model.reloads ||
        facts.sessionSeconds != model.sessionSeconds ||
        facts.reloadPercent != model.reloadPercent || facts.edited != model.edited ||
        facts.reloadSection != model.reloadSection ||
        facts.reloadSectionAt != model.reloadSectionAt ||
        facts.reloadListWhole != model.reloadListWhole || facts.saveEnd != model.saveEnd)
        std::abort();
    if (facts.turn < 0 || facts.reloads < -1) std::abort();
    if (!facts.gameRecord && (facts.turnAsRead != 0 || facts.playSeconds != 0)) std::abort();
    try {
        judgeReloads(ReloadParameters{}, facts.playSeconds, facts.reloads, facts.edited);
    } catch (...) {
        std::abort();  // the default parameters never fail
    }
    return 0;
}
