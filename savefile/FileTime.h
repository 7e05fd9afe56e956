#pragma once

#include <QDateTime>
#include <cstdint>

namespace vexmoor {

// A save's modification time is kept as the instant it names, in seconds since
// 1970-01-01T00:00:00Z, so that a load and a store give a file back the same instant
// whatever the time zone does in between (the repeated hour when summer time ends, a
// time before 1980). Like the two-second steps of FAT file times, it is cut to an even
// second, always toward the past: 35.6 s and 34 s give 34, and -1 s (1969) gives -2.
constexpr std::int64_t evenSecond(std::int64_t secondsSinceEpoch) {
    return secondsSinceEpoch - (secondsSinceEpoch & 1);  // & 1 is 1 for odd negatives too
}

// That instant in the local time zone, for display.
QDateTime localDateTime(std::int64_t secondsSinceEpoch);

}  // namespace vexmoor
