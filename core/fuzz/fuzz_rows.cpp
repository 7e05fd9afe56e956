// The report's rows of up to four saves (whole ones built as the game lays them out, or the
// fuzzer's bytes, or saves that could not be loaded), under names of any bytes: checked
// against a profile made from the first save's own identity and moment, which it must meet,
// and one it must fail; judged as a series and one by one as a watched folder sees them; and
// written in every form. Every JSON line must be one object of valid JSON, every CSV line must have
// the header's number of fields, the table's cells one per column.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/format/SaveFingerprint.h"
#include "core/format/SaveImage.h"
#include "core/format/SaveIntegrity.h"
#include "core/fuzz/BuiltSave.h"
#include "core/fuzz/FuzzInput.h"
#include "core/fuzz/RowForms.h"
#include "core/judge/CompetitionProfile.h"
#include "core/report/ReportRow.h"
#include "core/report/SeriesRows.h"
#include "core/util/CoreError.h"
#include "core/util/NumberText.h"

using namespace vexmoor;
using fuzzing::Bytes;
using fuzzing::fail;

namespace {

// A profile of the values the save holds, each as the save has it: its identity, the fewest
// opponents on its size of map, its own marks of outside tools, and its moment (turn, year,
// victory) both at the top and as the one save it asks for.
std::string profileOf(const core::SaveReading& reading) {
    const core::SaveIdentity& id = reading.identity;
    const core::SaveFacts& facts = reading.facts;
    std::string json = R"({"name": "own")";
    if (id.version) json += R"(, "version": ")" + core::saveVersionText(*id.version) + '"';
    if (id.difficulty && *id.difficulty >= 0 && *id.difficulty < 64)
        json += ", \"difficulty\": " + core::IntToStr(*id.difficulty);
    const bool sized = id.worldSize && *id.worldSize >= 0 && *id.worldSize < 64;
    if (sized) json += ", \"mapSize\": " + core::IntToStr(*id.worldSize);
    if (id.players && *id.players >= 1 && *id.players <= 64) {
        json += ", \"minPlayers\": " + core::IntToStr(*id.players);
        if (sized)
            json += ", \"minOpponents\": {\"" + core::IntToStr(*id.worldSize) +
                    "\": " + core::IntToStr(*id.players - 1) + '}';
    }
    if (id.fingerprint)
        json += R"(, "fingerprint": ")" + core::fingerprintText(*id.fingerprint) + '"';
    if (id.worldSeed) json += ", \"seed\": " + core::IntToStr(*id.worldSeed);
    const core::FootprintMarks marks = core::footprintMarks(id.footprint);
    if (marks.empty()) {
        json += ", \"noFootprint\": true";
    } else {
        std::string names;
        for (const std::string_view mark : marks)
            names += (names.empty() ? "\"" : ", \"") + std::string(mark) + '"';
        json += ", \"allowedMarks\": [" + names + ']';
    }
    if (id.rules) {
        std::string on, off;
        for (const core::RuleFlag& flag : core::kRuleFlags)
            ((*id.rules & flag.mask) ? on : off) += '"' + std::string(flag.name) + "\",";
        if (!on.empty()) json += ", \"requiredRules\": [" + on.substr(0, on.size() - 1) + ']';
        if (!off.empty()) json += ", \"forbiddenRules\": [" + off.substr(0, off.size() - 1) + ']';
    }
    std::string moment;
    if (facts.gameRecord && facts.turnAsRead >= 0 && facts.turnAsRead <= 100000)
        moment += ", \"turn\": " + core::IntToStr(facts.turnAsRead);
    if (facts.gameRecord && facts.year && !core::yearNote(facts) && *facts.year >= -1000000 &&
        *facts.year <= 1000000)
        moment += ", \"year\": " + core::IntToStr(*facts.year);
    if (id.state == core::GameState::Won) moment += R"(, "victory": "any")";
    json += moment;
    if (!moment.empty()) json += R"(, "saves": [{"name": "this")" + moment + "}]";
    return json + '}';
}

