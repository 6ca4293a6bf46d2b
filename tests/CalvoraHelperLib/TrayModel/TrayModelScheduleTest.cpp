/*
 * Tests the schedule views TrayModel derives from its filtered events: day groups with labels, a
 * feed of day rows, empty-gap rows and month headers, and per-day colour dots. describe() flattens
 * feed rows to strings and checks each row's date against the day named in its id. The fixture
 * supplies the model and the clock that defines now. Each test pins a locale and zone first, since
 * grouping, labels and gap text follow them.
 */
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "Platform/DateEnvironment.h"
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

namespace {

using calvora::TrayEvent;
using calvora::TrayModel;
using calvora::testing::at;

// Timed test event with an id and a colour. The default colour serves tests that ignore dots.
TrayEvent timed(const std::string& id, const char* start, const char* end, const char* color = "#039be5")
{
    TrayEvent event;
    event.id = id;
    event.startTime = at(start);
    event.endTime = at(end);
    event.colorHex = color;
    return event;
}

// Like timed(), plus the all-day flag. Callers pass UTC-midnight texts, the form all-day instants
// are sent in.
TrayEvent allDay(const std::string& id, const char* startUTC, const char* endUTC, const char* color = "#039be5")
{
    auto event = timed(id, startUTC, endUTC, color);
    event.isAllDay = true;
    return event;
}

// A feed row written as "day 2026-01-03", "gap gap_…|January 4|date key" or "month month_…|title".
std::vector<std::string> describe(const std::vector<TrayModel::ScheduleFeedItem>& items)
{
    // Formatters are fetched per call, so keys follow whichever zone the caller pinned.
    auto keys = calvora::TrayFormatters::current();
    std::vector<std::string> out;
    for (const auto& item : items) {
        // Each row holds exactly one of the three alternatives. Day rows show only their key,
        // while gaps also show their label and first date.
        if (auto* day = std::get_if<TrayModel::DayScheduleGroup>(&item.row))
            out.push_back("day " + day->id);
        else if (auto* gap = std::get_if<TrayModel::EmptyPeriod>(&item.row))
            out.push_back("gap " + gap->id + "|" + gap->text + "|" + keys->dateFormatter.format(gap->date));
        else if (auto* month = std::get_if<TrayModel::MonthHeader>(&item.row))
            out.push_back("month " + month->id + "|" + month->title);
        // The row's date is the day its id names first.
        auto firstKey = item.id().starts_with("gap_") ? item.id().substr(4, 10) : item.id().substr(item.id().size() - 10);
        // For a gap id like gap_2026-01-04_2026-01-06, the first key is the ten characters after
        // "gap_". Other ids end with their key, as month_2026-02-02 does.
        EXPECT_EQ(keys->dateFormatter.format(item.date()), firstKey) << item.id();
    }
    return out;
}

// Case name for printing, the zone to pin, the events to set, and the expected describe() strings
// in feed order.
struct FeedCase {
    const char* name;
    const char* zone;
    std::vector<TrayEvent> events;
    std::vector<std::string> feed;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class TrayModelFeed : public ::testing::TestWithParam<FeedCase>, public calvora::testing::TrayModelFixture {};

TEST_P(TrayModelFeed, DaysGapsAndMonthHeaders)
{
    platform::ScopedDateEnvironment pin("en_US", GetParam().zone);
    // Events are set after pinning, so derived lists are built in this zone.
    model.setEvents(GetParam().events);
    EXPECT_EQ(describe(model.scheduleFeedItems()), GetParam().feed);
}

// A gap row spans the empty days between two event days, labelled "January 4" or "January 4 – 6",
// and with both month names across a month end. A month header comes before the first day row of a
// new month, after any gap. The year-long gap still reads "December 2 – 4". A multi-day event adds
// a day row only for its first day, which is why 1 and 2 April form a gap.
INSTANTIATE_TEST_SUITE_P(Cases, TrayModelFeed, ::testing::Values(
    FeedCase{"NextDay", "Europe/Berlin",
             {timed("a", "2026-01-03T09:00:00+01:00", "2026-01-03T10:00:00+01:00"),
              timed("b", "2026-01-04T09:00:00+01:00", "2026-01-04T10:00:00+01:00")},
             {"day 2026-01-03", "day 2026-01-04"}},
    FeedCase{"OneEmptyDay", "America/Chicago",
             {timed("a", "2026-01-03T09:00:00-06:00", "2026-01-03T10:00:00-06:00"),
              timed("b", "2026-01-05T23:30:00-06:00", "2026-01-06T00:30:00-06:00")},
             {"day 2026-01-03", "gap gap_2026-01-04_2026-01-04|January 4|2026-01-04", "day 2026-01-05"}},
    FeedCase{"SeveralEmptyDays", "Asia/Tokyo",
             {timed("a", "2026-01-03T09:00:00+09:00", "2026-01-03T10:00:00+09:00"),
              timed("b", "2026-01-07T00:00:00+09:00", "2026-01-07T01:00:00+09:00")},
             {"day 2026-01-03", "gap gap_2026-01-04_2026-01-06|January 4 \u2013 6|2026-01-04", "day 2026-01-07"}},
    FeedCase{"GapAcrossMonthEnd", "Europe/Berlin",
             {timed("a", "2026-01-30T09:00:00+01:00", "2026-01-30T10:00:00+01:00"),
              timed("b", "2026-02-02T09:00:00+01:00", "2026-02-02T10:00:00+01:00")},
             {"day 2026-01-30", "gap gap_2026-01-31_2026-02-01|January 31 \u2013 February 1|2026-01-31",
              "month month_2026-02-02|February 2026", "day 2026-02-02"}},
    FeedCase{"MonthChangeWithoutGap", "America/Los_Angeles",
             {timed("a", "2026-01-31T09:00:00-08:00", "2026-01-31T10:00:00-08:00"),
              timed("b", "2026-02-01T09:00:00-08:00", "2026-02-01T10:00:00-08:00")},
             {"day 2026-01-31", "month month_2026-02-01|February 2026", "day 2026-02-01"}},
    FeedCase{"GapOfAYearAndTwoDays", "UTC",
             {timed("a", "2025-12-01T09:00:00Z", "2025-12-01T10:00:00Z"),
              timed("b", "2026-12-05T09:00:00Z", "2026-12-05T10:00:00Z")},
             {"day 2025-12-01", "gap gap_2025-12-02_2026-12-04|December 2 \u2013 4|2025-12-02",
              "month month_2026-12-05|December 2026", "day 2026-12-05"}},
    // The days around the spring change in New York still count as single days.
    FeedCase{"AcrossDaylightSaving", "America/New_York",
             {timed("a", "2026-03-07T09:00:00-05:00", "2026-03-07T10:00:00-05:00"),
              timed("b", "2026-03-09T09:00:00-04:00", "2026-03-09T10:00:00-04:00")},
             {"day 2026-03-07", "gap gap_2026-03-08_2026-03-08|March 8|2026-03-08", "day 2026-03-09"}},
    // Santiago skips the midnight of 6 September 2026 (its day starts at
    // 01:00); the Monday after it is still an empty day of its own.
    FeedCase{"AfterASkippedMidnight", "America/Santiago",
             {timed("a", "2026-09-06T10:00:00-03:00", "2026-09-06T11:00:00-03:00"),
              timed("b", "2026-09-08T10:00:00-03:00", "2026-09-08T11:00:00-03:00")},
             {"day 2026-09-06", "gap gap_2026-09-07_2026-09-07|September 7|2026-09-07", "day 2026-09-08"}},
    // An all-day event keeps its UTC date in the west; the multi-day event
    // is listed on its first day only.
    FeedCase{"AllDayAndMultiDayAtMonthEnd", "America/Los_Angeles",
             {allDay("x", "2026-03-31T00:00:00Z", "2026-04-02T00:00:00Z"),
              timed("y", "2026-03-31T22:00:00-07:00", "2026-04-01T02:00:00-07:00"),
              timed("z", "2026-04-03T08:00:00-07:00", "2026-04-03T09:00:00-07:00")},
             {"day 2026-03-31", "gap gap_2026-04-01_2026-04-02|April 1 \u2013 2|2026-04-01",
              "month month_2026-04-03|April 2026", "day 2026-04-03"}}));

class TrayModelSchedule : public ::testing::Test, public calvora::testing::TrayModelFixture {
protected:
    // Reads each dot's red channel back as 0 to 255, so #0a0000 shows as "10". The +0.5 rounds,
    // and a day without dots gives an empty list.
    std::vector<std::string> dotsOn(const std::string& key)
    {
        std::vector<std::string> out;
        const auto& dots = model.densityDotsByDay();
        auto found = dots.find(key);
        if (found != dots.end())
            for (const auto& color : found->second)
                out.push_back(std::to_string(static_cast<int>(color.red * 255 + 0.5)));
        return out;
    }
};

TEST_F(TrayModelSchedule, NothingToShow)
{
    platform::ScopedDateEnvironment pin("en_US", "UTC");
    // With no events, all three derived lists are empty rather than holding empty rows.
    EXPECT_TRUE(model.groupedScheduleDays().empty());
    EXPECT_TRUE(model.scheduleFeedItems().empty());
    EXPECT_TRUE(model.densityDotsByDay().empty());
}

TEST_F(TrayModelSchedule, DayGroupsSortAndLabel)
{
    platform::ScopedDateEnvironment pin("en_US", "Asia/Kolkata");
    // All-day events sort by the instant sent (UTC midnight), which is 05:30 here.
    model.setEvents({timed("early", "2026-01-05T05:00:00+05:30", "2026-01-05T06:00:00+05:30"),
                     allDay("holiday", "2026-01-05T00:00:00Z", "2026-01-06T00:00:00Z"),
                     timed("late", "2026-01-05T23:00:00+05:30", "2026-01-06T01:00:00+05:30"),
                     timed("prev", "2026-01-04T12:00:00+05:30", "2026-01-04T13:00:00+05:30")});
    // Groups come sorted by day. Each has the start of the local day as date, an upper-case
    // weekday abbreviation and the day-of-month number.
    const auto& groups = model.groupedScheduleDays();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].id, "2026-01-04");
    EXPECT_EQ(groups[0].dayLabel, "SUN");
    EXPECT_EQ(groups[1].id, "2026-01-05");
    EXPECT_EQ(groups[1].date, at("2026-01-05T00:00:00+05:30"));
    EXPECT_EQ(groups[1].dayLabel, "MON");
    EXPECT_EQ(groups[1].dateNumber, "5");
    std::vector<std::string> ids;
    for (const auto& e : groups[1].events)
        ids.push_back(e.id);
    // The holiday sits at 05:30 local, so it sorts between 05:00 and 23:00. "late" runs into the
    // 6th but is grouped only on the 5th, leaving two groups.
    EXPECT_EQ(ids, (std::vector<std::string>{"early", "holiday", "late"}));
    // Same address, so the second call returns the cached groups without rebuilding them.
    EXPECT_EQ(&model.groupedScheduleDays(), &groups); // cached
}

