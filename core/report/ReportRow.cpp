#include "core/report/ReportRow.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <variant>

#include "core/format/SaveFingerprint.h"
#include "core/judge/SaveSeries.h"
#include "core/report/FactTexts.h"
#include "core/util/CoreError.h"
#include "core/util/NumberText.h"
#include "core/util/Utf8Text.h"

namespace vexmoor::core {

namespace {

// A value that JSON writes as an object or an array, in both its forms.
struct Composite {
    std::string json;
    std::string csv;
};

// A value as JSON and CSV write it: null, a flag, a whole number, a real, text (bytes;
// UTF-8 except in a file name), or a composite.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Composite>;

// Which rows carry a key in JSON; the CSV has every key, empty where JSON has none.
enum class Presence { Always, WhenLoaded, WhenError, InSeries };

// The keys that the table and the CSV have only when asked for.
enum class Group { Always, Profile, Series };

using Align = ReportColumn::Align;
using Sort = ReportColumn::Sort;

// One key of a row in every form. A key without a header is not in the table.
struct Field {
    std::string_view key;
    Presence presence;
    Value (*value)(const ReportRow&);
    std::string_view header = {};
    Align align = Align::Right;
    Sort sort = Sort::ByValue;
    std::string (*cell)(const ReportRow&, std::string_view decimalSeparator) = nullptr;
    std::optional<double> (*sortValue)(const ReportRow&) = nullptr;
    Group group = Group::Always;
    // A referee's column: in the table only when they are asked for (the page's chooser),
    // in the details' words; JSON and CSV have the key as any other.
    bool referee = false;
};

// The time texts as the table shows them: without the padding of their first field.
std::string trimmedTimeText(std::int32_t seconds) {
    std::string text = timeText(seconds);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// What a value of the GAME record gives: nothing without the record.
Value ifGame(const ReportRow& row, std::int64_t value) {
    return row.facts.gameRecord ? Value(value) : Value();
}

std::string gameText(const ReportRow& row, std::int32_t value) {
    return row.facts.gameRecord ? IntToStr(value) : std::string();
}

// "standard" where the standard calendar gives the turn its year, "scenario" where the save's
// own does (its time scale, or its turn limit past 540), "beyond" where the turn lies outside
// the calendar (the year is then turn 0's); nothing without the GAME record.
Value calendarValue(const ReportRow& row) {
    if (!row.facts.gameRecord) return {};
    switch (row.facts.calendar) {
        case TurnCalendar::Standard:
            return Value(std::string("standard"));
        case TurnCalendar::Scenario:
            return Value(std::string("scenario"));
        case TurnCalendar::BeyondStandard:
        case TurnCalendar::BeyondScenario:
            return Value(std::string("beyond"));
    }
    return {};
}

// The year, where the save's calendar gives one.
Value yearValue(const ReportRow& row) {
    if (!row.facts.gameRecord || !row.facts.year) return {};
    return Value(std::int64_t(*row.facts.year));
}

std::optional<double> gameOrder(const ReportRow& row, std::int32_t value) {
    if (!row.facts.gameRecord) return std::nullopt;
    return value;
}

std::string_view errorOf(const ReportRow& row) {
    return row.loadError.empty() ? row.controlError : row.loadError;
}

template <typename T>
Value ifKnown(const std::optional<T>& value) {
    return value ? Value(std::int64_t(*value)) : Value();
}

Value ifNamed(const std::optional<ShortName>& name) {
    return name ? Value(std::string(name->view())) : Value();
}

// Texts joined by separator: as a JSON array, or as one CSV field.
Composite listValue(const std::vector<std::string_view>& items, std::string_view separator) {
    Composite value{"[", ""};
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            value.json += ',';
            value.csv += separator;
        }
        value.json += jsonString(items[i]);
        value.csv += items[i];
    }
    value.json += ']';
    return value;
}

Value rulesValue(const ReportRow& row) {
    if (!row.identity.rules) return {};
    Composite value{"{", ""};
    for (const RuleFlag& flag : kRuleFlags) {
        const bool set = (*row.identity.rules & flag.mask) != 0;
        if (value.json.size() > 1) value.json += ',';
        value.json += jsonString(flag.name) + ':' + (set ? "true" : "false");
        if (!set) continue;
        if (!value.csv.empty()) value.csv += ';';
        value.csv += flag.name;
    }
    value.json += '}';
    if (value.csv.empty()) value.csv = "none";
    return value;
}

Value footprintValue(const ReportRow& row) {
    const FootprintMarks marks = footprintMarks(row.identity.footprint);
    return listValue({marks.begin(), marks.end()}, ";");
}

// JSON: {"name", "ok", "reasons"}, with "startFiles" and "saves" where the profile names
// them; CSV and the table: "ok" or "failed: " with the reasons, the start files and saves
// matched in brackets after "ok" or "failed" ("ok (start file Open)").
Value profileValue(const ReportRow& row) {
    if (!row.profile) return {};
    const ProfileVerdict& verdict = *row.profile;
    const Composite reasons = listValue({verdict.reasons.begin(), verdict.reasons.end()}, "; ");
    std::string json = "{\"name\":" + jsonString(verdict.name) +
                       ",\"ok\":" + (verdict.ok ? "true" : "false") +
                       ",\"reasons\":" + reasons.json;
    if (verdict.startFiles)
        json += ",\"startFiles\":" +
                listValue({verdict.startFiles->begin(), verdict.startFiles->end()}, "").json;
    if (verdict.saves)
        json += ",\"saves\":" + listValue({verdict.saves->begin(), verdict.saves->end()}, "").json;
    const std::string matched = profileMatchedText(verdict);
    const std::string word =
        std::string(verdict.ok ? "ok" : "failed") + (matched.empty() ? "" : " (" + matched + ')');
    return Composite{json + '}', verdict.ok ? word : word + ": " + reasons.csv};
}

// The interval from the save before, when the row has one.
const SeriesInterval* intervalOf(const ReportRow& row) {
    return row.series && row.series->interval ? &*row.series->interval : nullptr;
}

template <typename Number>
Value ifInterval(const ReportRow& row, Number SeriesInterval::*member) {
    const SeriesInterval* interval = intervalOf(row);
    return interval ? Value(std::int64_t(interval->*member)) : Value();
}

template <typename Number>
std::optional<double> intervalOrder(const ReportRow& row, Number SeriesInterval::*member) {
    const SeriesInterval* interval = intervalOf(row);
    if (!interval) return std::nullopt;
    return double(interval->*member);
}

std::vector<std::string> flagTexts(const ReportRow& row, bool withReasons) {
    std::vector<std::string> texts;
    for (const ContinuityFlag& flag : row.series->flags)
        texts.push_back(std::string(continuityName(flag.flag)) +
                        (withReasons ? ": " + flag.reason : std::string()));
    return texts;
}

Value continuityValue(const ReportRow& row) {
    const std::vector<std::string> names = flagTexts(row, false);
    return listValue({names.begin(), names.end()}, ";");
}

Value continuityReasonsValue(const ReportRow& row) {
    const std::vector<std::string> reasons = flagTexts(row, true);
    return listValue({reasons.begin(), reasons.end()}, "; ");
}

// A column's heading: the English label of its key.
constexpr std::string_view heading(std::string_view key) {
    return factLabel(key)->english;
}

// The light where the row's lamp shows a colour; else why not.
std::string lightCell(const ReportRow& row) {
    const Lamp lamp = rowLamp(row);
    if (lamp.state == LampState::NotJudged) return "error: " + row.controlError;
    if (lamp.state == LampState::NotWhole)
        return "not whole: " + std::string(integrityText(row.integrity));
    return std::string(lightName(lamp.colour));
}

// A referee's column shows the details' words of its key (detailText, "—" for none).
template <const char* Key>
std::string refereeCell(const ReportRow& row, std::string_view) {
    return detailText(row, Key).english;
}
constexpr char kVersion[] = "version", kDifficulty[] = "difficulty", kMapSize[] = "mapSize",
               kFingerprint[] = "fingerprint", kFootprint[] = "footprint", kPlayers[] = "players";

// Every key of a row, in the order of JSON and CSV; the table shows those with a header in
// the same order. A row's new key is one more entry here.
constexpr Field kFields[] = {
    {"file", Presence::Always, [](const ReportRow& r) { return Value(r.file); }, heading("file"),
     Align::Left, Sort::ByText, [](const ReportRow& r, std::string_view) { return r.file; }},
    {"fileTime", Presence::WhenLoaded, [](const ReportRow& r) { return Value(r.fileTime); }},
    {"gameRecord", Presence::WhenLoaded,
     [](const ReportRow& r) { return Value(r.facts.gameRecord); }},
    {"turn", Presence::WhenLoaded, [](const ReportRow& r) { return ifGame(r, r.facts.turnAsRead); },
     heading("turn"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) { return gameText(r, r.facts.turnAsRead); },
     [](const ReportRow& r) { return gameOrder(r, r.facts.turnAsRead); }},
    {"year", Presence::WhenLoaded, yearValue, heading("year"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) { return notedText(r, "year").value_or(""); },
     [](const ReportRow& r) { return r.facts.year ? gameOrder(r, *r.facts.year) : std::nullopt; }},
    {"calendar", Presence::WhenLoaded, calendarValue},
    {"playSeconds", Presence::WhenLoaded,
     [](const ReportRow& r) { return Value(std::int64_t(r.facts.playSeconds)); },
     heading("playSeconds"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) {
         return r.facts.gameRecord ? trimmedTimeText(r.facts.playSeconds) : std::string();
     },
     [](const ReportRow& r) { return gameOrder(r, r.facts.playSeconds); }},
    {"reloads", Presence::WhenLoaded,
     [](const ReportRow& r) { return Value(std::int64_t(r.facts.reloads)); }, heading("reloads"),
     Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) { return IntToStr(r.facts.reloads); },
     [](const ReportRow& r) { return std::optional<double>(r.facts.reloads); }},
    {"sessionSeconds", Presence::WhenLoaded,
     [](const ReportRow& r) { return Value(std::int64_t(r.facts.sessionSeconds)); },
     heading("sessionSeconds"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) { return trimmedTimeText(r.facts.sessionSeconds); },
     [](const ReportRow& r) { return std::optional<double>(r.facts.sessionSeconds); }},
    {"reloadPercent", Presence::WhenLoaded,
     [](const ReportRow& r) { return Value(double(r.facts.reloadPercent)); },
     heading("reloadPercent"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view separator) {
         return FloatToStr(r.facts.reloadPercent, separator);
     },
     [](const ReportRow& r) { return std::optional<double>(double(r.facts.reloadPercent)); }},
    {"edited", Presence::WhenLoaded, [](const ReportRow& r) { return Value(r.facts.edited); },
     heading("edited"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) {
         return std::string(flagWording(r.facts.edited).english);
     },
     [](const ReportRow& r) { return std::optional<double>(r.facts.edited ? 1 : 0); }},
    {"maxReloads", Presence::WhenLoaded,
     [](const ReportRow& r) { return r.verdict ? Value(r.verdict->allowance) : Value(); },
     heading("maxReloads"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) {
         return r.verdict ? IntToStr(r.verdict->allowance) : std::string();
     },
     [](const ReportRow& r) {
         return r.verdict ? std::optional<double>(double(r.verdict->allowance)) : std::nullopt;
     }},
    {"light", Presence::WhenLoaded,
     [](const ReportRow& r) {
         return r.verdict ? Value(std::string(lightName(r.verdict->light))) : Value();
     },
     heading("light"), Align::Left, Sort::ByValue,
     [](const ReportRow& r, std::string_view) { return lightCell(r); },
     [](const ReportRow& r) {
         // Green, yellow, red: by how far the reloads go.
         const Light colour = rowLamp(r).colour;
         return colour != Light::None ? std::optional<double>(int(colour)) : std::nullopt;
     }},
    {"integrity", Presence::WhenLoaded,
     [](const ReportRow& r) { return Value(std::string(integrityText(r.integrity))); },
     heading("integrity"), Align::Left, Sort::ByText,
     [](const ReportRow& r, std::string_view) { return std::string(integrityText(r.integrity)); }},
    {"version", Presence::WhenLoaded,
     [](const ReportRow& r) {
         return r.identity.version ? Value(saveVersionText(*r.identity.version)) : Value();
     },
     heading("version"), Align::Left, Sort::ByText, refereeCell<kVersion>, nullptr, Group::Always,
     true},
    {"product", Presence::WhenLoaded,
     [](const ReportRow& r) {
         return r.identity.product ? Value(std::string(*r.identity.product)) : Value();
     }},
    {"difficulty", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifNamed(r.identity.difficultyName); }, heading("difficulty"),
     Align::Left, Sort::ByText, refereeCell<kDifficulty>, nullptr, Group::Always, true},
    {"difficultyLevel", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifKnown(r.identity.difficulty); }},
    {"players", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifKnown(r.identity.players); }, heading("players"),
     Align::Right, Sort::ByValue, refereeCell<kPlayers>,
     [](const ReportRow& r) {
         return r.identity.players ? std::optional<double>(*r.identity.players) : std::nullopt;
     },
     Group::Always, true},
    {"humanPlayers", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifKnown(r.identity.humanPlayers); }},
    {"mapSize", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifNamed(r.identity.worldSizeName); }, heading("mapSize"),
     Align::Left, Sort::ByText, refereeCell<kMapSize>, nullptr, Group::Always, true},
    {"mapSizeLevel", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifKnown(r.identity.worldSize); }},
    {"seed", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifKnown(r.identity.worldSeed); }},
    {"fingerprint", Presence::WhenLoaded,
     [](const ReportRow& r) {
         return r.identity.fingerprint ? Value(fingerprintText(*r.identity.fingerprint)) : Value();
     },
     heading("fingerprint"), Align::Left, Sort::ByText, refereeCell<kFingerprint>, nullptr,
     Group::Always, true},
    {"victory", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifKnown(r.identity.victoryType); }},
    {"winner", Presence::WhenLoaded, [](const ReportRow& r) { return ifKnown(r.identity.winner); }},
    {"turnLimit", Presence::WhenLoaded,
     [](const ReportRow& r) { return ifKnown(r.identity.turnLimit); }},
    {"rules", Presence::WhenLoaded, rulesValue},
    {"footprint", Presence::WhenLoaded, footprintValue, heading("footprint"), Align::Left,
     Sort::ByText, refereeCell<kFootprint>, nullptr, Group::Always, true},
    {"series",
     Presence::InSeries,
     [](const ReportRow& r) { return Value(std::int64_t(r.series->series)); },
     {},
     Align::Right,
     Sort::ByValue,
     nullptr,
     nullptr,
     Group::Series},
    {"previous",
     Presence::InSeries,
     [](const ReportRow& r) { return r.series->previous ? Value(*r.series->previous) : Value(); },
     {},
     Align::Left,
     Sort::ByText,
     nullptr,
     nullptr,
     Group::Series},
    {"turnsPlayed", Presence::InSeries,
     [](const ReportRow& r) { return ifInterval(r, &SeriesInterval::turnsPlayed); },
     heading("turnsPlayed"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) {
         const SeriesInterval* interval = intervalOf(r);
         return interval ? IntToStr(interval->turnsPlayed) : std::string();
     },
     [](const ReportRow& r) { return intervalOrder(r, &SeriesInterval::turnsPlayed); },
     Group::Series},
    {"playSecondsAdded", Presence::InSeries,
     [](const ReportRow& r) { return ifInterval(r, &SeriesInterval::playSecondsAdded); },
     heading("playSecondsAdded"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) {
         const SeriesInterval* interval = intervalOf(r);
         return interval ? trimmedTimeText(interval->playSecondsAdded) : std::string();
     },
     [](const ReportRow& r) { return intervalOrder(r, &SeriesInterval::playSecondsAdded); },
     Group::Series},
    {"reloadsAdded", Presence::InSeries,
     [](const ReportRow& r) { return ifInterval(r, &SeriesInterval::reloadsAdded); },
     heading("reloadsAdded"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) {
         const SeriesInterval* interval = intervalOf(r);
         return interval ? IntToStr(interval->reloadsAdded) : std::string();
     },
     [](const ReportRow& r) { return intervalOrder(r, &SeriesInterval::reloadsAdded); },
     Group::Series},
    {"intervalMaxReloads", Presence::InSeries,
     [](const ReportRow& r) {
         const SeriesInterval* interval = intervalOf(r);
         return interval && interval->verdict ? Value(interval->verdict->allowance) : Value();
     },
     heading("intervalMaxReloads"), Align::Right, Sort::ByValue,
     [](const ReportRow& r, std::string_view) {
         const SeriesInterval* interval = intervalOf(r);
         return interval && interval->verdict ? IntToStr(interval->verdict->allowance)
                                              : std::string();
     },
     [](const ReportRow& r) {
         const SeriesInterval* interval = intervalOf(r);
         return interval && interval->verdict
                    ? std::optional<double>(double(interval->verdict->allowance))
                    : std::nullopt;
     },
     Group::Series},
    {"intervalLight", Presence::InSeries,
     [](const ReportRow& r) {
         const SeriesInterval* interval = intervalOf(r);
         return interval && interval->verdict
                    ? Value(std::string(lightName(interval->verdict->light)))
                    : Value();
     },
     heading("intervalLight"), Align::Left, Sort::ByValue,
     [](const ReportRow& r, std::string_view) {
         const SeriesInterval* interval = intervalOf(r);
         if (!interval) return std::string();
         if (!interval->verdict)
             return interval->controlError.empty() ? std::string(kIntervalNotJudged)
                                                   : "error: " + interval->controlError;
         return std::string(lightName(interval->verdict->light));
     },
     [](const ReportRow& r) {
         const SeriesInterval* interval = intervalOf(r);
         return interval && interval->verdict ? std::optional<double>(int(interval->verdict->light))
                                              : std::nullopt;
     },
     Group::Series},
    {"continuity", Presence::InSeries, continuityValue, heading("continuity"), Align::Left,
     Sort::ByText,
     [](const ReportRow& r, std::string_view) {
         return r.series ? continuityText(*r.series) : std::string();
     },
     nullptr, Group::Series},
    {"continuityReasons",
     Presence::InSeries,
     continuityReasonsValue,
     {},
     Align::Left,
     Sort::ByText,
     nullptr,
     nullptr,
     Group::Series},
    {"profile", Presence::WhenLoaded, profileValue, heading("profile"), Align::Left, Sort::ByText,
     [](const ReportRow& r, std::string_view) {
         return r.profile ? std::get<Composite>(profileValue(r)).csv : std::string();
     },
     nullptr, Group::Profile},
    {"error", Presence::WhenError,
     [](const ReportRow& r) {
         const std::string_view error = errorOf(r);
         return error.empty() ? Value() : Value(std::string(error));
     }},
};

