#pragma once

#include <string>
#include <string_view>

#include "core/format/SaveFacts.h"

// The texts of a save's statistics as the main form shows them, field by field: the window's
// result fields and the page's upper card write these.
namespace vexmoor::core {

struct FormTexts {
    std::string turn;           // the turn as the save holds it (IntToStr)
    std::string year;           // its year (yearText)
    std::string playTime;       // the playing time (timeText)
    std::string reloads;        // the reload count (IntToStr)
    std::string sessionTime;    // the time per session (timeText)
    std::string reloadPercent;  // the reload percentage (FloatToStr)
};

// The form's texts of facts, the percentage with decimalSeparator. The turn, its year and the
// playing time come from the GAME record: without one they are empty, so that a form shows
// none of the save before.
FormTexts formTexts(const SaveFacts& facts, std::string_view decimalSeparator);

}  // namespace vexmoor::core
