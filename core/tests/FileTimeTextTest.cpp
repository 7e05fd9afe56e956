/*
 * Checks the text made from a count of seconds since 1970 in UTC and an offset from UTC in
 * seconds. A table of fixed instants covers the offsets and unusual years, a sweep compares the
 * calendar with gmtime_r, and the last test takes the two ends of the 64-bit range.
 */
#include "core/util/FileTimeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

using namespace vexmoor::core;

TEST(FileTimeText, WritesTheLocalTimeWithItsOffset) {
    struct Case {
        const char* what;
        std::int64_t seconds;
        std::int32_t offset;
        const char* text;
    };
    // The offset moves the clock and is then written after it: 20:05:32 UTC with 4 * 3600 becomes
    // 00:05:32+04:00 on the next day. An offset of 3208 is 53 minutes 28 seconds, which +hh:mm
    // cannot hold, so that case expects UTC and Z.
    const Case cases[] = {
        {"Berlin, winter", 1079294732, 3600, "2004-03-14T21:05:32+01:00"},
        {"Samara, past midnight", 1079294732, 4 * 3600, "2004-03-15T00:05:32+04:00"},
        {"UTC", 1079294732, 0, "2004-03-14T20:05:32Z"},
        {"Berlin, summer", 1089831932, 2 * 3600, "2004-07-14T21:05:32+02:00"},
        {"New York, the day before", 1079294732, -5 * 3600, "2004-03-14T15:05:32-05:00"},
        {"half an hour", 1079294732, 5 * 3600 + 1800, "2004-03-15T01:35:32+05:30"},
        {"St John's, behind by a half hour", 1079294732, -(3 * 3600 + 1800),
         "2004-03-14T16:35:32-03:30"},
        {"before 1970", -2, 0, "1969-12-31T23:59:58Z"},
        {"before 1970, ahead of UTC", -2, 3600, "1970-01-01T00:59:58+01:00"},
        {"a leap day", 951782400, 0, "2000-02-29T00:00:00Z"},
        {"local mean time, not whole minutes: in UTC", -2524524000, 3208, "1889-12-31T23:20:00Z"},
        {"after 9999", 253402300800, 0, "10000-01-01T00:00:00Z"},
        {"before year 0", -62198755200, 0, "-0001-01-01T00:00:00Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileTimeText(c.seconds, c.offset), c.text) << c.what;
}

// The calendar against the C library's over 1,200 years, both sides of 1970 and of the
// leap days that 1700, 1800, 1900 and 2100 do not have.
TEST(FileTimeText, AgreesWithTheCLibraryInUtc) {
    // The step is 37 days, 1 hour and 7 seconds, so the time of day shifts along with the date
    // from one sample to the next.
    for (std::int64_t seconds = -11'000'000'000; seconds < 26'000'000'000;
         seconds += 86400 * 37 + 3607) {
        const std::time_t time = std::time_t(seconds);
        std::tm utc{};
        ASSERT_TRUE(gmtime_r(&time, &utc));
        char expected[40];
        // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02dT%02d:%02d:%02dZ",
                      utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                      utc.tm_sec);
        // ASSERT stops at the first wrong instant instead of reporting thousands.
        ASSERT_EQ(fileTimeText(seconds, 0), expected) << seconds;
    }
}

// The ends of the range of instants neither overflow nor lose the instant.
TEST(FileTimeText, KeepsTheEndsOfTheRange) {
    constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t earliest = std::numeric_limits<std::int64_t>::min();
    // Adding 3600 to the latest instant would overflow, so the expected text is the one for offset
    // 0; the earliest with -3600 mirrors it.
    EXPECT_EQ(fileTimeText(latest, 3600), fileTimeText(latest, 0));
    EXPECT_EQ(fileTimeText(earliest, -3600), fileTimeText(earliest, 0));
    EXPECT_EQ(fileTimeText(latest, 0).back(), 'Z');
    EXPECT_EQ(fileTimeText(earliest, 0).front(), '-');
}