TEST_F(TrayModelSchedule, DayLabelsInTheUsersLanguage)
{
    platform::ScopedDateEnvironment pin("de_DE", "Europe/Berlin");
    model.setEvents({timed("a", "2026-01-05T09:00:00+01:00", "2026-01-05T10:00:00+01:00"),
                     timed("b", "2026-02-05T09:00:00+01:00", "2026-02-05T10:00:00+01:00")});
    // de_DE gives the label "MO." and German month names. The gap label keeps the month-then-day
    // order, "Januar 6 – Februar 4".
    EXPECT_EQ(model.groupedScheduleDays()[0].dayLabel, "MO.");
    auto feed = describe(model.scheduleFeedItems());
    EXPECT_EQ(feed[1], "gap gap_2026-01-06_2026-02-04|Januar 6 \u2013 Februar 4|2026-01-06");
    EXPECT_EQ(feed[2], "month month_2026-02-05|Februar 2026");
}

TEST_F(TrayModelSchedule, DotsHoldFourDistinctColoursInOrderMet)
{
    platform::ScopedDateEnvironment pin("en_US", "Europe/Berlin");
    model.setEvents({timed("1", "2026-01-05T08:00:00+01:00", "2026-01-05T09:00:00+01:00", "#010000"),
                     timed("2", "2026-01-05T09:00:00+01:00", "2026-01-05T10:00:00+01:00", "#020000"),
                     timed("2b", "2026-01-05T09:30:00+01:00", "2026-01-05T10:00:00+01:00", "#020000"),
                     timed("3", "2026-01-05T10:00:00+01:00", "2026-01-05T11:00:00+01:00", "#030000"),
                     timed("4", "2026-01-05T11:00:00+01:00", "2026-01-05T12:00:00+01:00", "#040000"),
                     timed("5", "2026-01-05T12:00:00+01:00", "2026-01-05T13:00:00+01:00", "#050000")});
    // Up to four distinct colours per day, in event order. 2b repeats #020000 and is skipped, and
    // the fifth colour is dropped.
    EXPECT_EQ(dotsOn("2026-01-05"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(model.densityDotsByDay().size(), 1u);
}

// A dot marks every local day an event covers, up to 60 days. Ninety all-day days from 1 January
// mark 1 January through 1 March (31 + 28 + 1 = 60). All-day events use their UTC dates in any
// zone, and a timed end exactly at midnight marks only its start day. An all-day event whose end
// equals its start marks nothing. From 20:00 on 31 October to 09:00 on 2 November in New York,
// across the 25-hour day, three days are marked.
TEST_F(TrayModelSchedule, DotsOnEveryCoveredDayUpToSixty)
{
    struct Case {
        const char* zone;
        TrayEvent event;
        std::vector<std::string> marked;
        std::vector<std::string> unmarked;
        std::size_t days;
    };
    for (const auto& c : std::vector<Case>{
             // Three all-day days: 10–12 March, in the west too.
             {"America/Los_Angeles", allDay("a", "2026-03-10T00:00:00Z", "2026-03-13T00:00:00Z", "#0a0000"),
              {"2026-03-10", "2026-03-11", "2026-03-12"}, {"2026-03-09", "2026-03-13"}, 3},
             {"Asia/Tokyo", allDay("a", "2026-03-10T00:00:00Z", "2026-03-13T00:00:00Z", "#0a0000"),
              {"2026-03-10", "2026-03-12"}, {"2026-03-09", "2026-03-13"}, 3},
             // Overnight across a month end: both days.
             {"Europe/Berlin", timed("b", "2026-01-31T22:00:00+01:00", "2026-02-01T02:00:00+01:00", "#0b0000"),
              {"2026-01-31", "2026-02-01"}, {"2026-02-02"}, 2},
             // Ending exactly at midnight: its start day only.
             {"Europe/Berlin", timed("c", "2026-01-05T22:00:00+01:00", "2026-01-06T00:00:00+01:00", "#0c0000"),
              {"2026-01-05"}, {"2026-01-06"}, 1},
             // Across the autumn change in New York.
             {"America/New_York", timed("d", "2026-10-31T20:00:00-04:00", "2026-11-02T09:00:00-05:00", "#0d0000"),
              {"2026-10-31", "2026-11-01", "2026-11-02"}, {"2026-11-03"}, 3},
             // 90 all-day days from 1 January: the first 60 only (to 1 March).
             {"UTC", allDay("e", "2026-01-01T00:00:00Z", "2026-04-01T00:00:00Z", "#0e0000"),
              {"2026-01-01", "2026-03-01"}, {"2026-03-02", "2026-03-31"}, 60},
             // From a day that starts after a skipped midnight (Santiago,
             // 6 September 2026, 01:00): the next day is marked too.
             {"America/Santiago", allDay("g", "2026-09-06T00:00:00Z", "2026-09-08T00:00:00Z", "#100000"),
              {"2026-09-06", "2026-09-07"}, {"2026-09-08"}, 2},
             {"America/Santiago", timed("h", "2026-09-06T10:00:00-03:00", "2026-09-07T10:00:00-03:00", "#110000"),
              {"2026-09-06", "2026-09-07"}, {"2026-09-05", "2026-09-08"}, 2},
             // An end before the start adds nothing.
             {"UTC", allDay("f", "2026-01-05T00:00:00Z", "2026-01-05T00:00:00Z", "#0f0000"), {}, {"2026-01-05"}, 0},
         }) {
        // The zone is pinned per case, and setEvents replaces the previous case's event.
        platform::ScopedDateEnvironment pin("en_US", c.zone);
        model.setEvents({c.event});
        for (const auto& key : c.marked)
            EXPECT_EQ(dotsOn(key).size(), 1u) << c.zone << " " << key;
        for (const auto& key : c.unmarked)
            EXPECT_TRUE(dotsOn(key).empty()) << c.zone << " " << key;
        // The map size counts every marked day, including days the lists above leave unnamed, such
        // as 11 March in Tokyo.
        EXPECT_EQ(model.densityDotsByDay().size(), c.days) << c.zone << " " << c.event.id;
    }
}

TEST_F(TrayModelSchedule, DerivedListsFollowTheFilter)
{
    platform::ScopedDateEnvironment pin("en_US", "UTC");
    auto hidden = timed("h", "2026-01-05T08:00:00Z", "2026-01-05T09:00:00Z", "#ff0000");
    hidden.accountId = "A";
    hidden.calendarIds = {"c"};
    model.setEvents({hidden, timed("v", "2026-01-07T08:00:00Z", "2026-01-07T09:00:00Z")});
    EXPECT_EQ(model.groupedScheduleDays().size(), 2u);
    // Hiding calendar c removes h from the groups, the feed and the dots alike.
    model.toggleCalendar({"c", "A", "", ""});
    EXPECT_EQ(model.groupedScheduleDays().size(), 1u);
    EXPECT_EQ(describe(model.scheduleFeedItems()), std::vector<std::string>{"day 2026-01-07"});
    EXPECT_TRUE(dotsOn("2026-01-05").empty());
}

// prepareForPresentation clears the hover and moves a selection or scroll target on another day to
// now. A displayed month inside the current month is kept, with no onEnsureRange call.
TEST_F(TrayModelSchedule, PrepareForPresentationReturnsToToday)
{
    platform::ScopedDateEnvironment pin("en_US", "America/New_York");
    const double now = clock.now();
    model.setHoveredDate(now + 5 * 86400);
    model.setSelectedDate(now - 86400);
    model.setRequestedScrollDate(now - 7 * 86400);
    const double sameMonth = now + 3600; // 2026-01-01 06:00 local
    model.setDisplayedMonthDate(sameMonth);
    int calls = 0;
    model.onEnsureRange = [&](double) { ++calls; };
    model.prepareForPresentation();
    EXPECT_EQ(model.hoveredDate(), std::nullopt);
    EXPECT_EQ(model.selectedDate(), now);
    EXPECT_EQ(model.requestedScrollDate(), now);
    EXPECT_EQ(model.displayedMonthDate(), sameMonth);
    // No month change happened, so no range request is made.
    EXPECT_EQ(calls, 0);
    // Within today they stay; another month moves.
    model.setSelectedDate(now + 60);
    model.setDisplayedMonthDate(now - 40 * 86400);
    model.prepareForPresentation();
    // A selection already within today stays put, while a displayed month 40 days back moves to
    // now.
    EXPECT_EQ(model.selectedDate(), now + 60);
    EXPECT_EQ(model.displayedMonthDate(), now);
}

} // namespace
