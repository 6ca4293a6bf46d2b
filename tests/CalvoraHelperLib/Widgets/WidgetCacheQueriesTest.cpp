/*
 * Tests the queries a WidgetCache snapshot answers: upcoming events, the next event, today's
 * all-day events, events grouped by local day, today's events, colour dots and the link to a day.
 * Events are built with timed and allDay, which take seconds and store milliseconds, and each test
 * pins locale and zone so that day boundaries are read in a known zone. Day boundaries include
 * daylight saving changes and a skipped midnight. Parameterized suites sweep the edges of now and
 * of local midnight, and the percent-encoding of links. A final test feeds extreme values and
 * checks that every query returns and that grouping by day and upcoming agree in size.
 */
#include "CalvoraHelperLib/Widgets/WidgetCache.h"

#include "CalvoraHelperLib/Widgets/LenientHexColor.h"
#include "CalvoraHelperLib/Widgets/WidgetFormat.h"
#include "Platform/DateEnvironment.h"
#include "tests/support/DateTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using calvora::CachedEvent;
using calvora::DayGroup;
using calvora::WidgetCache;
using calvora::testing::at;
using platform::Color;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Events store start and end in milliseconds, while at() and the queries work in seconds.
constexpr double kMs = 1000;

CachedEvent timed(std::string id, double start, double end)
{
    // The id also serves as the title, so glyph lookups by title can use it.
    CachedEvent e;
    e.id = e.title = std::move(id);
    e.accountId = "a";
    e.calendarIds = {"c"};
    e.start = start * kMs;
    e.end = end * kMs;
    return e;
}

// All-day events travel as midnight UTC of the first day and of the day after the last.
CachedEvent allDay(std::string id, const std::string& firstDay, const std::string& dayAfterLast)
{
    // The end is the exclusive day after the last date, so a one-day event spans two consecutive
    // dates.
    CachedEvent e = timed(std::move(id), at(firstDay + "T00:00:00Z"), at(dayAfterLast + "T00:00:00Z"));
    e.isAllDay = true;
    return e;
}

std::vector<std::string> ids(const std::vector<CachedEvent>& events)
{
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e.id);
    return out;
}

// Groups as "day instant: ids".
std::vector<std::pair<double, std::vector<std::string>>> groups(const std::vector<DayGroup>& days)
{
    // Pairs each group's day instant with its ids, so whole groupings compare with one EXPECT_EQ.
    std::vector<std::pair<double, std::vector<std::string>>> out;
    for (const auto& group : days)
        out.emplace_back(group.day, ids(group.events));
    return out;
}

TEST(WidgetCacheQueries, EmptySnapshotGivesNothingAnywhere)
{
    platform::ScopedDateEnvironment pinned("en_US", "America/New_York");
    // Every query on an empty snapshot gives nothing, including the link, which also lacks an
    // account.
    const WidgetCache& empty = WidgetCache::empty();
    double now = at("2026-12-13T12:00:00-05:00");
    EXPECT_THAT(empty.upcoming(now), IsEmpty());
    EXPECT_FALSE(empty.nextEvent(now));
    EXPECT_THAT(empty.allDayToday(now), IsEmpty());
    EXPECT_THAT(empty.byDay(now), IsEmpty());
    EXPECT_THAT(empty.todayEvents(now), IsEmpty());
    EXPECT_THAT(empty.dots(now), IsEmpty());
    EXPECT_FALSE(empty.dayDestination(now));
}

// Upcoming at the edges of `now` and of local midnight, in a zone west and
// one east of UTC.
struct UpcomingCase {
    const char* zone;
    const char* now;
    CachedEvent event;
    // Whether upcoming should return the single event.
    bool upcoming;
};

// gtest calls this to print a failing parameter, so it shows the zone, now and id instead of raw
// bytes.
void PrintTo(const UpcomingCase& c, std::ostream* os) { *os << c.zone << " " << c.now << " " << c.event.id; }

class Upcoming : public ::testing::TestWithParam<UpcomingCase> {};

