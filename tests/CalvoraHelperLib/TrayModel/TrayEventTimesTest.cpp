/*
 * Tests how TrayEvent handles time: decoding ISO start texts from a JSON dictionary, formatting
 * the time text for an event on a given day, and deciding which local days an event covers, along
 * with the day-key formatters. Each test pins a locale and zone with ScopedDateEnvironment before
 * it builds a Calendar or TrayFormatters. That way at() and the helpers below give fixed instants,
 * while day boundaries follow the pinned zone. The cases centre on zone edges: daylight-saving
 * changes, a skipped midnight, half-hour offsets and a far-east zone next to a far-west one.
 */
#include "CalvoraHelperLib/TrayModel/TrayEvent.h"
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "Platform/Calendar.h"
#include "Platform/DateEnvironment.h"
#include "tests/support/DateTesting.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

namespace {

using calvora::TrayEvent;
using calvora::testing::at;
using calvora::testing::json;

// Builds an event from two ISO texts parsed by at(). Every other field keeps its default, so
// isAllDay stays false.
TrayEvent timed(const char* start, const char* end)
{
    TrayEvent event;
    event.startTime = at(start);
    event.endTime = at(end);
    return event;
}

// All-day instants are UTC midnights, so callers pass Z texts here. Only the flag differs from
// timed().
TrayEvent allDay(const char* startUTC, const char* endUTC)
{
    TrayEvent event = timed(startUTC, endUTC);
    event.isAllDay = true;
    return event;
}

TEST(TrayEventTimestamps, ISOTextsWithZoneAndOptionalFractionalSeconds)
{
    struct Case {
        const char* text;
        std::optional<double> instant;
    };
    // Fallback instant: when decode rejects the text, the expected start is this value rather than
    // a parsed one.
    const double now = 1767261600;
    for (const auto& c : std::vector<Case>{
             {"2026-01-06T10:00:00Z", 1767693600},
             {"2026-01-06T10:00:00.250Z", 1767693600.25}, // as JavaScript writes it
             {"2026-01-06T11:00:00+01:00", 1767693600},
             {"2026-01-06T05:00:00-0500", 1767693600},
             {"2026-01-06T10:00Z", std::nullopt},   // no seconds
             {"2026-01-06T10:00:00", std::nullopt}, // no zone
             {"2026-01-06", std::nullopt},
             {"", std::nullopt},
             {"\xff\xfe", std::nullopt}}) {
        // Only startTime is given, so each row also expects the end to be one hour after whatever
        // start decode chose. For example, 10:00:00Z gives 1767693600 and an end of 1767697200.
        rpc::JSONDict members{{"startTime", c.text}};
        auto event = TrayEvent::decode(members, now);
        // value_or(now) turns each nullopt row into an expectation that the start equals the
        // fallback instant. This covers missing seconds, a missing zone, a bare date, empty text
        // and invalid bytes.
        EXPECT_EQ(event.startTime, c.instant.value_or(now)) << c.text;
        EXPECT_EQ(event.endTime, event.startTime + 3600) << c.text;
    }
}

// One formattedTime expectation: the zone to pin, the event's start and end, an instant inside the
// day being shown, and the expected text.
struct DayTextCase {
    const char* zone;
    const char* start;
    const char* end;
    const char* day;
    const char* text;
};

// Gives gtest a readable name for a failing parameter instead of a byte dump.
void PrintTo(const DayTextCase& c, std::ostream* os) { *os << c.zone << " " << c.start << " on " << c.day; }

class TrayEventDayText : public ::testing::TestWithParam<DayTextCase> {};

TEST_P(TrayEventDayText, MarksThePartsOutsideTheDay)
{
    // Calendar::current() is read after pinning, so it uses this zone and en_GB's 24-hour times.
    platform::ScopedDateEnvironment pin("en_GB", GetParam().zone);
    auto calendar = platform::Calendar::current();
    auto event = timed(GetParam().start, GetParam().end);
    // The expected text has an arrow after the start when the event runs past the day, and an
    // arrow before the end when it began on an earlier day. It reads "All day (multi-day)" when
    // the day lies wholly inside the event, and shows an en dash range otherwise. So 22:00 to
    // 02:00 in Berlin shows "22:00 →" on the 6th and "→ 02:00" on the 7th.
    EXPECT_EQ(event.formattedTime(at(GetParam().day), calendar), GetParam().text);
}

// An end exactly at the next midnight keeps the event on its start day, shown as "09:00 – 00:00".
// In New York, 23:00 on 7 March to 00:30 on 9 March contains the whole 23-hour 8 March.
INSTANTIATE_TEST_SUITE_P(Days, TrayEventDayText, ::testing::Values(
    DayTextCase{"Europe/Berlin", "2026-01-06T22:00:00+01:00", "2026-01-07T02:00:00+01:00",
                "2026-01-06T12:00:00+01:00", "22:00 \u2192"},
    DayTextCase{"Europe/Berlin", "2026-01-06T22:00:00+01:00", "2026-01-07T02:00:00+01:00",
                "2026-01-07T12:00:00+01:00", "\u2192 02:00"},
    DayTextCase{"Europe/Berlin", "2026-01-06T22:00:00+01:00", "2026-01-08T02:00:00+01:00",
                "2026-01-07T00:00:00+01:00", "All day (multi-day)"},
    DayTextCase{"Europe/Berlin", "2026-01-06T09:00:00+01:00", "2026-01-07T00:00:00+01:00",
                "2026-01-06T09:00:00+01:00", "09:00 \u2013 00:00"},
    // Across the spring change in New York the day is 23 hours long.
    DayTextCase{"America/New_York", "2026-03-07T23:00:00-05:00", "2026-03-09T00:30:00-04:00",
                "2026-03-08T12:00:00-04:00", "All day (multi-day)"},
    DayTextCase{"America/New_York", "2026-03-08T00:00:00-05:00", "2026-03-09T00:00:00-04:00",
                "2026-03-08T12:00:00-04:00", "00:00 \u2013 00:00"},
    // Santiago's 6 September 2026 starts at 01:00 (midnight is skipped) and
    // still ends at the next midnight.
    DayTextCase{"America/Santiago", "2026-09-06T22:00:00-03:00", "2026-09-07T00:30:00-03:00",
                "2026-09-06T12:00:00-03:00", "22:00 \u2192"},
    DayTextCase{"Asia/Kolkata", "2026-01-31T23:30:00+05:30", "2026-02-01T01:00:00+05:30",
                "2026-01-31T10:00:00+05:30", "23:30 \u2192"}));

// With no arguments formattedTime gives the plain range. Once isAllDay is set, both forms answer
// "All day" whatever day is passed.
TEST(TrayEventDayText, AllDayAndWholeRange)
{
    platform::ScopedDateEnvironment pin("en_GB", "Europe/Berlin");
    auto event = timed("2026-01-06T09:00:00+01:00", "2026-01-06T10:30:00+01:00");
    EXPECT_EQ(event.formattedTime(), "09:00 \u2013 10:30");
    event.isAllDay = true;
    EXPECT_EQ(event.formattedTime(), "All day");
    EXPECT_EQ(event.formattedTime(at("2026-01-06T09:00:00+01:00"), platform::Calendar::current()), "All day");
}

// firstKey and lastKey are the expected yyyy-MM-dd texts of the first and last covered days. The
// two lists name days expected inside and outside the event.
struct CoverageCase {
    const char* zone;
    TrayEvent event;
    const char* firstKey;
    const char* lastKey;
    std::vector<const char*> occursOn;    // local noon of these days
    std::vector<const char*> notOccursOn;
};

void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.zone << " " << c.firstKey << "…" << c.lastKey; }

class TrayEventCoverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(TrayEventCoverage, FirstAndLastDayAndOccurrence)
{
    const auto& c = GetParam();
    // en_US is pinned, yet the keys checked below keep the numeric dash form.
    platform::ScopedDateEnvironment pin("en_US", c.zone);
    auto calendar = platform::Calendar::current();
    auto keys = calvora::TrayFormatters::current();
    EXPECT_EQ(c.event.dateKey(), c.firstKey);
    // dateKey() and the formatted firstDay must agree on the same key.
    EXPECT_EQ(keys->dateFormatter.format(c.event.firstDay(calendar)), c.firstKey);
    EXPECT_EQ(keys->dateFormatter.format(c.event.lastCoveredDay()), c.lastKey);
    // lastCoveredDay must already be a start of day in the pinned calendar, not the end instant
    // itself.
    EXPECT_EQ(c.event.lastCoveredDay(), calendar.startOfDay(c.event.lastCoveredDay()));
    for (const char* key : c.occursOn)
        EXPECT_TRUE(c.event.occurs(*keys->dateFormatter.parse(key) + 43200, calendar)) << key;
    for (const char* key : c.notOccursOn)
        EXPECT_FALSE(c.event.occurs(*keys->dateFormatter.parse(key) + 43200, calendar)) << key;
}

