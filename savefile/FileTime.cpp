#include "FileTime.h"

#include <cmath>

namespace vexmoor {

namespace {

constexpr qint64 kMillisecondsPerDay = 86'400'000;

QDate epoch() {
    return QDate(1899, 12, 30);
}

// Seconds since midnight, cut to an even second; fractions dropped.
int evenSecondsOfDay(const QTime& time) {
    return time.hour() * 3600 + time.minute() * 60 + time.second() / 2 * 2;
}

}  // namespace

double fileDateTimeFromModified(const QDateTime& modified) {
    const QDateTime local = modified.toLocalTime();
    const qint64 days = epoch().daysTo(local.date());
    const double fraction = evenSecondsOfDay(local.time()) / 86400.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime localDateTimeFromFileDateTime(double fileDateTime) {
    const double days = std::trunc(fileDateTime);
    qint64 milliseconds = std::llround(std::fabs(fileDateTime - days) * kMillisecondsPerDay);
    qint64 wholeDays = qint64(days);
    if (milliseconds >= kMillisecondsPerDay) {  // rounding reached the next midnight
        milliseconds -= kMillisecondsPerDay;
        wholeDays += 1;  // the fraction counts forward from the day, also before 1899
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(milliseconds));
    const QTime even(time.hour(), time.minute(), time.second() / 2 * 2);
    return QDateTime(epoch().addDays(wholeDays), even, Qt::LocalTime);
}

}  // namespace vexmoor