TEST_P(Upcoming, KeepsWhatIsStillRelevant)
{
    platform::ScopedDateEnvironment pinned("en_US", GetParam().zone);
    WidgetCache cache;
    // One event per case, so the result size is either 0 or 1.
    cache.events = {GetParam().event};
    EXPECT_EQ(cache.upcoming(at(GetParam().now)).size(), GetParam().upcoming ? 1u : 0u);
}

// A timed event stays upcoming while its end is after now, so one ending exactly at now drops out.
// An all-day event stays upcoming until local midnight after its last date, read from the
// UTC-midnight dates. For example, "lastDayToday" (12–14) covers the 13th: it counts at 23:59:59
// on the 13th but not at 00:00 on the 14th, in zones both west and east of UTC.
INSTANTIATE_TEST_SUITE_P(Edges, Upcoming, ::testing::Values(
    UpcomingCase{"America/New_York", "2026-12-13T10:00:00-05:00",
                 timed("endsNow", at("2026-12-13T09:00:00-05:00"), at("2026-12-13T10:00:00-05:00")), false},
    UpcomingCase{"America/New_York", "2026-12-13T10:00:00-05:00",
                 timed("endsInASecond", at("2026-12-13T09:00:00-05:00"), at("2026-12-13T10:00:01-05:00")), true},
    UpcomingCase{"America/New_York", "2026-12-13T00:00:00-05:00", allDay("lastDayYesterday", "2026-12-11", "2026-12-13"), false},
    UpcomingCase{"America/New_York", "2026-12-13T00:00:00-05:00", allDay("lastDayToday", "2026-12-12", "2026-12-14"), true},
    UpcomingCase{"America/New_York", "2026-12-13T23:59:59-05:00", allDay("lastDayToday", "2026-12-12", "2026-12-14"), true},
    UpcomingCase{"America/New_York", "2026-12-14T00:00:00-05:00", allDay("lastDayToday", "2026-12-12", "2026-12-14"), false},
    UpcomingCase{"Asia/Tokyo", "2026-12-13T00:00:00+09:00", allDay("lastDayYesterday", "2026-12-11", "2026-12-13"), false},
    UpcomingCase{"Asia/Tokyo", "2026-12-13T23:59:59+09:00", allDay("lastDayToday", "2026-12-13", "2026-12-14"), true},
    UpcomingCase{"Asia/Tokyo", "2026-12-14T00:00:00+09:00", allDay("lastDayToday", "2026-12-13", "2026-12-14"), false},
    // The 23-hour day on which Berlin moves its clocks forward.
    UpcomingCase{"Europe/Berlin", "2026-03-29T23:59:59+02:00", allDay("onTheShortDay", "2026-03-29", "2026-03-30"), true},
    UpcomingCase{"Europe/Berlin", "2026-03-30T00:00:00+02:00", allDay("onTheShortDay", "2026-03-29", "2026-03-30"), false}));

