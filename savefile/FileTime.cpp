/*
 * Turns epoch seconds into a Qt date-time in the system's zone.
 */
#include "savefile/FileTime.h"

namespace vexmoor {

QDateTime localDateTime(std::int64_t secondsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::LocalTime);
}

}  // namespace vexmoor
