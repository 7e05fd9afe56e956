/*
 * Keeps the first character of the locale's decimal point, or '.' when it is empty.
 */
#include "Regional.h"

namespace vexmoor {

Regional Regional::fromLocale(const QLocale& locale) {
    const QString separator = locale.decimalPoint();
    return Regional{locale, separator.isEmpty() ? QChar('.') : separator.at(0)};
}

}  // namespace vexmoor
