#include "core/util/FileTimeText.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vexmoor::core {

namespace {

struct CivilDate {
    std::int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

// The proleptic Gregorian date of a day counted from 1970-01-01 (H. Hinnant's
// civil_from_days): eras of 400 years, each of 146097 days, with years from March on so
// that the leap day comes last.
CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::string fileTimeText(std::int64_t secondsSinceEpoch, std::int32_t utcOffsetSeconds) {
    // An offset of no whole minutes, or one past the range of instants, leaves UTC.
    constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kEarliest = std::numeric_limits<std::int64_t>::min();
    if (utcOffsetSeconds % 60 != 0 ||
        (utcOffsetSeconds > 0 && secondsSinceEpoch > kLatest - utcOffsetSeconds) ||
        (utcOffsetSeconds < 0 && secondsSinceEpoch < kEarliest - utcOffsetSeconds))
        utcOffsetSeconds = 0;
    const std::int64_t local = secondsSinceEpoch + utcOffsetSeconds;
    // The day and the second of it, counted down for instants before 1970, without a
    // product that could overflow at the ends of the range.
    const bool beforeMidnight = local % 86400 < 0;
    const std::int64_t days = local / 86400 - (beforeMidnight ? 1 : 0);
    const std::int64_t second = local % 86400 + (beforeMidnight ? 86400 : 0);
    const CivilDate date = civilFromDays(days);

    char text[64];
    int length =
        std::snprintf(text, sizeof text, "%s%04lld-%02d-%02dT%02d:%02d:%02d",
                      date.year < 0 ? "-" : "", std::llabs((long long)date.year), date.month,
                      date.day, int(second / 3600), int(second / 60 % 60), int(second % 60));
    if (utcOffsetSeconds == 0) {
        text[length++] = 'Z';
    } else {
        const int minutes = std::abs(utcOffsetSeconds) / 60;
        length += std::snprintf(text + length, sizeof text - length, "%c%02d:%02d",
                                utcOffsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return std::string(text, length);
}

}  // namespace vexmoor::core