// The limited queries answer the beginning of the full answer.
TEST(WidgetCacheQueries, LimitedQueriesAreThePrefixesOfTheFullOnes)
{
    // Order of the host list is kept: "past" has ended, then come "a", the all-day "today", and a
    // second event also named "a". The optional third argument drops every event with that id.
    platform::ScopedDateEnvironment pinned("en_US", "America/New_York");
    const double now = at("2026-06-10T09:30:00-04:00");
    WidgetCache cache;
    cache.events = {timed("past", now - 7200, now - 3600), timed("a", now + 600, now + 1200),
                    allDay("today", "2026-06-10", "2026-06-11"), timed("a", now + 900, now + 1500),
                    timed("b", now + 1800, now + 2400), timed("tomorrow1", now + 86400, now + 90000),
                    timed("tomorrow2", now + 87000, now + 90000), timed("later", now + 3 * 86400, now + 3 * 86400 + 60)};

    // The limit takes the first three of the full answer in host order, all-day events included.
    EXPECT_THAT(ids(cache.upcoming(now, 3)), ElementsAre("a", "today", "a"));
    // Both events with id "a" are skipped, and the limit then takes events from later days.
    EXPECT_THAT(ids(cache.upcoming(now, 3, std::string("a"))), ElementsAre("today", "b", "tomorrow1"));
    EXPECT_THAT(ids(cache.upcoming(now, 0)), IsEmpty());
    EXPECT_THAT(ids(cache.upcoming(now, 100)), ids(cache.upcoming(now)));

    // Three days: today, tomorrow and three days on.
    auto all = cache.byDay(now);
    ASSERT_EQ(all.size(), 3u);
    // At most two groups, and at most two events in each. The first group keeps only "a" and
    // "today" of its four events.
    auto firstTwo = cache.byDay(now, 2, 2);
    ASSERT_EQ(firstTwo.size(), 2u);
    EXPECT_EQ(firstTwo[0].day, all[0].day);
    EXPECT_THAT(ids(firstTwo[0].events), ElementsAre("a", "today"));
    EXPECT_THAT(ids(firstTwo[1].events), ElementsAre("tomorrow1", "tomorrow2"));
    EXPECT_EQ(groups(cache.byDay(now, 10, 10)), groups(all));

    // All-day events come first, then timed ones, cut after two.
    EXPECT_THAT(ids(cache.todayEvents(now, 2)), ElementsAre("today", "a"));
    EXPECT_THAT(ids(cache.todayEvents(now, 10)), ids(cache.todayEvents(now)));
}

// The exclusive end date 15 Dec gives the 14th as the last covered day. Its local midnight comes
// out the same from far west to UTC+14, so the date is used, not the UTC instant.
TEST(WidgetCacheQueries, LastCoveredDayIsTheLocalMidnightOfTheLastDateEverywhere)
{
    CachedEvent event = allDay("twoDays", "2026-12-13", "2026-12-15");
    for (const char* zone : {"America/Los_Angeles", "UTC", "Europe/Berlin", "Pacific/Kiritimati"}) {
        platform::ScopedDateEnvironment pinned("en_US", zone);
        auto calendar = platform::Calendar::current();
        EXPECT_EQ(event.lastCoveredDay(), *calendar.date({2026, 12, 14})) << zone;
    }
}

TEST(WidgetCacheQueries, NextEventSkipsAllDayEventsAndCompletedTasksAndKeepsTheHostsOrder)
{
    // The next event is the first in host order that is timed, not a completed task, and has not
    // ended.
    platform::ScopedDateEnvironment pinned("en_US", "Europe/Berlin");
    double now = at("2026-12-13T10:00:00+01:00");
    CachedEvent task = timed("doneTask", now + 600, now + 600);
    task.eventType = 9;
    task.isCompleted = true;
    CachedEvent openTask = timed("openTask", now + 600, now + 600);
    openTask.eventType = 9;
    openTask.isCompleted = false;
    WidgetCache cache;
    cache.events = {timed("over", now - 7200, now - 3600), allDay("holiday", "2026-12-13", "2026-12-14"), task,
                    timed("later", now + 7200, now + 9000), timed("earlier", now + 60, now + 1800)};
    EXPECT_EQ(cache.nextEvent(now)->id, "later"); // listed first wins, whatever its time

    // Index 3 puts the open task right after "doneTask", ahead of "later". An isCompleted of false
    // does not exclude it.
    cache.events.insert(cache.events.begin() + 3, openTask);
    EXPECT_EQ(cache.nextEvent(now)->id, "openTask");

    cache.events = {timed("running", now - 600, now + 600), timed("soon", now + 60, now + 120)};
    // An event already running counts as the next event.
    EXPECT_EQ(cache.nextEvent(now)->id, "running");
}

// One snapshot around 13 December 2026, read in a zone west and one east of UTC.
// The parameter is the zone's offset in December.
class DayQueries : public ::testing::TestWithParam<const char*> {};