constexpr bool inTable(const Field& field) {
    return !field.header.empty();
}

bool shown(const Field& field, ProfileColumn profile, SeriesColumns series) {
    switch (field.group) {
        case Group::Always:
            return true;
        case Group::Profile:
            return profile == ProfileColumn::Shown;
        case Group::Series:
            return series == SeriesColumns::Shown;
    }
    return false;
}

// Whether the table has the field's column.
bool inTable(const Field& field, ProfileColumn profile, SeriesColumns series,
             RefereeColumns referee) {
    return inTable(field) && shown(field, profile, series) &&
           (!field.referee || referee == RefereeColumns::Shown);
}

constexpr std::size_t kColumnCount = [] {
    std::size_t count = 0;
    for (const Field& field : kFields)
        count += inTable(field) ? 1 : 0;
    return count;
}();

// The profile's column comes last in the table.
static_assert([] {
    const Field* last = nullptr;
    for (const Field& field : kFields)
        if (inTable(field)) last = &field;
    return last->group == Group::Profile;
}());

// The table's columns with and without the profile's, the series' and the referee's columns.
struct ColumnSet {
    std::array<ReportColumn, kColumnCount> columns{};
    std::size_t count = 0;
};

constexpr ColumnSet columnSet(bool profile, bool series, bool referee) {
    ColumnSet set;
    for (const Field& field : kFields) {
        if (!inTable(field)) continue;
        if (field.group == Group::Profile && !profile) continue;
        if (field.group == Group::Series && !series) continue;
        if (field.referee && !referee) continue;
        set.columns[set.count++] = {field.key, field.header, field.align, field.sort,
                                    field.referee};
    }
    return set;
}

