#include <array>

#include "core/report/ReportRow.h"

namespace vexmoor::core {

namespace {

constexpr std::array<std::string_view, 18> kDetailKeys{
    "integrity",    "version",   "product",      "difficulty", "difficultyLevel", "players",
    "humanPlayers", "mapSize",   "mapSizeLevel", "seed",       "fingerprint",     "victory",
    "winner",       "turnLimit", "year",         "reloads",    "rules",           "footprint",
};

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
    if (const std::optional<Wording> note = valueNote(row, key); value && note)
        return {*value, std::string(note->russian)};
    if (!value) {
        // The report has no victory before there is one; the details say so.
        if (key == "victory" && row.identity.state == GameState::Running)
            return {std::string(kNoneYet.english), std::string(kNoneYet.russian)};
        return {std::string(kNoValue), {}};
    }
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

}  // namespace vexmoor::core
