#pragma once

#include <QDateTime>
#include <cstdint>

namespace vexmoor {

// A save's modification time, kept as an instant in seconds since 1970-01-01T00:00:00Z
// (core::SaveImage::fileTime, see core::evenSecond), in the local time zone for display.
QDateTime localDateTime(std::int64_t secondsSinceEpoch);

}  // namespace vexmoor
