/*
 * Turns the facts of a save into display text in English and Russian. `detailText` takes the
 * integrity straight from the row, gets other values through `notedText` and `valueNote`, then
 * picks a fallback for a missing value or reformats a list. The wording functions return views of
 * string literals, which stay valid for the whole run; `detailText` and `notWholeText` build owned
 * strings instead. An empty Russian part means the English serves both languages, and `bilingual`
 * then leaves out the parentheses.
 */
#include "core/FactTexts.h"

#include <array>

#include "core/ReportRow.h"

namespace vexmoor::core {

namespace {

constexpr std::array<std::string_view, 18> kDetailKeys{
    "integrity",    "version",   "product",      "difficulty", "difficultyLevel", "players",
    "humanPlayers", "mapSize",   "mapSizeLevel", "seed",       "fingerprint",     "victory",
    "winner",       "turnLimit", "year",         "reloads",    "rules",           "footprint",
};

// A key without an entry in `kFactLabels` stops the build. So does an array size larger than the
// list, since the spare elements are empty keys that match no label.
static_assert([] {
    for (const std::string_view key : kDetailKeys)
        if (!factLabel(key)) return false;
    return true;
}());

constexpr Wording kNone{"none", "нет"};
constexpr Wording kNoneYet{"none yet", "пока нет"};

}  // namespace

std::span<const std::string_view> detailKeys() {
    return kDetailKeys;
}

FactText detailText(const ReportRow& row, std::string_view key) {
    if (key == "integrity") {
        const Wording words = integrityWording(row.integrity);
        return {std::string(words.english), std::string(words.russian)};
    }
    // A number with what it does not say: "-4000 (beyond the standard calendar)", and the
    // note alone in Russian.
    std::optional<std::string> value = notedText(row, key);
    // Both must be present: a note without a value falls through to the missing-value branch.
    if (const std::optional<Wording> note = valueNote(row, key); value && note)
        return {*value, std::string(note->russian)};
    if (!value) {
        // The report has no victory before there is one; the details say so.
        if (key == "victory" && row.identity.state == GameState::Running)
            return {std::string(kNoneYet.english), std::string(kNoneYet.russian)};
        return {std::string(kNoValue), {}};
    }
    // Comes after the missing-value branch because it dereferences `value`. Separators are
    // widened, so "a;b" becomes "a, b".
    if (key == "rules" || key == "footprint") {
        if (value->empty() || *value == "none")
            return {std::string(kNone.english), std::string(kNone.russian)};
        std::string list;
        for (const char c : *value)
            list += c == ';' ? std::string(", ") : std::string(1, c);
        return {list, {}};
    }
    return {*value, {}};
}

Wording integrityWording(Integrity integrity) {
    switch (integrity) {
        case Integrity::Ok:
            return {"ok", "в порядке"};
        case Integrity::Truncated:
            return {"truncated", "обрезано"};
        case Integrity::Damaged:
            return {"damaged", "повреждено"};
        case Integrity::TooLarge:
            return {"too large", "слишком велико"};
        case Integrity::NotCiv3:
            return {"not a Civ3 save", "не сохранение Civ3"};
        case Integrity::NoGameRecord:
            return {"no GAME record", "нет записи GAME"};
        case Integrity::NoReloadRecords:
            return {"no reload records", "нет записей о перезагрузках"};
        case Integrity::ExtraBytes:
            return {"extra bytes", "лишние байты"};
    }
    return {"ok", "в порядке"};
}

Wording lightWording(Light light, bool edited) {
    switch (light) {
        case Light::Green:
            return {"Reloads within the allowance", "Перезагрузки в пределах нормы"};
        case Light::Yellow:
            return {"Close to the allowance", "Близко к норме"};
        case Light::Red:
            // `edited` changes the wording for Red alone; the other lights ignore it.
            if (edited) return {"Edited with C3MT", "Редактировано в C3MT"};
            return {"Over the allowance", "Сверх нормы"};
        case Light::None:
            break;
    }
    return {"", ""};
}

Wording lightColourWording(Light light) {
    switch (light) {
        case Light::Green:
            return {"green", "зелёный"};
        case Light::Yellow:
            return {"yellow", "жёлтый"};
        case Light::Red:
            return {"red", "красный"};
        case Light::None:
            break;
    }
    return {"none", "нет"};
}

Wording flagWording(bool set) {
    return set ? Wording{"yes", "да"} : Wording{"no", "нет"};
}

// The prefix is added whatever the integrity, so Ok would give "Not a whole save: ok"; call it
// only for a save that is not whole.
FactText notWholeText(Integrity integrity) {
    const Wording reason = integrityWording(integrity);
    return {"Not a whole save: " + std::string(reason.english),
            "Не целое сохранение: " + std::string(reason.russian)};
}

std::string bilingual(std::string_view english, std::string_view russian) {
    // "Turn" with "Ход" gives "Turn (Ход)"; "7" with an empty Russian stays "7".
    if (russian.empty() || russian == english) return std::string(english);
    std::string text(english);
    text += " (";
    text += russian;
    text += ')';
    return text;
}

}  // namespace vexmoor::core