void checkForms(const core::ReportRow& row) {
    using core::ProfileColumn;
    using core::SeriesColumns;
    const std::string json = core::jsonLine(row);
    if (!fuzzing::JsonLine::valid(json)) fail("not one JSON object: " + json);
    for (const ProfileColumn profile : {ProfileColumn::Hidden, ProfileColumn::Shown})
        for (const SeriesColumns series : {SeriesColumns::Hidden, SeriesColumns::Shown}) {
            const auto header = fuzzing::csvFieldCount(core::csvHeader(profile, series));
            const std::string line = core::csvLine(row, profile, series);
            if (!header || fuzzing::csvFieldCount(line) != header)
                fail("a CSV line of another number of fields than its header: " + line);
            const std::size_t columns = core::reportColumns(profile, series).size();
            const std::size_t cells = core::tableCells(row, ".", profile, series).size();
            if (cells != (row.loadError.empty() ? columns : 2))
                fail("a table row of " + std::to_string(cells) + " cells");
            if (core::sortValues(row, profile, series).size() != columns)
                fail("sort values not one per column");
        }
    for (const std::string_view key : core::detailKeys())
        core::notedText(row, key);
    if (row.series) {
        core::intervalText(*row.series);
        core::continuityText(*row.series);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<core::SaveImage> image = std::make_unique<core::SaveImage>();
    fuzzing::FuzzInput in(data, size);
    core::ReloadParameters parameters;
    parameters.days = 1 + std::int32_t(in.below(90));
    parameters.sessionsPerDay = (long double)(in.below(40)) / 4;
    parameters.minSessionMinutes = std::int32_t(in.below(200));

    std::vector<core::ReportRow> rows;
    const std::size_t saves = 1 + in.below(4);
    for (std::size_t i = 0; i < saves; ++i) {
        const Bytes nameBytes = in.bytes(in.below(12));
        std::string name(nameBytes.begin(), nameBytes.end());
        const std::uint8_t kind = in.byte() % 4;
        if (kind == 0) {
            const Bytes error = in.bytes(in.below(20));
            rows.push_back(core::unloadedRow(name, std::string(error.begin(), error.end())));
            continue;
        }
        const Bytes bytes =
            kind == 1 ? in.bytes(in.below(2048)) : fuzzing::buildWholeSave(in).image;
        try {
            image->readBytes(name, bytes.data(), std::int64_t(bytes.size()), 0);
        } catch (const core::CoreError& e) {
            rows.push_back(core::unloadedRow(name, e.message()));
            continue;
        }
        image->commitLoad();
        rows.push_back(core::judgedRow(
            name, "2024-01-01T00:00:00",
            core::readSave(image->data(), image->size(), image->decodeOutcome()), parameters));
    }

    // The first loaded save meets a profile of its own identity, and fails one of another map.
    for (core::ReportRow& row : rows) {
        if (!row.loadError.empty()) continue;
        const core::SaveReading reading{row.facts, row.identity, row.integrity};
        const std::string own = profileOf(reading);
        core::CompetitionProfile profile;
        try {
            profile = core::parseCompetitionProfile(own);
        } catch (const core::CoreError& e) {
            fail("a save's own profile is refused: " + e.message() + ": " + own);
        }
        const core::ProfileVerdict verdict = core::checkProfile(profile, reading);
        if (!verdict.ok)
            fail("a save fails its own profile: " + verdict.reasons.front() + ": " + own);
        if (!profile.saves.empty() && verdict.saves != std::vector<std::string>{"this"})
            fail("a save is not the one save its own profile asks for: " + own);
        profile.seed = row.identity.worldSeed ? *row.identity.worldSeed + 1 : 7;
        if (core::checkProfile(profile, reading).ok) fail("a save meets another map's profile");
        core::checkRowProfile(row, profile);
        break;
    }

    for (const core::ReportRow& row : rows)
        checkForms(row);
    const std::vector<core::ReportRow> series = core::judgeSeries(rows, 1, parameters);
    if (series.size() != rows.size()) fail("a series lost a row");
    for (const core::ReportRow& row : series)
        checkForms(row);
    core::seriesHeading(1, series);
    core::SeriesLog log(2, parameters);
    for (core::ReportRow row : rows) {
        row.series = log.add(core::seriesEntry(row));
        checkForms(row);
    }
    return 0;
}