// By profile, series, referee.
constexpr std::array<std::array<std::array<ColumnSet, 2>, 2>, 2> kColumnSets{{
    {{{{columnSet(false, false, false), columnSet(false, false, true)}},
      {{columnSet(false, true, false), columnSet(false, true, true)}}}},
    {{{{columnSet(true, false, false), columnSet(true, false, true)}},
      {{columnSet(true, true, false), columnSet(true, true, true)}}}},
}};

bool present(const Field& field, const ReportRow& row) {
    switch (field.presence) {
        case Presence::Always:
            return true;
        case Presence::WhenLoaded:
            return row.loadError.empty();
        case Presence::WhenError:
            return !errorOf(row).empty();
        case Presence::InSeries:
            return row.series.has_value();
    }
    return false;
}

// A text that a spreadsheet would take for a formula (=, +, -, @) or that some spreadsheets
// trim to one (a tab or carriage return before it) gets a leading apostrophe, which they
// show as a plain text: a file named =HYPERLINK(...).SAV, or a save's own name of a level,
// runs nothing in the sheet of a referee who opens the CSV. Numbers (-4000) are never
// texts, so they keep their sign.
std::string spreadsheetText(const std::string& text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos)
        return text;
    return '\'' + text;
}

// A CSV field: a text made safe to open, quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break.
std::string csvField(const std::string& value) {
    const std::string text = spreadsheetText(value);
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The forms a value is written in: a JSON value, a CSV field, and the plain text of
// valueText (the CSV's text unquoted; nothing for null).
enum class Form { Json, Csv, Plain };

std::optional<std::string> written(const Value& value, Form form) {
    struct Writer {
        Form form;
        std::optional<std::string> operator()(std::monostate) const {
            if (form == Form::Json) return "null";
            if (form == Form::Csv) return std::string();
            return std::nullopt;
        }
        std::optional<std::string> operator()(bool flag) const { return flag ? "true" : "false"; }
        std::optional<std::string> operator()(std::int64_t number) const {
            return IntToStr(number);
        }
        std::optional<std::string> operator()(double number) const { return realText(number); }
        std::optional<std::string> operator()(const std::string& text) const {
            if (form == Form::Json) return jsonString(text);
            if (form == Form::Csv) return csvField(text);
            return text;
        }
        std::optional<std::string> operator()(const Composite& composite) const {
            if (form == Form::Json) return composite.json;
            return (*this)(composite.csv);
        }
    };
    return std::visit(Writer{form}, value);
}

}  // namespace

