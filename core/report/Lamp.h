#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/format/SaveIntegrity.h"
#include "core/judge/ReloadControl.h"
#include "core/report/FactTexts.h"

// What a person sees of a save's verdict: the light of the window and the lamp of the page,
// the light's cell in the tables, and the kinds of rows the page counts. A colour shows only
// where the reload control judged a whole save; no save at all, a load that failed, a save
// that is not whole and one the control could not judge show none and say why in words, in
// English and Russian. JSON and CSV keep `light` as the control's verdict beside `integrity`.
namespace vexmoor::core {

enum class LampState : std::uint8_t {
    NoSave,     // nothing loaded yet
    LoadError,  // the file could not be loaded
    NotJudged,  // the reload control failed for the save's own numbers
    NotWhole,   // the file is not a whole save (Integrity)
    Green,
    Yellow,
    Red,
};

struct Lamp {
    LampState state = LampState::NoSave;
    Light colour = Light::None;  // Green, Yellow or Red for those states, else None
    FactText words;              // the light's meaning, or why there is no colour
};

// Before any load: "No save loaded".
Lamp noSaveLamp();

// A file that could not be loaded: "The save could not be loaded" (the message says why).
Lamp loadErrorLamp();

// A save the reload control could not judge: "Not judged".
Lamp notJudgedLamp();

// A file that is not a whole save: "Not a whole save: truncated" and its Russian.
Lamp notWholeLamp(Integrity integrity);

// A loaded save judged with verdict: the light and its meaning (lightWording) for a whole
// save, else notWholeLamp.
Lamp saveLamp(Integrity integrity, const ReloadVerdict& verdict, bool edited);

// "noSave", "loadError", "notJudged", "notWhole", "green", "yellow", "red": the state's name
// where a program reads it (the page's data attribute).
std::string_view lampStateName(LampState state);

// The kinds of rows a referee's table counts and filters by: a row's lamp, and failing the
// competition's profile besides.
enum class RowKind : std::uint8_t {
    Green,
    Yellow,
    Red,
    NotWhole,
    LoadError,
    NotJudged,
    ProfileFailed,
};

struct RowKindName {
    RowKind kind;
    std::string_view key;  // as a program names it ("notWhole")
    Wording words;         // as a person reads it
};

// Every kind, in the order the counts list them.
std::span<const RowKindName> rowKindNames();

// What the count of every row is called: "in all".
inline constexpr Wording kAllRowsWording{"in all", "всего"};

// The kind of a row of this lamp (none for NoSave, which no row has).
std::optional<RowKind> rowKindOf(LampState state);

}  // namespace vexmoor::core
