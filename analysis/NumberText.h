#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

// The number texts of the core (core/NumberText.h) in QString form, for the window and the
// commands. Rejected texts and arithmetic faults throw AppError with the core's message.
namespace vexmoor {

QString IntToStr(std::int64_t value);
QString timeText(std::int32_t seconds);
QString FloatToStr(long double value, QChar decimalSeparator);
std::int32_t StrToInt(const QString& text);
long double StrToFloat(const QString& text, QChar decimalSeparator);
std::int64_t roundHalfEven(long double value);
long double checkedMultiply(long double a, long double b);
long double checkedDivide(long double a, long double b);

}  // namespace vexmoor