ReportRow unloadedRow(std::string file, std::string error) {
    ReportRow row;
    row.file = std::move(file);
    row.loadError = std::move(error);
    return row;
}

ReportRow readingRow(const SaveReading& reading, std::string file, std::string fileTime) {
    ReportRow row;
    row.file = std::move(file);
    row.fileTime = std::move(fileTime);
    row.facts = reading.facts;
    row.identity = reading.identity;
    row.integrity = reading.integrity;
    return row;
}

ReportRow judgedRow(std::string file, std::string fileTime, const SaveReading& reading,
                    const ReloadParameters& parameters) {
    ReportRow row = readingRow(reading, std::move(file), std::move(fileTime));
    const SaveFacts& facts = reading.facts;
    // The window judges an edited save a first time as it ticks the mark, before the
    // reloads are counted, and stops there when that fails. Whether the control fails
    // depends on the parameters and the playing time alone (the reloads only pick the
    // light), so judging once meets the same error; the row keeps the facts beside it.
    try {
        row.verdict = judgeReloads(parameters, facts.playSeconds, facts.reloads, facts.edited);
    } catch (const CoreError& e) {
        row.controlError = e.message();
    }
    return row;
}

std::string jsonLine(const ReportRow& row) {
    std::string line = "{";
    for (const Field& field : kFields) {
        if (!present(field, row)) continue;
        if (line.size() > 1) line += ',';
        line += '"';
        line += field.key;
        line += "\":";
        line += *written(field.value(row), Form::Json);
    }
    return line + "}\n";
}

