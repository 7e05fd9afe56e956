#include "app/window/FileDateText.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <ctime>

#include "app/window/ErrorReporter.h"
#include "app/window/FileDialogs.h"

namespace vexmoor {
namespace {

std::int64_t secondsOf(QDate date, QTime time) {
    return QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

TEST(FileDateText, ShortDateWithFourDigitYearAndTimeWithSeconds) {
    struct Case {
        const char* locale;
        QTime time;
        const char* text;
    } const cases[] = {
        {"en_US", QTime(21, 5, 32), "3/14/2004 9:05:32 PM"},
        {"en_US", QTime(9, 5, 2), "3/14/2004 9:05:02 AM"},
        {"en_US", QTime(0, 0, 0), "3/14/2004"},
        {"en_US", QTime(0, 0, 2), "3/14/2004 12:00:02 AM"},
        {"ru_RU", QTime(21, 5, 32), "14.03.2004 21:05:32"},
        {"ru_RU", QTime(0, 0, 0), "14.03.2004"},
        {"de_DE", QTime(7, 0, 0), "14.03.2004 07:00:00"},  // "dd.MM.yy" gets four digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(fileDateText(secondsOf(QDate(2004, 3, 14), c.time), QLocale(c.locale)),
                  QString::fromUtf8(c.text));
    }
}

// The field shows the file's instant in local time: the epoch is 01:00 in Berlin, and both
// passes of the hour repeated when summer time ends read 02:30.
TEST(FileDateText, ShowsTheInstantInLocalTime) {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QLocale english("en_US");
    EXPECT_EQ(fileDateText(0, english), "1/1/1970 1:00:00 AM");
    EXPECT_EQ(fileDateText(-2, english), "1/1/1970 12:59:58 AM");
    EXPECT_EQ(fileDateText(1698539400, english), "10/29/2023 2:30:00 AM");
    EXPECT_EQ(fileDateText(1698543000, english), "10/29/2023 2:30:00 AM");
}

TEST(FileDateText, PatternsKeepLiteralsAndExistingSeconds) {
    EXPECT_EQ(fileDatePattern(QLocale("ko_KR")), "yyyy. M. d.");
    EXPECT_EQ(fileTimePattern(QLocale("en_US")), "h:mm:ss AP");
    EXPECT_EQ(fileTimePattern(QLocale("ru_RU")), "HH:mm:ss");
    EXPECT_EQ(fileTimePattern(QLocale("ko_KR")), "AP h:mm:ss");
}

TEST(ErrorBoxText, DotAppendedAfterACharacterBeyondTheDot) {
    struct Case {
        const char* message;
        const char* shown;
    } const cases[] = {
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Floating point overflow", "Floating point overflow."},
        {"Version 14", "Version 14."},  // digits come after "."
        {"Done.", "Done."},
        {"Cannot read 'x.SAV'", "Cannot read 'x.SAV'"},
        {"Bad (value)", "Bad (value)"},
        {"Where-", "Where-"},  // "-" comes before "."
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message;
}

TEST(DefaultSuffix, AppendedOnlyToANameWithoutExtension) {
    EXPECT_EQ(withDefaultSuffix("/saves/copy", "SAV"), "/saves/copy.SAV");
    EXPECT_EQ(withDefaultSuffix("/saves.old/copy", "SAV"), "/saves.old/copy.SAV");
    EXPECT_EQ(withDefaultSuffix("/saves/copy.sav", "SAV"), "/saves/copy.sav");
    EXPECT_EQ(withDefaultSuffix("/saves/copy.", "SAV"), "/saves/copy.");
}

}  // namespace
}  // namespace vexmoor
