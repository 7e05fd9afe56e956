#pragma once

#include <cstdint>
#include <string>

namespace vexmoor::core {

// A file's modification time as the report writes it, in ISO 8601 with the local time
// zone's offset from UTC at that instant, so that two readers in different zones read the
// same instant: "2004-03-14T21:05:32+01:00", "2004-03-14T20:05:32Z" where the offset is 0.
// secondsSinceEpoch counts from 1970-01-01T00:00:00Z. ISO 8601 writes offsets in whole
// minutes; a zone's local mean time of the 19th century (Berlin: +00:53:28) is not one,
// and such an instant is written in UTC ("Z"). Years before 0 get a "-", after 9999 more
// digits.
std::string fileTimeText(std::int64_t secondsSinceEpoch, std::int32_t utcOffsetSeconds);

}  // namespace vexmoor::core