std::optional<std::string> valueText(const ReportRow& row, std::string_view key) {
    for (const Field& field : kFields)
        if (field.key == key && present(field, row)) return written(field.value(row), Form::Plain);
    return std::nullopt;
}

std::optional<Wording> valueNote(const ReportRow& row, std::string_view key) {
    if (!row.loadError.empty()) return std::nullopt;
    if (key == "year") return yearNote(row.facts);
    if (key == "reloads" && row.facts.reloads < 0) return kNoReloadRecordsNote;
    return std::nullopt;
}

std::optional<std::string> notedText(const ReportRow& row, std::string_view key) {
    std::optional<std::string> text = valueText(row, key);
    const std::optional<Wording> note = valueNote(row, key);
    if (text && note) *text += " (" + std::string(note->english) + ')';
    return text;
}

Lamp rowLamp(const ReportRow& row) {
    // A control that failed leaves the row without any verdict: its error comes first.
    if (!row.loadError.empty()) return loadErrorLamp();
    if (!row.verdict) return notJudgedLamp();
    return saveLamp(row.integrity, *row.verdict, row.facts.edited);
}

std::vector<RowKind> rowKinds(const ReportRow& row) {
    std::vector<RowKind> kinds{*rowKindOf(rowLamp(row).state)};
    if (row.profile && !row.profile->ok) kinds.push_back(RowKind::ProfileFailed);
    return kinds;
}

