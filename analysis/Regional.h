#pragma once

#include <QChar>
#include <QLocale>

namespace vexmoor {

// The user's regional settings that the texts depend on. The window reads them at
// start-up and again when the system announces a change; tests set them directly.
struct Regional {
    QLocale locale;
    QChar decimalSeparator;

    static Regional fromLocale(const QLocale& locale);
};

}  // namespace vexmoor
