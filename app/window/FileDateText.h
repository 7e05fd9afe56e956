#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace vexmoor {

// The date pattern of the file date: the locale's short date with the year in four
// digits ("M/d/yyyy", "dd.MM.yyyy").
QString fileDatePattern(const QLocale& locale);

// The time pattern of the file date: the locale's short time with the seconds added
// after the minutes ("h:mm:ss AP", "HH:mm:ss").
QString fileTimePattern(const QLocale& locale);

// The text of Edit12 for a file time in seconds since 1970-01-01T00:00:00Z, shown in local
// time: the date, then, unless the time is exactly midnight, a blank and the time.
// en_US: "3/14/2004 9:05:32 PM" or "3/14/2004"; ru_RU: "14.03.2004 21:05:32".
QString fileDateText(std::int64_t secondsSinceEpoch, const QLocale& locale);

}  // namespace vexmoor