TEST_P(DayQueries, GroupListAndTodayFollowTheLocalDays)
{
    const std::string offset = GetParam();
    // The offsets match the December offsets of these zones, so local() turns a wall-clock text
    // into the right instant.
    const std::string zone = offset == "-05:00" ? "America/New_York" : "Asia/Kolkata";
    platform::ScopedDateEnvironment pinned("en_US", zone);
    auto local = [&](const std::string& wallClock) { return at(wallClock + ":00" + offset); };

    WidgetCache cache;
    cache.events = {
        allDay("span", "2026-12-12", "2026-12-15"), // yesterday to tomorrow
        timed("overnight", local("2026-12-12T23:00"), local("2026-12-13T01:00")),
        timed("B", local("2026-12-15T10:00"), local("2026-12-15T11:00")),
        timed("A", local("2026-12-15T09:00"), local("2026-12-15T09:30")),
        allDay("today", "2026-12-13", "2026-12-14"),
        timed("tomorrow", local("2026-12-14T08:00"), local("2026-12-14T09:00")),
        timed("past", local("2026-12-12T08:00"), local("2026-12-12T09:00")),
        allDay("future", "2026-12-20", "2026-12-21"),
    };
    // 00:30 local on the 13th, while "overnight" is still running.
    double now = local("2026-12-13T00:30");

    // Host order is kept and only "past" is dropped. "span" still covers today and tomorrow.
    EXPECT_THAT(ids(cache.upcoming(now)), ElementsAre("span", "overnight", "B", "A", "today", "tomorrow", "future"));
    // Only all-day events that cover today's local date are listed, in host order.
    EXPECT_THAT(ids(cache.allDayToday(now)), ElementsAre("span", "today"));
    // Groups follow local midnights in date order, and within a group host order is kept ("B"
    // before "A"). "span" stays under its first date although that date is past, while the running
    // "overnight" event appears under today.
    EXPECT_EQ(groups(cache.byDay(now)),
              (std::vector<std::pair<double, std::vector<std::string>>>{
                  {local("2026-12-12T00:00"), {"span"}},
                  {local("2026-12-13T00:00"), {"overnight", "today"}},
                  {local("2026-12-14T00:00"), {"tomorrow"}},
                  {local("2026-12-15T00:00"), {"B", "A"}},
                  {local("2026-12-20T00:00"), {"future"}},
              }));
    // All-day events come first, then timed ones.
    EXPECT_THAT(ids(cache.todayEvents(now)), ElementsAre("span", "today", "overnight"));

    // The evening before, the overnight event belongs to the day it starts.
    double evening = local("2026-12-12T22:00");
    // At 22:00 on the 12th that day is today, so "overnight" groups with its start day.
    auto before = groups(cache.byDay(evening));
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before[0], (std::pair<double, std::vector<std::string>>{local("2026-12-12T00:00"), {"span", "overnight"}}));
    EXPECT_EQ(before[1], (std::pair<double, std::vector<std::string>>{local("2026-12-13T00:00"), {"today"}}));
    EXPECT_THAT(ids(cache.todayEvents(evening)), ElementsAre("span", "overnight"));
}

// Turns the offset into "West" or "East" for the test name, since ':' and '+' can't appear in one.
INSTANTIATE_TEST_SUITE_P(Zones, DayQueries, ::testing::Values("-05:00", "+05:30"),
                         [](const auto& info) { return std::string(info.param[0] == '-' ? "West" : "East"); });

