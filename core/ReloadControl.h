#pragma once

#include <cstdint>
#include <string_view>

// The reload control: how many reloads the playing time allows, and a light that judges
// the save's reloads against that allowance.
namespace vexmoor::core {

// The three parameters the user edits.
struct ReloadParameters {
    std::int32_t days = 30;               // length of the playing period
    long double sessionsPerDay = 1.5L;    // most sessions per day
    std::int32_t minSessionMinutes = 30;  // least minutes per session
};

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

}  // namespace vexmoor::core
