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
// Where order is given, it receives that order as positions into rows: the result is
// rows[order[0]], rows[order[1]], ...
std::vector<ReportRow> judgeSeries(std::vector<ReportRow> rows, std::int32_t number,
                                   const ReloadParameters& parameters,
                                   std::vector<std::size_t>* order = nullptr);

// The heading of a series for people: "Series 1: fingerprint 0123456789abcdef, 4 saves,
// continuous", or "..., 4 saves, not continuous: replayed, reloads back" with each flag
// that occurs once. rows are series number as judgeSeries gives them (none for an empty
// folder).
std::string seriesHeading(std::int32_t number, std::span<const ReportRow> rows);

// Whether no save of the series carries a flag.
bool continuous(std::span<const ReportRow> rows);

}  // namespace vexmoor::core