std::string profileMatchedText(const ProfileVerdict& verdict) {
    std::string text;
    const auto add = [&text](std::string_view what, const auto& names) {
        if (!names || names->empty()) return;
        if (!text.empty()) text += ", ";
        text += std::string(what) + ' ';
        for (std::size_t i = 0; i < names->size(); ++i)
            text += (i > 0 ? " or " : "") + (*names)[i];
    };
    add("start file", verdict.startFiles);
    add("save", verdict.saves);
    return text;
}

void checkRowProfile(ReportRow& row, const CompetitionProfile& profile) {
    if (row.loadError.empty())
        row.profile = checkProfile(profile, SaveReading{row.facts, row.identity, row.integrity});
}

std::string csvHeader(ProfileColumn profile, SeriesColumns series) {
    std::string line;
    for (const Field& field : kFields) {
        if (!shown(field, profile, series)) continue;
        if (!line.empty()) line += ',';
        line += field.key;
    }
    return line + '\n';
}

std::string csvLine(const ReportRow& row, ProfileColumn profile, SeriesColumns series) {
    std::string line;
    bool first = true;
    for (const Field& field : kFields) {
        if (!shown(field, profile, series)) continue;
        if (!first) line += ',';
        first = false;
        if (present(field, row)) line += *written(field.value(row), Form::Csv);
    }
    return line + '\n';
}

