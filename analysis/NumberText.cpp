/*
 * Wraps the core's number functions for Qt callers: texts go in as UTF-8 and come back as QString.
 * The functions that parse or calculate run inside translatingCoreErrors, so a CoreError leaves
 * them as AppError; the three that only format call the core directly.
 */
#include "NumberText.h"

#include "CoreBridge.h"
#include "core/NumberText.h"

namespace vexmoor {

namespace {

// The core takes the separator as text, since one outside ASCII needs several UTF-8 bytes: U+066B
// becomes D9 AB.
std::string separatorText(QChar separator) {
    return toUtf8(QString(separator));
}

}  // namespace

QString IntToStr(std::int64_t value) {
    return fromUtf8(core::IntToStr(value));
}

QString timeText(std::int32_t seconds) {
    return fromUtf8(core::timeText(seconds));
}

QString FloatToStr(long double value, QChar decimalSeparator) {
    return fromUtf8(core::FloatToStr(value, separatorText(decimalSeparator)));
}

std::int32_t StrToInt(const QString& text) {
    return translatingCoreErrors([&] { return core::StrToInt(toUtf8(text)); });
}

long double StrToFloat(const QString& text, QChar decimalSeparator) {
    return translatingCoreErrors(
        [&] { return core::StrToFloat(toUtf8(text), separatorText(decimalSeparator)); });
}

std::int64_t roundHalfEven(long double value) {
    return translatingCoreErrors([&] { return core::roundHalfEven(value); });
}

long double checkedMultiply(long double a, long double b) {
    return translatingCoreErrors([&] { return core::checkedMultiply(a, b); });
}

long double checkedDivide(long double a, long double b) {
    return translatingCoreErrors([&] { return core::checkedDivide(a, b); });
}

}  // namespace vexmoor
