#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/SaveFacts.h"
#include "core/format/SaveHeader.h"
#include "core/format/SaveIdentity.h"
#include "core/format/SaveIntegrity.h"
#include "core/judge/CompetitionProfile.h"
#include "core/judge/ReloadControl.h"
#include "core/judge/SeriesPlace.h"
#include "core/report/FactTexts.h"
#include "core/report/Lamp.h"

// The rows of `vexmoor report` and of the web page's table of saves: what one save gave,
// and the forms it is written in (a CSV line, a JSON object, the cells of a table). Each
// key of a row, with its value in every form, is defined once, in ReportRow.cpp.
namespace vexmoor::core {

struct ReportRow {
    std::string file;       // the name as given or listed, its own bytes (not always UTF-8)
    std::string loadError;  // the save could not be loaded: nothing below is set
    std::string fileTime;   // the file's modification time, as fileTimeText writes it
    SaveFacts facts;
    SaveIdentity identity;
    Integrity integrity = Integrity::Ok;
    std::optional<ReloadVerdict> verdict;   // none when the reload control failed
    std::string controlError;               // why it failed
    std::optional<ProfileVerdict> profile;  // the competition's verdict, when one was asked for
    std::optional<SeriesPlace> series;      // its place in a series, when saves were judged as one

    // The save was loaded and judged.
    bool judged() const { return loadError.empty() && controlError.empty(); }
};

// The row of a save that could not be loaded (or of a folder that could not be read).
ReportRow unloadedRow(std::string file, std::string error);

// The row of a loaded save before the reload control judges it: what the load read, under the
// name and file time given (none for a view of the save alone, the window's Details).
ReportRow readingRow(const SaveReading& reading, std::string file = {}, std::string fileTime = {});

// The row of a loaded save, judged with parameters. An error of the reload control does
// not end the row: it keeps the facts and carries the error instead of a verdict.
ReportRow judgedRow(std::string file, std::string fileTime, const SaveReading& reading,
                    const ReloadParameters& parameters);

// What a person sees of the row's verdict, the first that holds: a load error, a control that
// failed, a save that is not whole, else the light (core/report/Lamp.h).
Lamp rowLamp(const ReportRow& row);

// The kinds the row counts under: its lamp's, and failing the profile besides.
std::vector<RowKind> rowKinds(const ReportRow& row);

// Checks a loaded row's save against a competition's profile (a row that could not be
// loaded has no save to check).
void checkRowProfile(ReportRow& row, const CompetitionProfile& profile);

// The start files and asked-for saves a verdict names, as the profile's column writes them
// in brackets after "ok" or "failed": "start file Open, save 4000 BC" ("" for none).
std::string profileMatchedText(const ProfileVerdict& verdict);

// Whether the table and the CSV have the profile's column: only in a report with a
// profile, so that the output without one stays as it was. JSON always has the key
// (null without a verdict).
enum class ProfileColumn { Hidden, Shown };

// Whether the table and the CSV have the series' columns (series, previous, turnsPlayed,
// playSecondsAdded, reloadsAdded, intervalMaxReloads, intervalLight, continuity,
// continuityReasons): only in a report of series. JSON has the keys whenever the row has
// a place in a series, a row that could not be loaded too.
enum class SeriesColumns { Hidden, Shown };

// Whether the table has the referee's columns (version, difficulty, players, mapSize,
// fingerprint, footprint, in the details' words): only on the page, which shows those a
// referee chooses. The report's table never has them; JSON and CSV always have the keys.
enum class RefereeColumns { Hidden, Shown };

// One JSON object per save, on one line with its newline: file, fileTime, gameRecord,
// turn, year (null on a scale in months or weeks), calendar ("standard"; "scenario" where
// the save's own time scale or turn limit gives the year; "beyond" for a turn outside the
// calendar, whose year is then turn 0's),
// playSeconds, reloads, sessionSeconds, reloadPercent, edited, maxReloads, light,
// integrity, version, product, difficulty, difficultyLevel, players, humanPlayers, mapSize,
// mapSizeLevel, seed, fingerprint, victory, winner, turnLimit, rules (an object of the named
// flags), footprint (an array of the marks), in a series its keys (the interval's null for a
// series' first save, the continuity an array of flag names, continuityReasons "flag:
// reason" for each), profile ({"name", "ok", "reasons"}, with
// "startFiles" and "saves" where the profile names them; or null), and error when there is
// one. A value the save does not hold is null. A save that could not be loaded has only file
// and error; one whose reload control failed has maxReloads and light null. The file name's
// bytes that are not UTF-8 are written as "\udcXX".
std::string jsonLine(const ReportRow& row);

// The value of key as text, for a view of one save beside the report: as the CSV writes it
// but unquoted (the rules as the flags set, separated by ';', or "none"; the footprint as
// its marks, empty when clean). None where JSON has null or the row has no such key.
std::optional<std::string> valueText(const ReportRow& row, std::string_view key);

// The notes that go beside a value whose number alone would mislead a reader: the year of a
// turn beyond the calendar (yearNote), and the reloads (-1) of a save without reload records.
inline constexpr Wording kNoReloadRecordsNote{"no reload records", "нет записей о перезагрузках"};
// The keys whose value may carry a note.
inline constexpr std::string_view kNotedKeys[] = {"year", "reloads"};
// The note beside key's value in this row, if any.
std::optional<Wording> valueNote(const ReportRow& row, std::string_view key);
// valueText with its English note in brackets: "-4000 (beyond the standard calendar)".
std::optional<std::string> notedText(const ReportRow& row, std::string_view key);

// The details of one save for people (the window's and the page's list of the referee's
// facts, ReportRowDetails.cpp), each with its label (FactTexts.h) and its value in words.
// The referee's facts that the details list, in their order.
std::span<const std::string_view> detailKeys();

// What the details show for a value the save does not hold (in both languages).
inline constexpr std::string_view kNoValue = "—";

// The details' text of key for a loaded row: the report's value (lists separated by ", ",
// "none" when empty), "—" where the save holds none, and "none yet" for the victory of a
// game still running. A value with a note (valueNote) has the note alone as its Russian:
// "-4000 (beyond the standard calendar)" and "за пределами стандартного календаря".
FactText detailText(const ReportRow& row, std::string_view key);

// The CSV header and one line per save (each with its newline): the JSON keys in the same
// order, error last, empty where JSON has null or nothing. The file name goes out as its
// own bytes; booleans as true and false; the percentage in its shortest exact form. A text
// (never a number) that starts with '=', '+', '-', '@', a tab or a carriage return gets a
// leading '\'', so that a spreadsheet shows it instead of running it as a formula. The
// rules are the names of the flags that are set, separated by ';' ("none" when none is);
// the footprint its marks separated by ';'; the profile "ok" or "failed: " and its reasons
// separated by "; ", the start files and saves it matched in brackets after "ok" or
// "failed" ("ok (start file Open)"); the continuity its flags separated by ';', its reasons
// by "; ".
std::string csvHeader(ProfileColumn profile = ProfileColumn::Hidden,
                      SeriesColumns series = SeriesColumns::Hidden);
std::string csvLine(const ReportRow& row, ProfileColumn profile = ProfileColumn::Hidden,
                    SeriesColumns series = SeriesColumns::Hidden);

// The columns of the table for people.
struct ReportColumn {
    enum class Align { Left, Right };
    enum class Sort { ByText, ByValue };
    std::string_view key;     // the row's key it shows (its data-column on the web page)
    std::string_view header;  // its heading
    Align align;              // text to the left, numbers to the right
    Sort sort;                // by the cell's text, or by sortValues
    bool referee = false;     // one of the referee's columns
};
std::span<const ReportColumn> reportColumns(ProfileColumn profile = ProfileColumn::Hidden,
                                            SeriesColumns series = SeriesColumns::Hidden,
                                            RefereeColumns referee = RefereeColumns::Hidden);

// The row's cells, one per column, as the window shows the values (the percentage with
// decimalSeparator), each with its control characters escaped (escapedControls): a file
// named "b\r\x1b[1A.sav" shows as "b\r\u001b[1A.sav" and cannot rewrite a terminal's lines. A save
// that could not be loaded has two cells: the file and "error: " with the reason; a failed reload
// control gives "error: " in the light's cell. A save that is not whole shows no colour there but
// the reason: "not whole: truncated". In a series the continuity's cell is "first save" or
// "continuous" without a flag, else each flag with its reason.
std::vector<std::string> tableCells(const ReportRow& row, std::string_view decimalSeparator,
                                    ProfileColumn profile = ProfileColumn::Hidden,
                                    SeriesColumns series = SeriesColumns::Hidden,
                                    RefereeColumns referee = RefereeColumns::Hidden);

// The Russian of the cells that hold the program's own words, one per cell of tableCells and
// empty for the others: the note a cell carries ("-4000 (beyond the standard calendar)": "за
// пределами стандартного календаря") and a referee's column's words ("none": "нет").
std::vector<std::string> cellRussian(const ReportRow& row, std::string_view decimalSeparator,
                                     ProfileColumn profile = ProfileColumn::Hidden,
                                     SeriesColumns series = SeriesColumns::Hidden,
                                     RefereeColumns referee = RefereeColumns::Hidden);

// What a column sorted ByValue orders the rows by, one per column: a number (the light by
// its severity, where it shows a colour), or nothing where the row has none (and for the
// columns sorted ByText).
std::vector<std::optional<double>> sortValues(const ReportRow& row,
                                              ProfileColumn profile = ProfileColumn::Hidden,
                                              SeriesColumns series = SeriesColumns::Hidden,
                                              RefereeColumns referee = RefereeColumns::Hidden);

}  // namespace vexmoor::core
