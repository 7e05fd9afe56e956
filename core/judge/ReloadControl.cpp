#include "core/judge/ReloadControl.h"

#include "core/util/NumberText.h"

namespace vexmoor::core {

ParameterTexts defaultParameterTexts(std::string_view decimalSeparator) {
    return {IntToStr(kDefaultDays), FloatToStr(kDefaultSessionsPerDay, decimalSeparator),
            IntToStr(kDefaultMinSessionMinutes)};
}

ReloadParameters parseReloadParameters(std::string_view days, std::string_view sessionsPerDay,
                                       std::string_view minSessionMinutes,
                                       std::string_view decimalSeparator) {
    // Converted in this order, all three before any arithmetic; the first one rejected
    // ends the evaluation.
    ReloadParameters parameters;
    parameters.days = StrToInt(days);
    parameters.sessionsPerDay = StrToFloat(sessionsPerDay, decimalSeparator);
    parameters.minSessionMinutes = StrToInt(minSessionMinutes);
    return parameters;
}

ReloadVerdict judgeReloads(const ReloadParameters& parameters, std::int32_t playSeconds,
                           std::int32_t reloads, bool edited) {
    const long double maxSessions = checkedMultiply(parameters.days, parameters.sessionsPerDay);
    const std::int32_t minSessionMinutes =
        parameters.minSessionMinutes < 1 ? 1 : parameters.minSessionMinutes;
    // Sessions of the least length that fit into the playing time.
    long double allowedReloads = checkedDivide(playSeconds, checkedMultiply(minSessionMinutes, 60));
    if (maxSessions < allowedReloads) allowedReloads = maxSessions;
    if (playSeconds == 0)
        allowedReloads = maxSessions;
    else if (allowedReloads == 0)
        allowedReloads = 1;

    ReloadVerdict verdict;
    verdict.allowance = roundHalfEven(allowedReloads);
    if (verdict.allowance == 0) verdict.allowance = 1;

    // The thresholds come from the allowance before rounding.
    const long double count = reloads;
    if (count < checkedDivide(checkedMultiply(allowedReloads, 75), 100))
        verdict.light = Light::Green;
    else if (count < checkedDivide(checkedMultiply(allowedReloads, 125), 100))
        verdict.light = Light::Yellow;
    else
        verdict.light = Light::Red;
    if (reloads == 0 || reloads == 1) verdict.light = Light::Green;
    if (edited) verdict.light = Light::Red;  // an edited save is never trusted
    return verdict;
}

Wording lightWording(Light light, bool edited) {
    switch (light) {
        case Light::Green:
            return {"Reloads within the allowance", "Перезагрузки в пределах нормы"};
        case Light::Yellow:
            return {"Close to the allowance", "Близко к норме"};
        case Light::Red:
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

std::string_view lightName(Light light) {
    return lightColourWording(light).english;
}

std::string_view lightMeaning(Light light, bool edited) {
    return lightWording(light, edited).english;
}

ReloadParameters parseReportParameters(std::string_view days, std::string_view sessionsPerDay,
                                       std::string_view minSessionMinutes,
                                       std::string_view decimalSeparator) {
    const ReloadParameters parameters =
        parseReloadParameters(days, sessionsPerDay, minSessionMinutes, decimalSeparator);
    // With playing time the allowance is at most the sessions that fit into it, so only
    // days x sessions can fail here (or a product below the 64-bit range, which every save
    // then meets).
    judgeReloads(parameters, 1, 0, false);
    return parameters;
}

}  // namespace vexmoor::core
