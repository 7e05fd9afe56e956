#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/judge/ReloadControl.h"
#include "core/judge/SaveSeries.h"
#include "core/report/ReportRow.h"

// The report's rows judged as one game's series (SaveSeries.h judges the saves).
namespace vexmoor::core {

// What the series judges of a row.
SeriesEntry seriesEntry(const ReportRow& row);

// Gives the rows in the game's order, each with its place in series number (seriesPlaces).
std::vector<ReportRow> judgeSeries(std::vector<ReportRow> rows, std::int32_t number,
                                   const ReloadParameters& parameters);

// The game's order of rows as positions into rows: judgeSeries gives rows[order[0]],
// rows[order[1]], ... in this order.
std::vector<std::size_t> seriesOrder(const std::vector<ReportRow>& rows);

// The heading of a series for people: "Series 1: fingerprint 0123456789abcdef, 4 saves,
// continuous", or "..., 4 saves, not continuous: replayed, reloads back" with each flag
// that occurs once. rows are series number as judgeSeries gives them (none for an empty
// folder).
std::string seriesHeading(std::int32_t number, std::span<const ReportRow> rows);

// Whether no save of the series carries a flag.
bool continuous(std::span<const ReportRow> rows);

}  // namespace vexmoor::core
