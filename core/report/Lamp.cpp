/*
 * Turns the outcome of loading and judging a save into a state, a colour and words in two
 * languages. saveLamp chooses between a colour and a refusal, while the other builders give lamps
 * without a colour. A lamp's state then leads on to a name for programs through lampStateName, or
 * to the kind a table counts by through rowKindOf.
 */
#include "core/report/Lamp.h"

#include <array>
#include <string>

namespace vexmoor::core {

namespace {

Lamp lampSaying(LampState state, Wording words) {
    return {state, Light::None, {std::string(words.english), std::string(words.russian)}};
}

}  // namespace

Lamp noSaveLamp() {
    return lampSaying(LampState::NoSave, {"No save loaded", "Сохранение не загружено"});
}

Lamp loadErrorLamp() {
    return lampSaying(LampState::LoadError,
                      {"The save could not be loaded", "Сохранение не удалось загрузить"});
}

Lamp notJudgedLamp() {
    return lampSaying(LampState::NotJudged, {"Not judged", "Не оценено"});
}

Lamp notWholeLamp(Integrity integrity) {
    return {LampState::NotWhole, Light::None, notWholeText(integrity)};
}

Lamp saveLamp(Integrity integrity, const ReloadVerdict& verdict, bool edited) {
    // Tested before the light, so a save that is not whole shows no colour even when its verdict
    // is Green.
    if (integrity != Integrity::Ok) return notWholeLamp(integrity);
    const Wording meaning = lightWording(verdict.light, edited);
    // Expects a verdict that has a colour: any light other than Green or Yellow ends as the state
    // Red.
    const LampState state = verdict.light == Light::Green    ? LampState::Green
                            : verdict.light == Light::Yellow ? LampState::Yellow
                                                             : LampState::Red;
    return {state, verdict.light, {std::string(meaning.english), std::string(meaning.russian)}};
}

std::string_view lampStateName(LampState state) {
    switch (state) {
        case LampState::NoSave:
            return "noSave";
        case LampState::LoadError:
            return "loadError";
        case LampState::NotJudged:
            return "notJudged";
        case LampState::NotWhole:
            return "notWhole";
        case LampState::Green:
            return lightName(Light::Green);
        case LampState::Yellow:
            return lightName(Light::Yellow);
        case LampState::Red:
            return lightName(Light::Red);
    }
    // Reached only by a value outside the enumeration, since each state returns above.
    return "noSave";
}

// The array is static because the returned span points into it and must outlive the call.
// NotJudged has the key "unjudged" here but "notJudged" in lampStateName, so the two sets of names
// are not interchangeable.
std::span<const RowKindName> rowKindNames() {
    // The lights by the names and words of their colours.
    static const std::array<RowKindName, 7> kRowKindNames{{
        {RowKind::Green, lightName(Light::Green), lightColourWording(Light::Green)},
        {RowKind::Yellow, lightName(Light::Yellow), lightColourWording(Light::Yellow)},
        {RowKind::Red, lightName(Light::Red), lightColourWording(Light::Red)},
        {RowKind::NotWhole, "notWhole", {"not a whole save", "не целое сохранение"}},
        {RowKind::LoadError, "loadError", {"load error", "ошибка загрузки"}},
        {RowKind::NotJudged, "unjudged", {"not judged", "не оценено"}},
        {RowKind::ProfileFailed, "profileFailed", {"failing the profile", "не по профилю"}},
    }};
    return kRowKindNames;
}

// Never gives ProfileFailed: that kind does not follow from a lamp, and rowKinds adds it from the
// profile's verdict.
std::optional<RowKind> rowKindOf(LampState state) {
    switch (state) {
        case LampState::NoSave:
            break;
        case LampState::LoadError:
            return RowKind::LoadError;
        case LampState::NotJudged:
            return RowKind::NotJudged;
        case LampState::NotWhole:
            return RowKind::NotWhole;
        case LampState::Green:
            return RowKind::Green;
        case LampState::Yellow:
            return RowKind::Yellow;
        case LampState::Red:
            return RowKind::Red;
    }
    return std::nullopt;
}

}  // namespace vexmoor::core
