/*
 * Builds the wording of flags, of saves that are not whole and of two-language captions.
 */
#include "core/report/FactTexts.h"

namespace vexmoor::core {

Wording flagWording(bool set) {
    return set ? Wording{"yes", "да"} : Wording{"no", "нет"};
}

FactText notWholeText(Integrity integrity) {
    const Wording reason = integrityWording(integrity);
    return {"Not a whole save: " + std::string(reason.english),
            "Не целое сохранение: " + std::string(reason.russian)};
}

std::string bilingual(std::string_view english, std::string_view russian) {
    // Without this test a text that is the same in both languages would be written twice, as in "5
    // (5)".
    if (russian.empty() || russian == english) return std::string(english);
    std::string text(english);
    text += " (";
    text += russian;
    text += ')';
    return text;
}

}  // namespace vexmoor::core
