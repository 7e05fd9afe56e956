#include "NumberText.h"

// Placeholder until the conversions land.
namespace vexmoor {
QString IntToStr(std::int64_t value) {
    return QString::number(value);
}
QString timeText(std::int32_t) {
    return {};
}
QString FloatToStr(long double, QChar) {
    return {};
}
std::int32_t StrToInt(const QString&) {
    return 0;
}
long double StrToFloat(const QString&, QChar) {
    return 0;
}
std::int64_t roundHalfEven(long double) {
    return 0;
}
long double checkedMultiply(long double a, long double b) {
    return a * b;
}
long double checkedDivide(long double a, long double b) {
    return a / b;
}
}  // namespace vexmoor