std::span<const ReportColumn> reportColumns(ProfileColumn profile, SeriesColumns series,
                                            RefereeColumns referee) {
    const ColumnSet& set =
        kColumnSets[profile == ProfileColumn::Shown ? 1 : 0][series == SeriesColumns::Shown ? 1 : 0]
                   [referee == RefereeColumns::Shown ? 1 : 0];
    return std::span<const ReportColumn>(set.columns).first(set.count);
}

// The cells hold texts of files and their names (a name, a profile's name, an error that
// quotes a name): a control character in one must neither reach a terminal nor break the
// table's row.
std::vector<std::string> tableCells(const ReportRow& row, std::string_view decimalSeparator,
                                    ProfileColumn profile, SeriesColumns series,
                                    RefereeColumns referee) {
    if (!row.loadError.empty())
        return {escapedControls(row.file), escapedControls("error: " + row.loadError)};
    std::vector<std::string> cells;
    cells.reserve(kColumnCount);
    for (const Field& field : kFields)
        if (inTable(field, profile, series, referee))
            cells.push_back(escapedControls(field.cell(row, decimalSeparator)));
    return cells;
}

std::vector<std::string> cellRussian(const ReportRow& row, std::string_view decimalSeparator,
                                     ProfileColumn profile, SeriesColumns series,
                                     RefereeColumns referee) {
    if (!row.loadError.empty()) return {std::string(), std::string()};
    std::vector<std::string> russian;
    russian.reserve(kColumnCount);
    for (const Field& field : kFields) {
        if (!inTable(field, profile, series, referee)) continue;
        if (field.referee) {
            russian.push_back(detailText(row, field.key).russian);
            continue;
        }
        // A note's Russian where the cell carries the note ("-4000 (beyond ...)").
        const std::optional<Wording> note = valueNote(row, field.key);
        const bool noted = note && field.cell(row, decimalSeparator) == notedText(row, field.key);
        russian.emplace_back(noted ? note->russian : std::string_view());
    }
    return russian;
}

std::vector<std::optional<double>> sortValues(const ReportRow& row, ProfileColumn profile,
                                              SeriesColumns series, RefereeColumns referee) {
    std::vector<std::optional<double>> values;
    values.reserve(kColumnCount);
    for (const Field& field : kFields) {
        if (!inTable(field, profile, series, referee)) continue;
        const bool known = field.sortValue != nullptr && row.loadError.empty();
        values.push_back(known ? field.sortValue(row) : std::nullopt);
    }
    return values;
}

}  // namespace vexmoor::core