TEST(WidgetCacheQueries, DaysAcrossADaylightSavingChangeAreLocalMidnights)
{
    platform::ScopedDateEnvironment pinned("en_US", "Europe/Berlin");
    WidgetCache cache;
    cache.events = {
        timed("beforeTheChange", at("2026-03-29T01:30:00+01:00"), at("2026-03-29T01:45:00+01:00")),
        timed("afterTheChange", at("2026-03-29T03:30:00+02:00"), at("2026-03-29T04:00:00+02:00")),
        allDay("shortDay", "2026-03-29", "2026-03-30"),
        timed("nextDay", at("2026-03-30T00:30:00+02:00"), at("2026-03-30T01:00:00+02:00")),
        timed("lateYesterday", at("2026-03-28T23:30:00+01:00"), at("2026-03-29T03:15:00+02:00")),
    };
    // 00:10 on the 29th, the day Berlin's clocks jump from 02:00 to 03:00.
    double now = at("2026-03-29T00:10:00+01:00");
    // Every event that starts that day, the all-day one and "lateYesterday", which is still
    // running since 23:30 on the 28th, share one group whose day is local midnight at +01:00. The
    // next group begins at midnight +02:00.
    EXPECT_EQ(groups(cache.byDay(now)),
              (std::vector<std::pair<double, std::vector<std::string>>>{
                  {at("2026-03-29T00:00:00+01:00"), {"beforeTheChange", "afterTheChange", "shortDay", "lateYesterday"}},
                  {at("2026-03-30T00:00:00+02:00"), {"nextDay"}},
              }));
    // The second group's day begins 23 hours after the first.
    auto days = cache.byDay(now);
    // 00:00+02:00 on the 30th is 22:00Z on the 29th, and 00:00+01:00 on the 29th is 23:00Z on the
    // 28th, so they are 23 hours apart.
    EXPECT_EQ(days[1].day - days[0].day, 23 * 3600);
    // The all-day event first, then timed ones in host order.
    EXPECT_THAT(ids(cache.todayEvents(now)), ElementsAre("shortDay", "beforeTheChange", "afterTheChange", "lateYesterday"));
    // The last covered day is that date's local midnight, before the change.
    EXPECT_EQ(cache.events[2].lastCoveredDay(), at("2026-03-29T00:00:00+01:00"));

    // The same in a western zone on its own change (8 March 2026).
    platform::ScopedDateEnvironment west("en_US", "America/New_York");
    WidgetCache spring;
    spring.events = {timed("e1", at("2026-03-08T01:30:00-05:00"), at("2026-03-08T04:00:00-04:00")),
                     timed("e2", at("2026-03-09T09:00:00-04:00"), at("2026-03-09T10:00:00-04:00"))};
    // The group days are local midnights on either side of the change, at -05:00 and then at
    // -04:00.
    EXPECT_EQ(groups(spring.byDay(at("2026-03-07T23:00:00-05:00"))),
              (std::vector<std::pair<double, std::vector<std::string>>>{
                  {at("2026-03-08T00:00:00-05:00"), {"e1"}},
                  {at("2026-03-09T00:00:00-04:00"), {"e2"}},
              }));
}

TEST(WidgetCacheQueries, ADayWhoseMidnightIsSkippedStartsAtItsFirstMoment)
{
    // Santiago moves from 00:00 straight to 01:00 on 6 September 2026.
    platform::ScopedDateEnvironment pinned("es_CL", "America/Santiago");
    WidgetCache cache;
    cache.events = {timed("sunday", at("2026-09-06T10:00:00-03:00"), at("2026-09-06T11:00:00-03:00")),
                    timed("saturday", at("2026-09-05T22:00:00-04:00"), at("2026-09-05T23:00:00-04:00"))};
    // The Sunday group's day is 01:00-03:00, the first moment that exists that day.
    EXPECT_EQ(groups(cache.byDay(at("2026-09-05T20:00:00-04:00"))),
              (std::vector<std::pair<double, std::vector<std::string>>>{
                  {at("2026-09-05T00:00:00-04:00"), {"saturday"}},
                  {at("2026-09-06T01:00:00-03:00"), {"sunday"}},
              }));
}

TEST(WidgetCacheQueries, DotsAreTheFirstFourDistinctColourTextsOfTheLocalDay)
{
    platform::ScopedDateEnvironment pinned("en_US", "America/New_York");
    WidgetCache cache;
    auto dot = [](const char* colour) { return calvora::CachedDot{"a", "c", colour}; };
    // Dots are keyed by local date text.
    cache.densityDots = {
        {"2026-12-13", {dot("#111111"), dot("#222222"), dot("#111111"), dot("#333333"), dot("#444444"), dot("#555555")}},
        {"2026-12-14", {dot("#ff0000"), dot("#FF0000"), dot("ff0000")}},
    };
    auto bytes = [](int v) { return Color::fromBytes(v, v, v); };
    // Late evening of the 13th locally is already the 14th in UTC.
    EXPECT_THAT(cache.dots(at("2026-12-13T23:30:00-05:00")),
                ElementsAre(bytes(0x11), bytes(0x22), bytes(0x33), bytes(0x44)));
    // The three spellings of one colour are compared as texts, so all three are kept.
    EXPECT_EQ(cache.dots(at("2026-12-14T12:00:00-05:00")).size(), 3u); // spellings count apart
    // A day with no entry gives no dots.
    EXPECT_THAT(cache.dots(at("2026-12-15T12:00:00-05:00")), IsEmpty());
}

