#pragma once

#include <QDateTime>

namespace vexmoor {

// A save's modification time is kept as a local time in days since 1899-12-30 00:00,
// the time of day as the fraction, cut to whole even seconds (the two-second steps of
// the MS-DOS date and time form). For days before 1899-12-30 the fraction counts forward
// from the whole day, as usual for this form: -1.25 is 1899-12-29 06:00.

// The modification time of a file (in UTC or local time) as a local time in that form.
double fileDateTimeFromModified(const QDateTime& modified);

// The local date and time of such a value: rounded to the nearest millisecond, then the
// milliseconds dropped and the second cut to even.
QDateTime localDateTimeFromFileDateTime(double fileDateTime);

}  // namespace vexmoor
