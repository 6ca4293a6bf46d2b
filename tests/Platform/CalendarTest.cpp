/*
 * Exercises the platform Calendar built from a zone and a locale. It covers local midnight, day
 * and month arithmetic across daylight saving changes, and day, week and month intervals. It also
 * checks weekday numbering, setting the time of day, round trips through parts, and instants the
 * calendar cannot represent. Instants are doubles in seconds from at(), so each expectation
 * compares points in time, and the offsets in the strings show the wall clock on each side.
 */
#include "Platform/Calendar.h"

#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using calvora::testing::at;
using platform::Calendar;
using platform::CalendarUnit;
using platform::DateInterval;
using platform::DateParts;
using platform::Locale;
using platform::TimeZone;

namespace {

// Dereferences the zone lookup unchecked, so only zone names that resolve may be passed; the
// locale defaults to en_US.
Calendar calendarIn(const char* zone, const char* locale = "en_US")
{
    return Calendar(Locale(locale), *TimeZone::named(zone));
}

} // namespace

TEST(Calendar, StartOfDayIsLocalMidnightInZonesEastAndWestAndOnChangeDays)
{
    // In the second and third Los Angeles cases, 08:30 UTC is already 1 January local time while
    // 07:59:59 UTC is still 23:59:59 on 31 December, so that day began a day earlier.
    struct Case {
        const char* zone;
        const char* instant;
        const char* start;
    } cases[] = {
        {"Asia/Tokyo", "2026-01-01T08:30:00Z", "2026-01-01T00:00:00+09:00"},
        {"America/Los_Angeles", "2026-01-01T08:30:00Z", "2026-01-01T00:00:00-08:00"},
        {"America/Los_Angeles", "2026-01-01T07:59:59Z", "2025-12-31T00:00:00-08:00"},
        {"Europe/Berlin", "2026-03-29T12:00:00+02:00", "2026-03-29T00:00:00+01:00"},
        {"Europe/Berlin", "2026-10-25T23:30:00+01:00", "2026-10-25T00:00:00+02:00"},
        // Midnight did not exist that day: the day began at 01:00.
        {"America/Sao_Paulo", "2018-11-04T12:00:00-02:00", "2018-11-04T01:00:00-02:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calendarIn(c.zone).startOfDay(at(c.instant)), at(c.start)) << c.zone << " " << c.instant;
}

TEST(Calendar, AddingDaysKeepsTheWallClockAcrossDaylightSaving)
{
    auto berlin = calendarIn("Europe/Berlin");
    // 23 hours in spring, 25 in autumn.
    EXPECT_EQ(berlin.addingDays(at("2026-03-28T12:00:00+01:00"), 1), at("2026-03-29T12:00:00+02:00"));
    EXPECT_EQ(berlin.addingDays(at("2026-10-24T12:00:00+02:00"), 1), at("2026-10-25T12:00:00+01:00"));
    // Going back one day from midnight on 30 March lands on the midnight of the spring-forward
    // day, still at the winter offset.
    EXPECT_EQ(berlin.addingDays(at("2026-03-30T00:00:00+02:00"), -1), at("2026-03-29T00:00:00+01:00"));
    auto tokyo = calendarIn("Asia/Tokyo");
    EXPECT_EQ(tokyo.addingDays(at("2026-12-31T10:00:00+09:00"), 1), at("2027-01-01T10:00:00+09:00"));
}

TEST(Calendar, AddingMonthsMovesAMissingDayToTheMonthsLastDay)
{
    auto la = calendarIn("America/Los_Angeles");
    // 31 January plus one month has no day 31 in February, so it gives 28 February, or 29 in the
    // leap year 2024. 31 March minus one month also ends on 28 February, at the same 09:00 but
    // with the winter offset.
    struct Case {
        const char* from;
        long long months;
        const char* to;
    } cases[] = {
        {"2026-01-31T09:00:00-08:00", 1, "2026-02-28T09:00:00-08:00"},
        {"2024-01-31T09:00:00-08:00", 1, "2024-02-29T09:00:00-08:00"},
        {"2026-03-31T09:00:00-07:00", -1, "2026-02-28T09:00:00-08:00"},
        {"2026-12-15T09:00:00-08:00", 1, "2027-01-15T09:00:00-08:00"},
        {"2026-03-01T09:00:00-08:00", 12, "2027-03-01T09:00:00-08:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(la.addingMonths(at(c.from), c.months), at(c.to)) << c.from << " " << c.months;
}

TEST(Calendar, DayWeekAndMonthIntervals)
{
    auto berlin = calendarIn("Europe/Berlin");
    EXPECT_EQ(berlin.dateInterval(CalendarUnit::day, at("2026-03-29T15:00:00+02:00")),
              (DateInterval{at("2026-03-29T00:00:00+01:00"), at("2026-03-30T00:00:00+02:00")}));
    // The autumn day in Berlin repeats an hour, so its interval is 25 hours long.
    auto autumn = berlin.dateInterval(CalendarUnit::day, at("2026-10-25T15:00:00+01:00"));
    ASSERT_TRUE(autumn);
    EXPECT_EQ(autumn->end - autumn->start, 25 * 3600);

    auto tokyo = calendarIn("Asia/Tokyo");
    EXPECT_EQ(tokyo.dateInterval(CalendarUnit::month, at("2026-02-14T23:59:00+09:00")),
              (DateInterval{at("2026-02-01T00:00:00+09:00"), at("2026-03-01T00:00:00+09:00")}));
    auto la = calendarIn("America/Los_Angeles");
    // A month interval runs from the first local midnight to the next month's, here across the
    // change from -08:00 to -07:00.
    EXPECT_EQ(la.dateInterval(CalendarUnit::month, at("2026-03-31T23:00:00-07:00")),
              (DateInterval{at("2026-03-01T00:00:00-08:00"), at("2026-04-01T00:00:00-07:00")}));

    // Wednesday 7 January 2026: weeks from Sunday or from Monday.
    la.setFirstWeekday(1);
    EXPECT_EQ(la.dateInterval(CalendarUnit::week, at("2026-01-07T12:00:00-08:00")),
              (DateInterval{at("2026-01-04T00:00:00-08:00"), at("2026-01-11T00:00:00-08:00")}));
    la.setFirstWeekday(2);
    EXPECT_EQ(la.dateInterval(CalendarUnit::week, at("2026-01-07T12:00:00-08:00")),
              (DateInterval{at("2026-01-05T00:00:00-08:00"), at("2026-01-12T00:00:00-08:00")}));
    la.setFirstWeekday(9); // ignored
    EXPECT_EQ(la.firstWeekday(), 2);
}

TEST(Calendar, WeekdayAndFirstWeekdayFollowTheLocale)
{
    auto la = calendarIn("America/Los_Angeles");
    EXPECT_EQ(la.weekday(at("2026-02-01T12:00:00-08:00")), 1); // Sunday
    EXPECT_EQ(la.weekday(at("2026-01-31T23:59:59-08:00")), 7); // Saturday
    // The same instant is already Monday in Tokyo.
    EXPECT_EQ(calendarIn("Asia/Tokyo").weekday(at("2026-02-01T20:00:00-08:00")), 2);

    // en_US weeks start on Sunday (1); en_GB and de_DE weeks start on Monday (2).
    EXPECT_EQ(calendarIn("UTC", "en_US").firstWeekday(), 1);
    EXPECT_EQ(calendarIn("UTC", "en_GB").firstWeekday(), 2);
    EXPECT_EQ(calendarIn("UTC", "de_DE").firstWeekday(), 2);
    EXPECT_EQ(Calendar::gregorian(TimeZone::utc()).identifier(), "gregorian");
}

TEST(Calendar, SameDayAndSameMonthDependOnTheZone)
{
    double beforeMidnightLA = at("2026-01-01T07:59:00Z"); // 23:59 in LA, 16:59 in Tokyo
    double afterMidnightLA = at("2026-01-01T08:01:00Z");  // 00:01 in LA, 17:01 in Tokyo
    EXPECT_FALSE(calendarIn("America/Los_Angeles").isSameDay(beforeMidnightLA, afterMidnightLA));
    EXPECT_TRUE(calendarIn("Asia/Tokyo").isSameDay(beforeMidnightLA, afterMidnightLA));
    // In Los Angeles the two instants fall on 31 December and 1 January, so the months differ as
    // well as the days.
    EXPECT_FALSE(calendarIn("America/Los_Angeles").isSameMonth(beforeMidnightLA, afterMidnightLA));
    EXPECT_TRUE(calendarIn("Asia/Tokyo").isSameMonth(beforeMidnightLA, afterMidnightLA));
    // Same month number, another year.
    EXPECT_FALSE(calendarIn("UTC").isSameMonth(at("2026-05-01T00:00:00Z"), at("2027-05-01T00:00:00Z")));
}

TEST(Calendar, DaysBetweenCountsWholeCalendarDays)
{
    auto berlin = calendarIn("Europe/Berlin");
    struct Case {
        const char* from;
        const char* to;
        long long days;
    } cases[] = {
        {"2026-03-29T00:00:00+01:00", "2026-03-30T00:00:00+02:00", 1}, // a 23-hour day
        {"2026-03-01T00:00:00+01:00", "2026-04-01T00:00:00+02:00", 31},
        {"2026-01-01T23:00:00+01:00", "2026-01-02T01:00:00+01:00", 0},
        {"2026-01-05T00:00:00+01:00", "2026-01-03T00:00:00+01:00", -2},
        {"2026-01-05T00:00:00+01:00", "2026-01-05T00:00:00+01:00", 0},
    };
    // Whole local days are counted, so the 23-hour spring day counts as 1 and 23:00 to 01:00 the
    // next morning as 0. An end earlier than the start gives a negative count.
    for (const auto& c : cases)
        EXPECT_EQ(berlin.daysBetween(at(c.from), at(c.to)), c.days) << c.from << " → " << c.to;
}

TEST(Calendar, SettingTheTimeOfDayStaysOnThatDay)
{
    auto la = calendarIn("America/Los_Angeles");
    // The day starts at -08:00 and 23:59:59 falls after the spring change, so the result carries
    // -07:00.
    EXPECT_EQ(la.bySettingTime(23, 59, 59, at("2026-03-08T00:30:00-08:00")), at("2026-03-08T23:59:59-07:00"));
    // 02:30 does not exist on the spring-forward day: the next time that does.
    EXPECT_EQ(la.bySettingTime(2, 30, 0, at("2026-03-08T12:00:00-07:00")), at("2026-03-08T03:00:00-07:00"));
    // Hour 24 is out of range and yields no date rather than rolling over to the next day.
    EXPECT_FALSE(la.bySettingTime(24, 0, 0, at("2026-03-08T12:00:00-07:00")));
}

TEST(Calendar, PartsAndDatesRoundTripAndRollOver)
{
    auto tokyo = calendarIn("Asia/Tokyo");
    EXPECT_EQ(tokyo.parts(at("2026-12-31T23:30:05+09:00")), (DateParts{2026, 12, 31, 23, 30, 5}));
    EXPECT_EQ(tokyo.date({2026, 12, 31, 23, 30, 5}), at("2026-12-31T23:30:05+09:00"));
    // Out-of-range parts roll over. Month 13 of 2026 is January 2027, and 30 February 2026 is 2
    // March, since that February has 28 days.
    EXPECT_EQ(tokyo.date({2026, 13, 1}), at("2027-01-01T00:00:00+09:00"));
    EXPECT_EQ(tokyo.date({2026, 2, 30}), at("2026-03-02T00:00:00+09:00"));
}

TEST(Calendar, WeekdaySymbolsStartOnSunday)
{
    using Symbols = std::vector<std::string>;
    // Symbols start on Sunday whatever the locale's first weekday: de_DE weeks start on Monday,
    // yet its list still begins with the Sunday symbol.
    EXPECT_EQ(calendarIn("UTC", "en_US").veryShortWeekdaySymbols(), (Symbols{"S", "M", "T", "W", "T", "F", "S"}));
    EXPECT_EQ(calendarIn("UTC", "en_US").shortWeekdaySymbols(),
              (Symbols{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    EXPECT_EQ(calendarIn("UTC", "de_DE").veryShortWeekdaySymbols(), (Symbols{"S", "M", "D", "M", "D", "F", "S"}));
}

TEST(Calendar, CurrentFollowsThePinnedEnvironment)
{
    // The pinned environment supplies current()'s zone and locale, and en_GB gives Monday as the
    // first weekday.
    platform::ScopedDateEnvironment pin("en_GB", "Asia/Tokyo");
    auto calendar = Calendar::current();
    EXPECT_EQ(calendar.timeZone().identifier(), "Asia/Tokyo");
    EXPECT_EQ(calendar.locale().identifier(), "en_GB");
    EXPECT_EQ(calendar.firstWeekday(), 2);
}

TEST(Calendar, InstantsItCannotRepresentDoNotFail)
{
    auto calendar = calendarIn("Europe/Berlin");
    double nan = std::numeric_limits<double>::quiet_NaN();
    double huge = 1e300;
    // NaN passes through startOfDay as NaN and 1e300 comes back unchanged. The calls returning
    // optionals give no value, and weekday answers 0, outside its 1 to 7 range.
    EXPECT_TRUE(std::isnan(calendar.startOfDay(nan)));
    EXPECT_EQ(calendar.startOfDay(huge), huge);
    EXPECT_FALSE(calendar.addingDays(nan, 1));
    // 2^40 days from the epoch lies beyond what the calendar can represent.
    EXPECT_FALSE(calendar.addingDays(0, 1LL << 40));
    EXPECT_FALSE(calendar.addingMonths(huge, 1));
    EXPECT_FALSE(calendar.dateInterval(CalendarUnit::month, huge));
    EXPECT_FALSE(calendar.daysBetween(0, nan));
    EXPECT_FALSE(calendar.isSameDay(nan, nan));
    EXPECT_EQ(calendar.weekday(huge), 0);
    // Two billion days in one month overflow rather than roll over.
    EXPECT_FALSE(calendar.date({2026, 1, 2000000000}));
    EXPECT_FALSE(calendar.parts(nan));
}
