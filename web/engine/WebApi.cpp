// The engine's interface to the page: plain C functions called through the module's
// exports. Texts go in as UTF-8 and answers come back as one JSON object, valid until the
// next call on the same engine. No exception crosses this boundary: a user error becomes
// {"error": message}.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/Explode.h"
#include "core/format/ReadingToken.h"
#include "core/format/SaveFacts.h"
#include "core/format/SaveFileName.h"
#include "core/format/SaveImage.h"
#include "core/format/SaveIntegrity.h"
#include "core/format/ZipArchive.h"
#include "core/format/ZipEntryImage.h"
#include "core/judge/CompetitionProfile.h"
#include "core/judge/ReloadControl.h"
#include "core/judge/SeriesGroups.h"
#include "core/report/FactTexts.h"
#include "core/report/FormTexts.h"
#include "core/report/Lamp.h"
#include "core/report/ReportRow.h"
#include "core/report/SeriesRows.h"
#include "core/util/CoreError.h"
#include "core/util/FileMessages.h"
#include "core/util/FileTimeText.h"
#include "core/util/NumberText.h"
#include "web/engine/ArchiveEntry.h"
#include "web/engine/ArchiveSlices.h"
#include "web/engine/JsonText.h"

namespace {

using namespace vexmoor;
using web::ArchiveEntry;
using web::archiveEntryOfToken;
using web::archiveEntryToken;
using web::ArchiveSlices;
using web::entryTime;
using web::JsonText;
using web::NeedBytes;
using web::shownName;

struct Engine {
    // Made at the first load, so that the page's own copy, which only judges, costs no
    // memory for buffers.
    std::unique_ptr<core::SaveImage> image;
    std::string reply;
    // The rows of the series being put together (vx_series_add), in the page's order, and
    // the series of each (SeriesGroups' number).
    std::vector<core::ReportRow> series;
    std::vector<std::int32_t> seriesOfRow;
    core::SeriesGroups groups;
    // The rows vx_series_judge judged, series after series in the game's order, each with
    // its place among the rows added, until vx_series_rows has described them.
    std::vector<core::ReportRow> judged;
    std::vector<std::size_t> judgedIndex;
    std::string judgedSeparator;
    bool judgedProfile = false;
};

const char* answer(Engine* engine, std::string json) {
    engine->reply = std::move(json);
    return engine->reply.c_str();
}

template <typename Work>
const char* answerOrError(Engine* engine, Work work) {
    try {
        return answer(engine, work());
    } catch (const core::CoreError& e) {
        return answer(engine, JsonText().add("error", e.message()).finish());
    } catch (const std::bad_alloc&) {
        return answer(engine, JsonText().add("error", "Not enough memory").finish());
    }
}

// JavaScript file sizes are whole numbers below 2^53; anything larger is too large anyway.
std::int64_t fileLength(double length) {
    constexpr double kLargest = 9007199254740992.0;  // 2^53
    return length >= 0 && length < kLargest ? std::int64_t(length) : std::int64_t(kLargest);
}

// A file's time as the browser gives it, in milliseconds since 1970, as seconds.
std::int64_t secondsOf(double milliseconds) {
    return std::int64_t(std::floor(milliseconds / 1000));
}

// A time in seconds as the report writes it: the even second, local time with its offset.
std::string fileTimeOf(std::int64_t instant) {
    const std::int64_t seconds = core::evenSecond(instant);
    const std::time_t time = std::time_t(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    return core::fileTimeText(seconds, std::int32_t(local.tm_gmtoff));
}

// What a load read besides the statistics travels through the page as a token
// (core/format/ReadingToken.h): checked data, good in every engine of this build. A token that no
// engine wrote throws its reason, which the call answers as its error.
using core::readingToken;

core::SaveReading readingOf(const char* token) {
    return core::readingOfToken(token);
}

// A text in both languages as a list of two: [English, Russian] (Russian empty when the
// text is the same in both).
std::string wordsJson(std::string_view english, std::string_view russian) {
    return "[" + core::jsonString(english) + "," + core::jsonString(russian) + "]";
}

// The details of a loaded save, in the core's words: [[key, label, value]...], label and
// value each [English, Russian].
std::string detailsJson(const core::SaveReading& reading) {
    const core::ReportRow row = core::readingRow(reading);
    std::string json = "[";
    for (const std::string_view key : core::detailKeys()) {
        const core::Wording label = *core::factLabel(key);
        const core::FactText value = core::detailText(row, key);
        if (json.size() > 1) json += ',';
        json += "[" + core::jsonString(key) + "," + wordsJson(label.english, label.russian) + "," +
                wordsJson(value.english, value.russian) + "]";
    }
    return json + "]";
}

// What a person sees of a verdict (core/report/Lamp.h): {state, light (the colour's name, "none"
// without one), words}, and the colour's name in words where it shows one.
std::string lampJson(const core::Lamp& lamp) {
    JsonText json;
    json.add("state", core::lampStateName(lamp.state))
        .add("light", core::lightName(lamp.colour))
        .addJson("words", wordsJson(lamp.words.english, lamp.words.russian));
    if (lamp.colour != core::Light::None) {
        const core::Wording colour = core::lightColourWording(lamp.colour);
        json.addJson("colour", wordsJson(colour.english, colour.russian));
    }
    return json.finish();
}

// The kinds a row counts under, by their names (core::rowKindNames).
std::vector<std::string> kindNames(const core::ReportRow& row) {
    std::vector<std::string> names;
    for (const core::RowKind kind : core::rowKinds(row))
        names.emplace_back(core::rowKindNames()[std::size_t(kind)].key);
    return names;
}

// The facts of the image and the texts the window shows for them (core::formTexts: the
// turn, its year and the playing time empty without a GAME record).
std::string describe(const core::SaveReading& reading, const char* decimalSeparator) {
    const core::SaveFacts& facts = reading.facts;
    const core::FormTexts texts = core::formTexts(facts, decimalSeparator);
    return JsonText()
        .add("integrity", core::integrityText(reading.integrity))
        .addJson("details", detailsJson(reading))
        .add("reading", readingToken(reading))
        .add("gameRecord", facts.gameRecord)
        .add("turnAsRead", facts.turnAsRead)
        .add("turn", facts.turn)
        .addJson("year", facts.year ? core::IntToStr(*facts.year) : std::string("null"))
        .add("playSeconds", facts.playSeconds)
        .add("reloads", facts.reloads)
        .add("sessionSeconds", facts.sessionSeconds)
        .add("reloadPercent", double(facts.reloadPercent))
        .add("edited", facts.edited)
        .add("turnText", texts.turn)
        .add("yearText", texts.year)
        .add("playText", texts.playTime)
        .add("reloadsText", texts.reloads)
        .add("sessionText", texts.sessionTime)
        .add("percentText", texts.reloadPercent)
        .finish();
}

// A competition's verdict: profileName, profileOk and profileReasons, and where the profile
// names them, the start files (profileStartFiles) and asked-for saves (profileSaves) the
// save matched, and those in the words of the profile's column (profileMatched: "start
// file Open, save 4000 BC"; "" for none).
JsonText& addProfile(JsonText& json, const core::ProfileVerdict& verdict) {
    json.add("profileName", verdict.name)
        .add("profileOk", verdict.ok)
        .add("profileReasons", verdict.reasons)
        .add("profileMatched", core::profileMatchedText(verdict));
    if (verdict.startFiles) json.add("profileStartFiles", *verdict.startFiles);
    if (verdict.saves) json.add("profileSaves", *verdict.saves);
    return json;
}

// The profile a page passes back as the text vx_profile took; none when it is empty.
std::optional<core::CompetitionProfile> profileOf(const char* text) {
    if (*text == '\0') return std::nullopt;
    return core::parseCompetitionProfile(text);
}

core::ProfileColumn profileColumn(bool shown) {
    return shown ? core::ProfileColumn::Shown : core::ProfileColumn::Hidden;
}

// The referee's columns are on the page's table of saves, not on its table of series.
core::RefereeColumns refereeColumns(core::SeriesColumns series) {
    return series == core::SeriesColumns::Shown ? core::RefereeColumns::Hidden
                                                : core::RefereeColumns::Shown;
}

// A row of the table and the CSV, with the separator of the table's percentage; the
// profile's column when one was asked for, the series' columns when series says so (else
// the referee's), and the profile's verdict when the row has one.
std::string describe(const core::ReportRow& row, const char* decimalSeparator,
                     core::ProfileColumn profile = core::ProfileColumn::Hidden,
                     core::SeriesColumns series = core::SeriesColumns::Hidden) {
    const core::RefereeColumns referee = refereeColumns(series);
    const std::vector<std::string> cells =
        core::tableCells(row, decimalSeparator, profile, series, referee);
    JsonText json;
    json.add("csv", core::csvLine(row, profile, series))
        .add("cells", cells)
        .add("sort", core::sortValues(row, profile, series, referee))
        .add("judged", row.judged())
        .addJson("lamp", lampJson(core::rowLamp(row)))
        .add("kinds", kindNames(row));
    if (row.profile) addProfile(json, *row.profile);
    // The Russian of the cells in the program's own words, one per cell and empty for the
    // others; only when a cell has one.
    const std::vector<std::string> russian =
        core::cellRussian(row, decimalSeparator, profile, series, referee);
    for (const std::string& text : russian) {
        if (text.empty()) continue;
        json.add("cellRussian", russian);
        break;
    }
    if (row.loadError.empty()) {
        const core::Wording integrity = core::integrityWording(row.integrity);
        const core::Wording edited = core::flagWording(row.facts.edited);
        json.addJson("integrity", wordsJson(integrity.english, integrity.russian))
            .addJson("edited", wordsJson(edited.english, edited.russian));
    }
    return json.finish();
}

// The row of a loaded save as vx_report_row and vx_series_add make it: judged with the
// parameter texts and checked against the profile when there is one.
core::ReportRow loadedRow(const char* file, const char* fileTime, const char* readingText,
                          const char* days, const char* sessions, const char* minMinutes,
                          const char* decimalSeparator,
                          const std::optional<core::CompetitionProfile>& profile) {
    const core::ReloadParameters parameters =
        core::parseReloadParameters(days, sessions, minMinutes, decimalSeparator);
    core::ReportRow row = core::judgedRow(file, fileTime, readingOf(readingText), parameters);
    if (profile) core::checkRowProfile(row, *profile);
    return row;
}

std::span<const std::uint8_t> packedSlices(const std::uint8_t* packed, std::int32_t length) {
    return {packed, std::size_t(std::max<std::int32_t>(length, 0))};
}

std::string needJson(std::uint64_t start, std::uint64_t length) {
    return JsonText()
        .addJson("need", JsonText()
                             .add("start", std::int64_t(start))
                             .add("length", std::int64_t(length))
                             .finish())
        .finish();
}

// The series of an archive's saves (core::SeriesGroups, as `report --series` makes them): each
// folder in it one, known by the archive's name and the folder's bytes, and the archive's own
// row (it cannot be read, or its directory ends early) one more. No folder of the page has a
// name with "/" in it, so none shares a key with an archive's.
std::string archiveSeries(std::string_view archive) {
    return std::string(archive) + "/";
}

std::string folderSeries(std::string_view archive, std::string_view folder) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key = archiveSeries(archive) + "/";
    for (const char c : folder) {
        key += kHex[std::uint8_t(c) >> 4];
        key += kHex[std::uint8_t(c) & 0xF];
    }
    return key;
}

std::string archiveSaveJson(std::string_view archive, const core::ZipEntry& entry,
                            std::string_view folder, std::int64_t archiveSeconds) {
    const std::int64_t modified = entryTime(entry, archiveSeconds);
    return JsonText()
        .add("file", std::string(archive) + '/' + entry.name)
        .add("series", folderSeries(archive, folder))
        .add("fileTime", fileTimeOf(modified))
        .add("entry", archiveEntryToken(entry, modified))
        .add("bytes", double(std::min(entry.compressedSize, core::kLargestEntryData)))
        .finish();
}

// The bytes an entry's read takes: from its local header up to its data's end as far as
// it can lie (a local extra field of the most bytes), within its dataLimit and the archive.
NeedBytes entrySpan(const core::ZipEntry& entry, std::uint64_t archiveSize) {
    const std::uint64_t most = core::zipLocalHeaderLength(entry) + 0xFFFF +
                               std::min(entry.compressedSize, core::kLargestEntryData);
    const std::uint64_t end = std::min({entry.dataLimit, archiveSize, entry.localHeaderAt + most});
    return {entry.localHeaderAt, end > entry.localHeaderAt ? end - entry.localHeaderAt : 0};
}

// What the engine answers when the core needs bytes of an entry: the whole span at once
// where the bytes lie in it.
std::string entryNeed(const NeedBytes& need, const core::ZipEntry& entry,
                      std::uint64_t archiveSize) {
    const NeedBytes span = entrySpan(entry, archiveSize);
    const bool inSpan =
        need.offset >= span.offset && need.offset - span.offset + need.length <= span.length;
    return inSpan ? needJson(span.offset, span.length) : needJson(need.offset, need.length);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Engine* vx_create() {
    return new (std::nothrow) Engine;
}

EMSCRIPTEN_KEEPALIVE void vx_destroy(Engine* engine) {
    delete engine;
}

// The last answer of the engine.
EMSCRIPTEN_KEEPALIVE const char* vx_reply(Engine* engine) {
    return engine->reply.c_str();
}

// Where the page puts the length bytes of the file name, whose first two bytes are first
// and second (-1 where the file is shorter). Null when the file cannot be loaded; the
// reply then holds the error.
EMSCRIPTEN_KEEPALIVE std::uint8_t* vx_prepare(Engine* engine, const char* name, double length,
                                              int first, int second) {
    std::uint8_t* place = nullptr;
    answerOrError(engine, [&] {
        if (!engine->image) engine->image = std::make_unique<core::SaveImage>();
        const bool compressed = first >= 0 && second >= 0 &&
                                core::isCompressedHeader(std::uint8_t(first), std::uint8_t(second));
        place = engine->image->beginRead(name, fileLength(length), compressed);
        return std::string("{}");
    });
    return place;
}

// Makes the bytes put at vx_prepare's place the image and analyses it: the facts, and
// their texts with decimalSeparator.
EMSCRIPTEN_KEEPALIVE const char* vx_load(Engine* engine, const char* decimalSeparator) {
    return answerOrError(engine, [&] {
        if (!engine->image) throw core::CoreError("No file was prepared");
        core::SaveImage& image = *engine->image;
        image.endRead(0);
        image.commitLoad();
        return describe(core::readSave(image.data(), image.size(), image.decodeOutcome()),
                        decimalSeparator);
    });
}

// Whether a folder's entry of this name (UTF-8) is a save, as `vexmoor report FOLDER` takes
// it (core::isSaveFileName): 1 or 0.
EMSCRIPTEN_KEEPALIVE int vx_is_save_name(const char* name) {
    return core::isSaveFileName(name) ? 1 : 0;
}

// The longest file vx_prepare can take (a plain save); a longer one need not be read.
EMSCRIPTEN_KEEPALIVE std::int32_t vx_largest_file() {
    static_assert(core::kImageCapacity >= core::kInputCapacity);
    return core::kImageCapacity;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* vx_image(Engine* engine) {
    return engine->image ? engine->image->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::int32_t vx_image_size(Engine* engine) {
    return engine->image ? engine->image->size() : 0;
}

// The reload control for three parameter texts: the allowance, the light, and the lamp of
// the save on show (its reading token; empty when none is, after a load that failed when
// loadFailed), or the error of the first text rejected.
EMSCRIPTEN_KEEPALIVE const char* vx_judge(Engine* engine, const char* days, const char* sessions,
                                          const char* minMinutes, const char* decimalSeparator,
                                          std::int32_t playSeconds, std::int32_t reloads,
                                          int edited, const char* shownReading, int loadFailed) {
    return answerOrError(engine, [&] {
        const core::ReloadParameters parameters =
            core::parseReloadParameters(days, sessions, minMinutes, decimalSeparator);
        const core::ReloadVerdict verdict =
            core::judgeReloads(parameters, playSeconds, reloads, edited != 0);
        const core::Lamp lamp =
            *shownReading != '\0'
                ? core::saveLamp(readingOf(shownReading).integrity, verdict, edited != 0)
            : loadFailed ? core::loadErrorLamp()
                         : core::noSaveLamp();
        return JsonText()
            .add("maxReloads", verdict.allowance)
            .add("maxReloadsText", core::IntToStr(verdict.allowance))
            .add("light", core::lightName(verdict.light))
            .addJson("lamp", lampJson(lamp))
            .finish();
    });
}

// The kinds of rows a table counts, in their order: {kinds: [[name, English, Russian]...],
// all: [English, Russian]} (the count of every row).
EMSCRIPTEN_KEEPALIVE const char* vx_row_kinds(Engine* engine) {
    std::vector<std::string> kinds;
    for (const core::RowKindName& kind : core::rowKindNames())
        kinds.push_back("[" + core::jsonString(kind.key) + "," +
                        core::jsonString(kind.words.english) + "," +
                        core::jsonString(kind.words.russian) + "]");
    return answer(engine, JsonText()
                              .addObjects("kinds", kinds)
                              .addJson("all", wordsJson(core::kAllRowsWording.english,
                                                        core::kAllRowsWording.russian))
                              .finish());
}

// The texts of the default parameters with decimalSeparator: {days, sessions, minMinutes}.
EMSCRIPTEN_KEEPALIVE const char* vx_default_parameters(Engine* engine,
                                                       const char* decimalSeparator) {
    const core::ParameterTexts texts = core::defaultParameterTexts(decimalSeparator);
    return answer(engine, JsonText()
                              .add("days", texts.days)
                              .add("sessions", texts.sessionsPerDay)
                              .add("minMinutes", texts.minSessionMinutes)
                              .finish());
}

// Whether vexmoor report would take the three texts (core::parseReportParameters).
EMSCRIPTEN_KEEPALIVE const char* vx_check_parameters(Engine* engine, const char* days,
                                                     const char* sessions, const char* minMinutes,
                                                     const char* decimalSeparator) {
    return answerOrError(engine, [&] {
        core::parseReportParameters(days, sessions, minMinutes, decimalSeparator);
        return std::string("{}");
    });
}

// Reads a competition's profile from the length bytes of the file fileName, as `vexmoor
// report --profile` does: {name} or the error the command gives.
EMSCRIPTEN_KEEPALIVE const char* vx_profile(Engine* engine, const char* fileName, const char* text,
                                            std::int32_t length) {
    return answerOrError(engine, [&] {
        const core::CompetitionProfile profile =
            core::readCompetitionProfile(fileName, std::string_view(text, std::size_t(length)));
        return JsonText().add("name", profile.name).finish();
    });
}

// A loaded save (its reading token) against a profile's text that vx_profile took.
EMSCRIPTEN_KEEPALIVE const char* vx_check_profile(Engine* engine, const char* profileText,
                                                  const char* readingText) {
    return answerOrError(engine, [&] {
        const core::SaveReading reading = readingOf(readingText);
        JsonText json;
        return addProfile(json,
                          core::checkProfile(core::parseCompetitionProfile(profileText), reading))
            .finish();
    });
}

// What vx_load gave for a save, again from its reading token: a row of the table shown
// in the upper card without a second read of its file.
EMSCRIPTEN_KEEPALIVE const char* vx_reading(Engine* engine, const char* readingText,
                                            const char* decimalSeparator) {
    return answerOrError(engine,
                         [&] { return describe(readingOf(readingText), decimalSeparator); });
}

// The columns of the table (keys, headers, alignment, how each sorts) and the CSV's header
// line, with the profile's column when profileShown and the series' columns when series is
// not 0, else the referee's (core::RefereeColumns), which the page shows when chosen: those
// also by themselves (their keys and headings).
EMSCRIPTEN_KEEPALIVE const char* vx_report_columns(Engine* engine, int profileShown, int series) {
    const core::ProfileColumn profile = profileColumn(profileShown != 0);
    const core::SeriesColumns seriesColumns =
        series ? core::SeriesColumns::Shown : core::SeriesColumns::Hidden;
    std::vector<std::string> keys, headers, russianHeaders, align, sort;
    std::vector<std::string> refereeKeys, refereeHeaders, refereeRussianHeaders;
    for (const core::ReportColumn& column :
         core::reportColumns(profile, seriesColumns, refereeColumns(seriesColumns))) {
        const std::string_view russianHeader = core::factLabel(column.key)->russian;
        keys.emplace_back(column.key);
        headers.emplace_back(column.header);
        russianHeaders.emplace_back(russianHeader);
        align.emplace_back(column.align == core::ReportColumn::Align::Left ? "left" : "right");
        sort.emplace_back(column.sort == core::ReportColumn::Sort::ByText ? "text" : "value");
        if (!column.referee) continue;
        refereeKeys.emplace_back(column.key);
        refereeHeaders.emplace_back(column.header);
        refereeRussianHeaders.emplace_back(russianHeader);
    }
    return answer(engine, JsonText()
                              .add("keys", keys)
                              .add("headers", headers)
                              .add("russianHeaders", russianHeaders)
                              .add("align", align)
                              .add("sort", sort)
                              .add("csvHeader", core::csvHeader(profile, seriesColumns))
                              .add("refereeKeys", refereeKeys)
                              .add("refereeHeaders", refereeHeaders)
                              .add("refereeRussianHeaders", refereeRussianHeaders)
                              .finish());
}

// The row of a loaded save, judged with the parameter texts (which vx_check_parameters
// took) and checked against the profile's text when there is one (which vx_profile took):
// its CSV line, table cells and sort values, the light with its meaning, and the
// profile's verdict. The reading is the token vx_load gave.
EMSCRIPTEN_KEEPALIVE const char* vx_report_row(Engine* engine, const char* file,
                                               const char* fileTime, const char* readingText,
                                               const char* days, const char* sessions,
                                               const char* minMinutes, const char* decimalSeparator,
                                               const char* profileText) {
    return answerOrError(engine, [&] {
        const std::optional<core::CompetitionProfile> profile = profileOf(profileText);
        const core::ReportRow row = loadedRow(file, fileTime, readingText, days, sessions,
                                              minMinutes, decimalSeparator, profile);
        return describe(row, decimalSeparator, profileColumn(profile.has_value()));
    });
}

// The row of a save that could not be loaded, with the profile's (empty) column when
// profileShown.
EMSCRIPTEN_KEEPALIVE const char* vx_report_unloaded(Engine* engine, const char* file,
                                                    const char* error, int profileShown) {
    return answer(engine,
                  describe(core::unloadedRow(file, error), ".", profileColumn(profileShown != 0)));
}

// The message of a file the page could not read, in the command's words: "Cannot read
// "NAME": REASON", the name as messages show it (shownName), the reason the core's for a
// file that changed while it was read when changed is not 0 (core/util/FileMessages.h).
EMSCRIPTEN_KEEPALIVE const char* vx_cannot_read(Engine* engine, const char* name,
                                                const char* reason, int changed) {
    const std::string_view why = changed ? core::kFileChangedWhileRead : std::string_view(reason);
    return answer(engine,
                  JsonText().add("text", core::cannotReadMessage(shownName(name), why)).finish());
}

// The message of a profile's file the page could not read, as `report --profile` gives it
// (core::unreadableProfileMessage).
EMSCRIPTEN_KEEPALIVE const char* vx_cannot_read_profile(Engine* engine, const char* name,
                                                        const char* reason) {
    return answer(engine,
                  JsonText().add("text", core::unreadableProfileMessage(name, reason)).finish());
}

// A message as the window's error box shows it (core::errorBoxText).
EMSCRIPTEN_KEEPALIVE const char* vx_error_text(Engine* engine, const char* message) {
    return answer(engine, JsonText().add("text", core::errorBoxText(message)).finish());
}

// A file's modification time (milliseconds since 1970, as the browser gives it) as the
// report writes it: cut to an even second toward the past, local time with its offset from
// UTC (fileTimeText).
EMSCRIPTEN_KEEPALIVE const char* vx_file_time(Engine* engine, double milliseconds) {
    return answer(engine, JsonText().add("text", fileTimeOf(secondsOf(milliseconds))).finish());
}

// The saves of a batch judged as one game ("Check as one game"), in series as `report
// --series` makes them (core::SeriesGroups): the page empties the engine's list, adds each
// save's row as for vx_report_row (or vx_report_unloaded) with the folder it came from (""
// for a file on its own), then judges them.
EMSCRIPTEN_KEEPALIVE void vx_series_clear(Engine* engine) {
    engine->series.clear();
    engine->seriesOfRow.clear();
    engine->groups = core::SeriesGroups();
}

namespace {

void addToSeries(Engine* engine, const char* folder, core::ReportRow row) {
    engine->seriesOfRow.push_back(*folder != '\0' ? engine->groups.ofFolder(folder)
                                                  : engine->groups.ofLooseFile());
    engine->series.push_back(std::move(row));
}

}  // namespace

EMSCRIPTEN_KEEPALIVE const char* vx_series_add(Engine* engine, const char* folder, const char* file,
                                               const char* fileTime, const char* readingText,
                                               const char* days, const char* sessions,
                                               const char* minMinutes, const char* decimalSeparator,
                                               const char* profileText) {
    return answerOrError(engine, [&] {
        addToSeries(engine, folder,
                    loadedRow(file, fileTime, readingText, days, sessions, minMinutes,
                              decimalSeparator, profileOf(profileText)));
        return std::string("{}");
    });
}

EMSCRIPTEN_KEEPALIVE const char* vx_series_add_unloaded(Engine* engine, const char* folder,
                                                        const char* file, const char* error) {
    return answerOrError(engine, [&] {
        addToSeries(engine, folder, core::unloadedRow(file, error));
        return std::string("{}");
    });
}

// The rows added so far, as their series judged with the parameter texts: {series: [{heading,
// continuous, rows}]} in the series' order, each series' rows (its count of them) in the
// game's order. The list is emptied; the judged rows wait for vx_series_rows, which
// describes them a range at a time (a page's task stays short however many rows there are).
EMSCRIPTEN_KEEPALIVE const char* vx_series_judge(Engine* engine, const char* days,
                                                 const char* sessions, const char* minMinutes,
                                                 const char* decimalSeparator, int profileShown) {
    return answerOrError(engine, [&] {
        engine->judged.clear();
        engine->judgedIndex.clear();
        const core::ReloadParameters parameters =
            core::parseReloadParameters(days, sessions, minMinutes, decimalSeparator);
        std::vector<std::vector<core::ReportRow>> groups(std::size_t(engine->groups.count()));
        std::vector<std::vector<std::size_t>> added(groups.size());  // each row's place
        for (std::size_t i = 0; i < engine->series.size(); ++i) {
            const std::size_t group = std::size_t(engine->seriesOfRow[i] - 1);
            groups[group].push_back(std::move(engine->series[i]));
            added[group].push_back(i);
        }
        vx_series_clear(engine);
        engine->judgedSeparator = decimalSeparator;
        engine->judgedProfile = profileShown != 0;
        std::vector<std::string> series;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::int32_t number = std::int32_t(g + 1);
            std::vector<std::size_t> order;
            std::vector<core::ReportRow> rows =
                core::judgeSeries(std::move(groups[g]), number, parameters, &order);
            series.push_back(JsonText()
                                 .add("heading", core::seriesHeading(number, rows))
                                 .add("continuous", core::continuous(rows))
                                 .add("rows", std::int64_t(rows.size()))
                                 .finish());
            for (std::size_t k = 0; k < rows.size(); ++k) {
                engine->judged.push_back(std::move(rows[k]));
                engine->judgedIndex.push_back(added[g][order[k]]);
            }
        }
        return JsonText().addObjects("series", series).finish();
    });
}

// The judged rows from `from` on, at most `count` of them, in vx_series_judge's order: {rows:
// [...]}, each as vx_report_row's with the series' columns (and the profile's when the judge
// was asked for it) and its place among the rows added ("index").
EMSCRIPTEN_KEEPALIVE const char* vx_series_rows(Engine* engine, std::int32_t from,
                                                std::int32_t count) {
    return answerOrError(engine, [&] {
        const std::size_t begin = std::min(std::size_t(std::max(from, 0)), engine->judged.size());
        const std::size_t end =
            std::min(begin + std::size_t(std::max(count, 0)), engine->judged.size());
        std::vector<std::string> described;
        for (std::size_t k = begin; k < end; ++k) {
            std::string row =
                describe(engine->judged[k], engine->judgedSeparator.c_str(),
                         profileColumn(engine->judgedProfile), core::SeriesColumns::Shown);
            row.pop_back();  // the closing brace: the index joins the object
            described.push_back(row + ",\"index\":" + std::to_string(engine->judgedIndex[k]) + '}');
        }
        return JsonText().addObjects("rows", described).finish();
    });
}

// Zip archives of saves, read as `report` reads them (core/format/ZipArchive.h,
// core/format/ZipEntryImage.h) from the bytes the page reads with File.slice: every call takes the
// slices read so far (packed as ArchiveSlices says) and answers {need: {start, length}}
// where the core asks for bytes they do not hold; the page reads those and calls again.
// Sizes are JavaScript's numbers (a File's are below 2^53).

// Whether a name given to the page stands for a zip archive of saves (core::isZipFileName).
EMSCRIPTEN_KEEPALIVE int vx_is_zip_name(const char* name) {
    return core::isZipFileName(name) ? 1 : 0;
}

// The saves of the archive named archive (its rows' names begin with it), of size bytes
// and the time lastModified (milliseconds), as `report ARCHIVE.zip` lists them
// (core::savesInZip): {saves: [{file, series, fileTime, entry, bytes}], series, fault},
// entry the token vx_zip_load takes, bytes its compressed size, series the archive's own,
// fault the message of a directory that ends early (after the saves before, and only
// then); or {error, series} for an archive that cannot be read; or {need}.
EMSCRIPTEN_KEEPALIVE const char* vx_zip_saves(Engine* engine, const char* archive, double size,
                                              double lastModified, const std::uint8_t* packed,
                                              std::int32_t packedLength) {
    return answerOrError(engine, [&] {
        const std::uint64_t archiveSize = std::uint64_t(fileLength(size));
        const ArchiveSlices slices(packedSlices(packed, packedLength), archiveSize);
        core::ZipDirectory directory;
        try {
            directory = core::readZipArchive(slices.reader(), archiveSize);
        } catch (const NeedBytes& need) {
            return needJson(need.offset, need.length);
        } catch (const core::CoreError& e) {
            return JsonText()
                .add("error", core::cannotReadArchiveMessage(shownName(archive), e.message()))
                .add("series", archiveSeries(archive))
                .finish();
        }
        std::vector<std::string> saves;
        for (const core::ZipSave& save : core::savesInZip(directory))
            saves.push_back(archiveSaveJson(archive, directory.entries[save.entry], save.folder,
                                            secondsOf(lastModified)));
        JsonText json;
        json.addObjects("saves", saves).add("series", archiveSeries(archive));
        if (!directory.fault.empty())
            json.add("fault", core::archiveNotWholeMessage(shownName(archive), directory.fault));
        return json.finish();
    });
}

// The row of an archive the page could not read (the browser's reason, or the core's for a
// file that changed while it was read when changed is not 0): {error, series}, as
// vx_zip_saves gives them.
EMSCRIPTEN_KEEPALIVE const char* vx_cannot_read_archive(Engine* engine, const char* archive,
                                                        const char* reason, int changed) {
    const std::string_view why = changed ? core::kFileChangedWhileRead : std::string_view(reason);
    return answer(engine, JsonText()
                              .add("error", core::cannotReadArchiveMessage(shownName(archive), why))
                              .add("series", archiveSeries(archive))
                              .finish());
}

// Loads the save of an entry that vx_zip_saves listed (its token) as vx_load does, through
// core::readZipEntry: what vx_load answers, or its error (the command's for that entry), or
// {need}. file is the row's name.
EMSCRIPTEN_KEEPALIVE const char* vx_zip_load(Engine* engine, const char* token, const char* file,
                                             double archiveSize, const std::uint8_t* packed,
                                             std::int32_t packedLength,
                                             const char* decimalSeparator) {
    return answerOrError(engine, [&] {
        const ArchiveEntry listed = archiveEntryOfToken(token);
        const std::uint64_t size = std::uint64_t(fileLength(archiveSize));
        const ArchiveSlices slices(packedSlices(packed, packedLength), size);
        if (!engine->image) engine->image = std::make_unique<core::SaveImage>();
        core::SaveImage& image = *engine->image;
        image.discardRead();
        try {
            core::readZipEntry(image, shownName(file), listed.entry, slices.reader(),
                               listed.modified);
        } catch (const NeedBytes& need) {
            return entryNeed(need, listed.entry, size);
        }
        image.commitLoad();
        return describe(core::readSave(image.data(), image.size(), image.decodeOutcome()),
                        decimalSeparator);
    });
}

// The decoder alone, for the benchmark.
EMSCRIPTEN_KEEPALIVE std::int32_t vx_decompress(const std::uint8_t* in, std::int32_t inSize,
                                                std::uint8_t* out, std::int32_t outCap) {
    return core::decompress(in, inSize, out, outCap);
}

}  // extern "C"
