/*
 * Formats a save's facts as display strings, one field at a time.
 */
#include "core/report/FormTexts.h"

#include "core/util/NumberText.h"

namespace vexmoor::core {

FormTexts formTexts(const SaveFacts& facts, std::string_view decimalSeparator) {
    FormTexts texts;
    if (facts.gameRecord) {
        texts.turn = IntToStr(facts.turnAsRead);
        texts.year = yearText(facts);
        texts.playTime = timeText(facts.playSeconds);
    }
    // Outside the test above: these three are written even without a GAME record, when the first
    // three stay empty.
    texts.reloads = IntToStr(facts.reloads);
    texts.sessionTime = timeText(facts.sessionSeconds);
    texts.reloadPercent = FloatToStr(facts.reloadPercent, decimalSeparator);
    return texts;
}

}  // namespace vexmoor::core
