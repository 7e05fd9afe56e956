#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/format/SaveIntegrity.h"
#include "core/judge/ReloadControl.h"
#include "core/util/Wording.h"

// The words in which the program states the facts of a save: the labels of the report's
// keys, the flags, what a lamp says of a save that is not whole, each in English and
// Russian (the integrity's and the light's own words are theirs: SaveIntegrity.h,
// ReloadControl.h). The report, the window and the page take them from here, so that one
// fact reads the same in all three.
namespace vexmoor::core {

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

// A value in words: the English and Russian of the program's own words ("none", "none
// yet", the integrity), or one text the same in both (a number, a name from the save, the
// names of rule flags, "—"), then russian is empty.
struct FactText {
    std::string english;
    std::string russian;
};

// A flag of the save as the table writes it: "yes" or "no", and its Russian.
Wording flagWording(bool set);

// What a lamp says for a file that is not a whole save instead of its colour:
// "Not a whole save: truncated" and its Russian.
FactText notWholeText(Integrity integrity);

// "English (Russian)", as the window's captions read; the English alone when the Russian
// is empty or the same.
std::string bilingual(std::string_view english, std::string_view russian);

}  // namespace vexmoor::core
