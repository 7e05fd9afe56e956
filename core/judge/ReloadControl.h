#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/util/Wording.h"

// The reload control: how many reloads the playing time allows, and a light that judges
// the save's reloads against that allowance.
namespace vexmoor::core {

// The parameters every face starts with: a playing period of 30 days, at most 1.5 sessions a
// day, at least 30 minutes a session.
inline constexpr std::int32_t kDefaultDays = 30;
inline constexpr long double kDefaultSessionsPerDay = 1.5L;
inline constexpr std::int32_t kDefaultMinSessionMinutes = 30;

// The three parameters the user edits.
struct ReloadParameters {
    std::int32_t days = kDefaultDays;                            // length of the playing period
    long double sessionsPerDay = kDefaultSessionsPerDay;         // most sessions per day
    std::int32_t minSessionMinutes = kDefaultMinSessionMinutes;  // least minutes per session
};

// The parameters as texts, in the order days, sessions per day, minutes.
struct ParameterTexts {
    std::string days;
    std::string sessionsPerDay;
    std::string minSessionMinutes;
};

// The texts of the default parameters with the user's decimal separator: "30", "1,5", "30"
// (the window's fields, the page's, the report's defaults with "."). They convert back to
// ReloadParameters{}.
ParameterTexts defaultParameterTexts(std::string_view decimalSeparator);

// Converts the three parameter texts in this order: days, sessions per day, minutes; the
// first text rejected throws CoreError with its conversion message ("'abc' is not a valid
// integer value"). decimalSeparator is the user's (see NumberText.h).
ReloadParameters parseReloadParameters(std::string_view days, std::string_view sessionsPerDay,
                                       std::string_view minSessionMinutes,
                                       std::string_view decimalSeparator);

// None: nothing judged yet (the window shows its face colour).
enum class Light { None, Green, Yellow, Red };

struct ReloadVerdict {
    std::int64_t allowance = 0;  // the acceptable reloads, shown as "Max reloads"
    Light light = Light::None;
};

// The allowance: the number of sessions of the least length that fit into the playing
// time, at most days x sessions per day (exactly that without playing time), rounded half
// to even and at least 1. The light: green below 75 % of the allowance before rounding,
// yellow below 125 %, red from there; none or one reload is green; an edited save is red.
// Throws CoreError "Floating point overflow" when days x sessions per day leaves the
// extended real's range, "Invalid floating point operation" when the allowance does not
// fit in 64 bits.
ReloadVerdict judgeReloads(const ReloadParameters& parameters, std::int32_t playSeconds,
                           std::int32_t reloads, bool edited);

// Converts the three parameter texts as the reload control does (days, sessions, minutes)
// and runs the control once for a save with one second of playing time: what fails there
// fails for every save (a conversion, days x sessions out of range, an allowance below the
// 64-bit range), so a report can refuse the parameters before it reads any save. Only a
// save without playing time can fail beyond that. Throws CoreError with the message.
ReloadParameters parseReportParameters(std::string_view days, std::string_view sessionsPerDay,
                                       std::string_view minSessionMinutes,
                                       std::string_view decimalSeparator);

// "green", "yellow", "red"; "none" for Light::None.
std::string_view lightName(Light light);

// The light in words, for those who cannot tell the colours apart: "Reloads within the
// allowance", "Close to the allowance", "Over the allowance", or "Edited with C3MT" for
// the red of an edited save; empty for Light::None.
std::string_view lightMeaning(Light light, bool edited);

// The light's meaning in both languages (see lightMeaning); empty for Light::None.
Wording lightWording(Light light, bool edited);

// The light's colour in both languages ("green", "зелёный"); "none" for Light::None.
Wording lightColourWording(Light light);

}  // namespace vexmoor::core