// All-day events keep their UTC dates in every zone, from Los Angeles to Kiritimati, while timed
// events fall on local days. Zero or negative length still gives the start day as both first and
// last day, though no day is asserted to hold the event.
INSTANTIATE_TEST_SUITE_P(Zones, TrayEventCoverage, ::testing::Values(
    // All-day 10 and 11 May in every zone.
    CoverageCase{"America/Los_Angeles", allDay("2026-05-10T00:00:00Z", "2026-05-12T00:00:00Z"),
                 "2026-05-10", "2026-05-11", {"2026-05-10", "2026-05-11"}, {"2026-05-09", "2026-05-12"}},
    CoverageCase{"Pacific/Kiritimati", allDay("2026-05-10T00:00:00Z", "2026-05-12T00:00:00Z"),
                 "2026-05-10", "2026-05-11", {"2026-05-10", "2026-05-11"}, {"2026-05-09", "2026-05-12"}},
    // All-day across a month end, east and west.
    CoverageCase{"Asia/Tokyo", allDay("2026-04-30T00:00:00Z", "2026-05-03T00:00:00Z"),
                 "2026-04-30", "2026-05-02", {"2026-04-30", "2026-05-01", "2026-05-02"}, {"2026-05-03"}},
    CoverageCase{"America/Denver", allDay("2026-01-31T00:00:00Z", "2026-02-01T00:00:00Z"),
                 "2026-01-31", "2026-01-31", {"2026-01-31"}, {"2026-01-30", "2026-02-01"}},
    // Timed overnight into the next month.
    CoverageCase{"Europe/Berlin", timed("2026-01-31T22:00:00+01:00", "2026-02-01T02:00:00+01:00"),
                 "2026-01-31", "2026-02-01", {"2026-01-31", "2026-02-01"}, {"2026-02-02"}},
    // Ending exactly at midnight: the next day is not covered.
    CoverageCase{"Europe/Berlin", timed("2026-01-06T09:00:00+01:00", "2026-01-07T00:00:00+01:00"),
                 "2026-01-06", "2026-01-06", {"2026-01-06"}, {"2026-01-07"}},
    // Zero and negative length cover the start day.
    CoverageCase{"Asia/Kolkata", timed("2026-01-06T09:00:00+05:30", "2026-01-06T09:00:00+05:30"),
                 "2026-01-06", "2026-01-06", {}, {"2026-01-07"}},
    CoverageCase{"Asia/Kolkata", timed("2026-01-06T09:00:00+05:30", "2026-01-01T09:00:00+05:30"),
                 "2026-01-06", "2026-01-06", {}, {"2026-01-05"}},
    // A timed instant falls on its local day: the UTC date differs in the west.
    CoverageCase{"America/New_York", timed("2026-12-13T00:00:00Z", "2026-12-13T01:00:00Z"),
                 "2026-12-12", "2026-12-12", {"2026-12-12"}, {"2026-12-13"}},
    // Santiago's 6 September 2026 starts at 01:00 (midnight is skipped) and
    // ends at the next midnight: a meeting at 00:30 the next day is not on it.
    CoverageCase{"America/Santiago", timed("2026-09-07T00:30:00-03:00", "2026-09-07T01:30:00-03:00"),
                 "2026-09-07", "2026-09-07", {"2026-09-07"}, {"2026-09-06"}},
    // Across the autumn change (25-hour day).
    CoverageCase{"America/New_York", timed("2026-10-31T23:00:00-04:00", "2026-11-02T00:00:00-05:00"),
                 "2026-10-31", "2026-11-01", {"2026-10-31", "2026-11-01"}, {"2026-11-02"}}));

// Whatever the locale's calendar or digits, dateFormatter must give Gregorian ASCII keys, so keys
// compare equal across locales. 00:30 on 21 March in Tehran is still 20 March in UTC, so the key
// must come from the pinned zone.
TEST(TrayFormatters, DayKeysStayGregorianASCIIWhateverTheLocale)
{
    for (const char* locale : {"ar_EG", "th_TH", "fa_IR", "ja_JP@calendar=japanese", "hi_IN@numbers=deva"}) {
        platform::ScopedDateEnvironment pin(locale, "Asia/Tehran");
        EXPECT_EQ(calvora::TrayFormatters::current()->dateFormatter.format(at("2026-03-21T00:30:00+03:30")),
                  "2026-03-21")
            << locale;
    }
}

TEST(TrayFormatters, FollowThePinnedZoneLikeTheCalendar)
{
    // 03:00 UTC on 1 January is 19:00 on 31 December in Los Angeles (UTC−8) but 12:00 on 1 January
    // in Tokyo (UTC+9).
    const double instant = at("2026-01-01T03:00:00Z");
    for (auto [zone, key, day] : {std::tuple{"America/Los_Angeles", "2025-12-31", "31"},
                                  std::tuple{"Asia/Tokyo", "2026-01-01", "1"}}) {
        platform::ScopedDateEnvironment pin("en_US", zone);
        auto formatters = calvora::TrayFormatters::current();
        EXPECT_EQ(formatters->dateFormatter.format(instant), key);
        EXPECT_EQ(formatters->dayNumberFormatter.format(instant), day);
        // The calendar's day part must match dayNumberFormatter, so both read the same pinned
        // zone.
        EXPECT_EQ(std::to_string(platform::Calendar::current().parts(instant)->day), day);
    }
}

} // namespace