struct LinkCase {
    const char* zone;
    const char* account;
    const char* day;
    // An empty text means the case expects no link.
    const char* link; // "" for none
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.zone << " " << c.account << " " << c.day; }

class DayDestination : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DayDestination, EncodesAllButLettersMarksAndDigits)
{
    platform::ScopedDateEnvironment pinned("en_US", GetParam().zone);
    WidgetCache cache;
    cache.activeAccountId = GetParam().account;
    // The link is built from the active account and the day of the given instant.
    auto link = cache.dayDestination(at(GetParam().day));
    if (std::string(GetParam().link).empty())
        EXPECT_FALSE(link);
    else
        EXPECT_EQ(link ? link->string() : "none", GetParam().link);
}

// The link holds the account and, as ISO text with Z, the UTC instant of local midnight of the
// given day. For example, Helsinki 13 Dec 00:00+02:00 and 23:59:59 both give 12 Dec 22:00Z. Every
// character that is not a letter, mark or digit is percent-encoded, including '-', ':', '.', '@',
// '&', '=', '|', '+' and space. Letters, combining marks and digits of any script stay as raw
// UTF-8, and other symbols are encoded byte by byte. A malformed account text gives no link.
INSTANTIATE_TEST_SUITE_P(Links, DayDestination, ::testing::Values(
    LinkCase{"Europe/Helsinki", "acct1", "2026-12-13T00:00:00+02:00",
             "calvora://date?account=acct1&at=2026%2D12%2D12T22%3A00%3A00Z"},
    LinkCase{"Europe/Helsinki", "acct1", "2026-12-13T23:59:59+02:00",
             "calvora://date?account=acct1&at=2026%2D12%2D12T22%3A00%3A00Z"},
    LinkCase{"America/New_York", "a b", "2026-12-13T23:30:00-05:00",
             "calvora://date?account=a%20b&at=2026%2D12%2D13T05%3A00%3A00Z"},
    LinkCase{"UTC", "ada@example.com", "2026-12-13T08:00:00Z",
             "calvora://date?account=ada%40example%2Ecom&at=2026%2D12%2D13T00%3A00%3A00Z"},
    LinkCase{"UTC", "a&at=x|y", "2026-12-13T08:00:00Z",
             "calvora://date?account=a%26at%3Dx%7Cy&at=2026%2D12%2D13T00%3A00%3A00Z"},
    LinkCase{"UTC", "Zoë", "2026-12-13T08:00:00Z", "calvora://date?account=Zoë&at=2026%2D12%2D13T00%3A00%3A00Z"},
    LinkCase{"UTC", "Zoe\u0301 \u5C71\u7530\u0663+\U0001F389", "2026-12-13T08:00:00Z",
             "calvora://date?account=Zoe\u0301%20\u5C71\u7530\u0663%2B%F0%9F%8E%89&at=2026%2D12%2D13T00%3A00%3A00Z"},
    LinkCase{"UTC", "bad\xff", "2026-12-13T08:00:00Z", ""}));

TEST(WidgetCacheQueries, NoActiveAccountGivesNoDayLink)
{
    WidgetCache cache;
    // Without an active account there is no link, even for a valid day.
    EXPECT_FALSE(cache.dayDestination(at("2026-12-13T08:00:00Z")));
}

