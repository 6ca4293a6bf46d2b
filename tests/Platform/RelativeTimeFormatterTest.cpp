/*
 * Tests formatting, in words, of an instant relative to now in a given locale and time zone. The
 * largest calendar unit between the two instants is named, with past instants read as ago and
 * future ones as in; equal instants give in 0 seconds. Units are counted on the zone's calendar,
 * so a daylight-saving change does not shorten a day. Instants that cannot be represented give an
 * empty string.
 */
#include "Platform/RelativeTimeFormatter.h"

#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

#include <limits>

using calvora::testing::at;
using platform::Locale;
using platform::RelativeTimeFormatter;
using platform::TimeZone;

// Example: 10 December to 3 January is 24 days, under a month, so it reads as whole weeks, 24 / 7
// = 3. 1 November to 3 January is 2 months and 2 days, which reads as 2 months.
TEST(RelativeTimeFormatter, LargestCalendarUnitInWords)
{
    struct Case {
        const char* locale;
        const char* zone;
        const char* date;
        const char* now;
        const char* text;
    } cases[] = {
        {"en_US", "America/Los_Angeles", "2026-01-03T09:55:00-08:00", "2026-01-03T10:00:00-08:00", "5 minutes ago"},
        {"en_US", "America/Los_Angeles", "2026-01-03T09:59:30-08:00", "2026-01-03T10:00:00-08:00", "30 seconds ago"},
        {"en_US", "America/Los_Angeles", "2026-01-03T12:00:00-08:00", "2026-01-03T10:00:00-08:00", "in 2 hours"},
        {"en_US", "Asia/Tokyo", "2026-01-02T10:00:00+09:00", "2026-01-03T10:00:00+09:00", "1 day ago"},
        {"en_US", "Asia/Tokyo", "2025-12-10T10:00:00+09:00", "2026-01-03T10:00:00+09:00", "3 weeks ago"},
        {"en_US", "Asia/Tokyo", "2025-11-01T10:00:00+09:00", "2026-01-03T10:00:00+09:00", "2 months ago"},
        {"en_US", "UTC", "2026-01-03T10:00:00Z", "2026-01-03T10:00:00Z", "in 0 seconds"},
        // Saturday noon to Sunday noon over the spring change: one day, not 23 hours.
        {"en_GB", "Europe/Berlin", "2026-03-28T12:00:00+01:00", "2026-03-29T12:00:00+02:00", "1 day ago"},
        {"de_DE", "Europe/Berlin", "2026-01-03T09:55:00+01:00", "2026-01-03T10:00:00+01:00", "vor 5 Minuten"},
    };
    // The result of TimeZone::named is dereferenced, so every zone name in the table must be
    // known.
    for (const auto& c : cases)
        EXPECT_EQ(RelativeTimeFormatter(Locale(c.locale), *TimeZone::named(c.zone)).format(at(c.date), at(c.now)),
                  c.text)
            << c.date << " from " << c.now;
}

TEST(RelativeTimeFormatter, InstantsItCannotRepresentGiveNoText)
{
    RelativeTimeFormatter words(Locale("en_US"), TimeZone::utc());
    // A NaN date, or a now of 1e300 seconds, lies outside what the calendar can represent, so
    // format answers with empty text.
    EXPECT_EQ(words.format(std::numeric_limits<double>::quiet_NaN(), 0), "");
    EXPECT_EQ(words.format(0, 1e300), "");
}
