#include "core/report/SeriesRows.h"

#include <array>
#include <optional>
#include <utility>

#include "core/format/SaveFingerprint.h"
#include "core/util/NumberText.h"

namespace vexmoor::core {

namespace {

std::vector<SeriesEntry> seriesEntries(const std::vector<ReportRow>& rows) {
    std::vector<SeriesEntry> saves;
    saves.reserve(rows.size());
    for (const ReportRow& row : rows)
        saves.push_back(seriesEntry(row));
    return saves;
}

}  // namespace

SeriesEntry seriesEntry(const ReportRow& row) {
    if (!row.loadError.empty()) return {row.file, false, {}, {}, Integrity::Ok};
    return {row.file, true, row.facts, row.identity, row.integrity};
}

std::vector<ReportRow> judgeSeries(std::vector<ReportRow> rows, std::int32_t number,
                                   const ReloadParameters& parameters,
                                   std::vector<std::size_t>* order) {
    const std::vector<SeriesEntry> saves = seriesEntries(rows);
    std::vector<std::size_t> gameOrder = seriesOrder(saves);
    std::vector<SeriesPlace> places = seriesPlaces(saves, gameOrder, number, parameters);
    std::vector<ReportRow> ordered;
    ordered.reserve(rows.size());
    for (std::size_t k = 0; k < gameOrder.size(); ++k) {
        ordered.push_back(std::move(rows[gameOrder[k]]));
        ordered.back().series = std::move(places[k]);
    }
    if (order) *order = std::move(gameOrder);
    return ordered;
}

std::string seriesHeading(std::int32_t number, std::span<const ReportRow> rows) {
    std::string text = "Series " + IntToStr(number);
    std::optional<std::string> fingerprint;
    for (const ReportRow& row : rows)
        if (!fingerprint && row.loadError.empty() && row.identity.fingerprint)
            fingerprint = fingerprintText(*row.identity.fingerprint);
    text += ": fingerprint " + fingerprint.value_or("unknown") + ", " + IntToStr(rows.size()) +
            (rows.size() == 1 ? " save, " : " saves, ");
    if (continuous(rows)) return text + "continuous";
    std::array<bool, 8> seen{};
    for (const ReportRow& row : rows)
        if (row.series)
            for (const ContinuityFlag& flag : row.series->flags)
                seen[std::size_t(flag.flag)] = true;
    text += "not continuous:";
    bool first = true;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i]) continue;
        text += first ? " " : ", ";
        text += continuityName(Continuity(i));
        first = false;
    }
    return text;
}

bool continuous(std::span<const ReportRow> rows) {
    for (const ReportRow& row : rows)
        if (row.series && !row.series->flags.empty()) return false;
    return true;
}

}  // namespace vexmoor::core