TEST(WidgetCacheQueries, TimeRangeIsAllDayOrTwoTimesJoinedByAnEnDash)
{
    platform::ScopedDateEnvironment pinned("en_GB", "Europe/London");
    CachedEvent meeting = timed("m", at("2026-12-13T09:00:00Z"), at("2026-12-14T10:30:00Z"));
    // The end shows only its time, even when it falls on the next day.
    EXPECT_EQ(meeting.timeRange(), "09:00 \u2013 10:30");
    CachedEvent point = timed("p", at("2026-12-13T09:00:00Z"), at("2026-12-13T09:00:00Z"));
    // A zero-length event still shows both times.
    EXPECT_EQ(point.timeRange(), "09:00 \u2013 09:00");
    CachedEvent holiday = allDay("h", "2026-12-13", "2026-12-14");
    EXPECT_EQ(holiday.timeRange(), "All day");

    // The event stays the same, but the formatter follows the zone current at each call.
    platform::ScopedDateEnvironment american("en_US", "America/New_York");
    auto formatter = calvora::WidgetFormat::timeFormatter();
    EXPECT_EQ(meeting.timeRange(), formatter->format(meeting.startInstant()) + " \u2013 " +
                                       formatter->format(meeting.endInstant()));
    // 09:00Z is 4:00 AM in New York.
    EXPECT_THAT(meeting.timeRange(), ::testing::StartsWith("4:00"));
}

TEST(WidgetCacheQueries, KindGlyphNeedsAKindCode)
{
    // The title "Home" alone gives no glyph without a kind code.
    CachedEvent home = timed("Home", 0, 0);
    EXPECT_FALSE(home.kindGlyph());
    // Code 10 reads the title as a working location.
    home.eventType = 10;
    EXPECT_EQ(home.kindGlyph()->symbol, "house");
    CachedEvent task = timed("t", 0, 0);
    task.eventType = 9;
    EXPECT_EQ(task.kindGlyph()->symbol, "circle");
    // Completion switches the task glyph.
    task.isCompleted = true;
    EXPECT_EQ(task.kindGlyph()->symbol, "checkmark.circle");
}

TEST(WidgetCacheQueries, DatesFarOutsideAnyCalendarNeverBreakAQuery)
{
    platform::ScopedDateEnvironment pinned("en_US", "America/New_York");
    WidgetCache cache;
    // Each value gives an event that starts at minus its absolute value and ends at the value,
    // once timed and once all-day. The values range from ±1e300 and the ±8.64e18 extremes down to
    // -1 ms.
    for (double ms : {-1e300, -8.64e18, -1.0, 8.64e15, 8.64e18, 1e300}) {
        CachedEvent e;
        e.id = std::to_string(ms);
        e.start = -std::abs(ms);
        e.end = ms;
        cache.events.push_back(e);
        e.isAllDay = true;
        e.id += "allDay";
        cache.events.push_back(e);
    }
    cache.activeAccountId = "a";
    // Every query runs for a normal now and for now at ±1e300 and must return.
    for (double now : {at("2026-12-13T12:00:00-05:00"), 1e300, -1e300}) {
        auto upcoming = cache.upcoming(now);
        (void)cache.nextEvent(now);
        (void)cache.allDayToday(now);
        auto days = cache.byDay(now);
        (void)cache.todayEvents(now);
        (void)cache.dots(now);
        (void)cache.dayDestination(now);
        size_t grouped = 0;
        for (const auto& group : days)
            grouped += group.events.size();
        // Each upcoming event lands in exactly one day group, so the totals match.
        EXPECT_EQ(grouped, upcoming.size());
    }
    for (const auto& event : cache.events)
        (void)event.timeRange();
    // A timed event ending in the far future is still upcoming today.
    auto upcoming = cache.upcoming(at("2026-12-13T12:00:00-05:00"));
    // A timed event ending at 1e300 ms is still upcoming in 2026, because only its end is compared
    // with now.
    EXPECT_TRUE(std::any_of(upcoming.begin(), upcoming.end(),
                            [](const CachedEvent& e) { return !e.allDay() && e.end == 1e300; }));
}

} // namespace
