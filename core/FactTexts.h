#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/ReloadControl.h"
#include "core/SaveIntegrity.h"

// The words in which the program states the facts of a save: the labels of the report's
// keys, the window's and the page's details, the light's meaning and the integrity, each in
// English and Russian. The report, the window and the page take them from here, so that one
// fact reads the same in all three.
namespace vexmoor::core {

struct ReportRow;

// A text in the two languages of the program's captions.
struct Wording {
    std::string_view english;
    std::string_view russian;
};

// The label of a report key: its column heading and its line in the details.
struct FactLabel {
    std::string_view key;
    Wording label;
};

// Every key a person reads a label of, in the report's order. A new key is one more entry.
inline constexpr FactLabel kFactLabels[] = {
    {"file", {"File", "Файл"}},
    {"turn", {"Turn", "Ход"}},
    {"year", {"Year", "Год"}},
    {"playSeconds", {"Play time", "Время игры"}},
    {"reloads", {"Reloads", "Перезагрузки"}},
    {"sessionSeconds", {"Per session", "За сессию"}},
    {"reloadPercent", {"Reload %", "% перезагрузок"}},
    {"edited", {"Edited", "Редактировано"}},
    {"maxReloads", {"Max reloads", "Макс. перезагрузок"}},
    {"light", {"Light", "Сигнал"}},
    {"integrity", {"Integrity", "Целостность"}},
    {"version", {"Version", "Версия"}},
    {"product", {"Product", "Продукт"}},
    {"difficulty", {"Difficulty", "Сложность"}},
    {"difficultyLevel", {"Difficulty level", "Уровень сложности"}},
    {"players", {"Players", "Игроки"}},
    {"humanPlayers", {"Human players", "Игроки-люди"}},
    {"mapSize", {"Map size", "Размер карты"}},
    {"mapSizeLevel", {"Map size level", "Уровень размера карты"}},
    {"seed", {"World seed", "Зерно мира"}},
    {"fingerprint", {"Fingerprint", "Отпечаток"}},
    {"victory", {"Victory", "Победа"}},
    {"winner", {"Winner", "Победитель"}},
    {"turnLimit", {"Turn limit", "Предел ходов"}},
    {"rules", {"Rules", "Правила"}},
    {"footprint", {"Outside tools", "Сторонние программы"}},
    {"turnsPlayed", {"Turns played", "Сыграно ходов"}},
    {"playSecondsAdded", {"Time added", "Добавлено времени"}},
    {"reloadsAdded", {"Reloads added", "Добавлено перезагрузок"}},
    {"intervalMaxReloads", {"Interval max", "Макс. за интервал"}},
    {"intervalLight", {"Interval light", "Сигнал интервала"}},
    {"continuity", {"Continuity", "Непрерывность"}},
    {"profile", {"Profile", "Профиль"}},
};

// The label of key; none for a key no person reads by a label (fileTime, error...).
constexpr std::optional<Wording> factLabel(std::string_view key) {
    for (const FactLabel& fact : kFactLabels)
        if (fact.key == key) return fact.label;
    return std::nullopt;
}

// The referee's facts that the details list, in their order.
std::span<const std::string_view> detailKeys();

// What the details show for a value the save does not hold (in both languages).
inline constexpr std::string_view kNoValue = "—";

// A value in words: the English and Russian of the program's own words ("none", "none
// yet", the integrity), or one text the same in both (a number, a name from the save, the
// names of rule flags, "—"), then russian is empty.
struct FactText {
    std::string english;
    std::string russian;
};

// The details' text of key for a loaded row: the report's value (lists separated by ", ",
// "none" when empty), "—" where the save holds none, and "none yet" for the victory of a
// game still running. A value with a note (valueNote) has the note alone as its Russian:
// "-4000 (beyond the standard calendar)" and "за пределами стандартного календаря".
FactText detailText(const ReportRow& row, std::string_view key);

// The integrity in both languages ("truncated", "обрезано").
Wording integrityWording(Integrity integrity);

// The light's meaning in both languages (see lightMeaning); empty for Light::None.
Wording lightWording(Light light, bool edited);

// The light's colour in both languages ("green", "зелёный"); "none" for Light::None.
Wording lightColourWording(Light light);

// A flag of the save as the table writes it: "yes" or "no", and its Russian.
Wording flagWording(bool set);

// What a lamp says for a file that is not a whole save instead of its colour:
// "Not a whole save: truncated" and its Russian.
FactText notWholeText(Integrity integrity);

// "English (Russian)", as the window's captions read; the English alone when the Russian
// is empty or the same.
std::string bilingual(std::string_view english, std::string_view russian);

}  // namespace vexmoor::core
