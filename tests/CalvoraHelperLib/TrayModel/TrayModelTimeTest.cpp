/*
 * Checks the tray model's time logic: which event is in progress, which one comes next within the
 * local day or a minute window, and where the schedule next changes. It also checks month
 * navigation and its throttled range requests. Each fixture pins a locale and time zone before it
 * builds a calendar, so day ends and month steps do not depend on the machine. Events are built
 * directly or by hand-set fields, then queried at fixed instants.
 */
#include "Platform/DateEnvironment.h"
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

namespace {

using calvora::TrayEvent;
using calvora::TrayModel;
using calvora::testing::at;

// Only the id and times are set, so every other field keeps the TrayEvent default.
TrayEvent timed(const std::string& id, const char* start, const char* end)
{
    TrayEvent event;
    event.id = id;
    event.startTime = at(start);
    event.endTime = at(end);
    return event;
}

std::string idOf(const std::optional<TrayEvent>& event) { return event ? event->id : "-"; }
// Joins the id and the minutes into one string, so a single comparison checks both, and an absent
// result shows as "-".
std::string idOf(const std::optional<TrayModel::UpcomingEvent>& next)
{
    return next ? next->event.id + " " + std::to_string(next->minutesUntil) : "-";
}

class TrayModelTime : public ::testing::Test, public calvora::testing::TrayModelFixture {
protected:
    platform::ScopedDateEnvironment pin{"en_US", "Europe/Berlin"};
    // This member is declared after pin, so it is built after the zone is pinned and reflects
    // Europe/Berlin.
    platform::Calendar calendar = platform::Calendar::current();
};

// The start is inclusive and the end exclusive. Among equal starts, the first event listed (nine
// before nineB) wins, and a later start (ten) takes over once it begins.
TEST_F(TrayModelTime, ActiveEventIsTheLatestStartInProgress)
{
    model.setEvents({timed("nine", "2026-01-06T09:00:00+01:00", "2026-01-06T11:00:00+01:00"),
                     timed("nineB", "2026-01-06T09:00:00+01:00", "2026-01-06T11:00:00+01:00"),
                     timed("ten", "2026-01-06T10:00:00+01:00", "2026-01-06T11:00:00+01:00")});
    struct Case {
        const char* now;
        const char* active;
    };
    for (auto c : {Case{"2026-01-06T08:59:59+01:00", "-"}, Case{"2026-01-06T09:00:00+01:00", "nine"},
                   Case{"2026-01-06T09:59:59+01:00", "nine"}, Case{"2026-01-06T10:00:00+01:00", "ten"},
                   Case{"2026-01-06T10:59:59+01:00", "ten"}, Case{"2026-01-06T11:00:00+01:00", "-"}})
        EXPECT_EQ(idOf(model.activeEvent(at(c.now))), c.active) << c.now;
}

// The all-day event, the completed task and the event on the disabled calendar are all skipped.
// The task with response status 1 still counts: it starts 110 minutes after 10:10 and gives the
// only transition, because the 10:30 ends of the skipped events do not count.
TEST_F(TrayModelTime, AllDayCompletedAndHiddenNeverCount)
{
    auto allDay = timed("allDay", "2026-01-06T00:00:00Z", "2026-01-07T00:00:00Z");
    allDay.isAllDay = true;
    auto task = timed("task", "2026-01-06T10:00:00+01:00", "2026-01-06T10:30:00+01:00");
    task.eventType = 9;
    task.isCompleted = true;
    auto hidden = timed("hidden", "2026-01-06T10:00:00+01:00", "2026-01-06T10:30:00+01:00");
    hidden.accountId = "A";
    hidden.calendarIds = {"c"};
    auto declinedTask = timed("openTask", "2026-01-06T12:00:00+01:00", "2026-01-06T12:30:00+01:00");
    declinedTask.eventType = 9;
    declinedTask.myResponseStatus = 1;
    model.setEvents({allDay, task, hidden, declinedTask});
    // This pair matches hidden's account "A" and calendar "c".
    model.setDisabledCalendars({{"A", "c"}});
    const double now = at("2026-01-06T10:10:00+01:00");
    EXPECT_EQ(idOf(model.activeEvent(now)), "-");
    EXPECT_EQ(idOf(model.upcomingEvent(std::nullopt, now, calendar)), "openTask 110");
    EXPECT_EQ(model.nextScheduleTransitionDate(now), at("2026-01-06T12:00:00+01:00"));
}

// Minutes are truncated: 23:30 to 23:59:59 gives 29, and 240.5 minutes gives 240. A start past
// midnight, 241 minutes away, or exactly at now is not upcoming, and a window of 0 still accepts a
// start 45 seconds later.
TEST_F(TrayModelTime, UpcomingEndsWithTheDayAndTheWindow)
{
    struct Case {
        const char* now;
        const char* start;
        std::optional<std::int64_t> within;
        const char* expected;
    };
    for (auto c : std::vector<Case>{
             {"2026-01-06T23:30:00+01:00", "2026-01-06T23:59:59+01:00", std::nullopt, "e 29"},
             {"2026-01-06T23:30:00+01:00", "2026-01-07T00:10:00+01:00", std::nullopt, "-"},
             {"2026-01-06T10:00:00+01:00", "2026-01-06T14:01:00+01:00", 240, "-"},
             {"2026-01-06T10:00:00+01:00", "2026-01-06T14:00:30+01:00", 240, "e 240"},
             {"2026-01-06T10:00:00+01:00", "2026-01-06T10:00:45+01:00", 0, "e 0"},
             {"2026-01-06T10:00:00+01:00", "2026-01-06T10:01:59+01:00", std::nullopt, "e 1"},
             {"2026-01-06T10:00:00+01:00", "2026-01-06T10:00:00+01:00", std::nullopt, "-"},
         }) {
        // The end is fixed far ahead so that only the start varies between cases.
        model.setEvents({timed("e", c.start, "2026-01-08T00:00:00+01:00")});
        EXPECT_EQ(idOf(model.upcomingEvent(c.within, at(c.now), calendar)), c.expected) << c.now << " " << c.start;
    }
}

// Only the earliest start is considered. With a 299-minute window, "first" at 300 minutes fails
// and nothing is returned, even though other events exist.
TEST_F(TrayModelTime, UpcomingNeverTriesALaterCandidate)
{
    model.setEvents({timed("first", "2026-01-06T15:00:00+01:00", "2026-01-06T16:00:00+01:00"),
                     timed("tie", "2026-01-06T15:00:00+01:00", "2026-01-06T15:30:00+01:00"),
                     timed("later", "2026-01-06T16:00:00+01:00", "2026-01-06T17:00:00+01:00")});
    const double now = at("2026-01-06T10:00:00+01:00");
    EXPECT_EQ(idOf(model.upcomingEvent(300, now, calendar)), "first 300");
    EXPECT_EQ(idOf(model.upcomingEvent(299, now, calendar)), "-");
}

TEST_F(TrayModelTime, EndOfDayFollowsTheZoneAcrossDaylightSaving)
{
    // This nested pin overrides the fixture's Berlin pin. The later Tokyo pin overrides it again
    // until the test ends.
    platform::ScopedDateEnvironment newYork("en_US", "America/New_York");
    auto local = platform::Calendar::current();
    // On the 23-hour day of the spring change the day still ends at 23:59:59 local.
    model.setEvents({timed("late", "2026-03-08T23:59:00-04:00", "2026-03-09T00:30:00-04:00")});
    // From 00:30 EST to 23:59 EDT is 22 hours 29 minutes, which is 1349 minutes, because the day
    // lost an hour.
    EXPECT_EQ(idOf(model.upcomingEvent(std::nullopt, at("2026-03-08T00:30:00-05:00"), local)), "late 1349");
    // Tokyo (east of UTC): 23:00 local is still today there.
    platform::ScopedDateEnvironment tokyo("en_US", "Asia/Tokyo");
    model.setEvents({timed("tokyo", "2026-01-06T23:00:00+09:00", "2026-01-06T23:30:00+09:00")});
    EXPECT_EQ(idOf(model.upcomingEvent(std::nullopt, at("2026-01-06T01:00:00+09:00"), platform::Calendar::current())),
              "tokyo 1320");
    // With the New York calendar the same instant falls on the previous local day, so the event
    // lies beyond that day's end: the day boundary comes from the calendar argument.
    EXPECT_EQ(idOf(model.upcomingEvent(std::nullopt, at("2026-01-06T01:00:00+09:00"), local)), "-");
}

// An event in progress is reported with 0 minutes ahead of one starting in 5. heroNextEvent reads
// the fixture clock, and these cases show it stops at 240 minutes.
TEST_F(TrayModelTime, NextAndHeroPreferTheEventInProgress)
{
    model.setEvents({timed("long", "2026-01-01T06:00:00+01:00", "2026-01-01T18:00:00+01:00"),
                     timed("soon", "2026-01-01T11:05:00+01:00", "2026-01-01T11:30:00+01:00")});
    clock.set(at("2026-01-01T11:00:00+01:00"));
    EXPECT_EQ(idOf(model.nextEvent(5, clock.now(), calendar)), "long 0");
    EXPECT_EQ(idOf(model.heroNextEvent()), "long 0");
    clock.set(at("2026-01-01T05:00:00+01:00"));
    EXPECT_EQ(idOf(model.heroNextEvent()), "long 60");
    clock.set(at("2026-01-01T01:59:00+01:00"));
    EXPECT_EQ(idOf(model.heroNextEvent()), "-"); // 241 minutes away
    clock.set(at("2026-01-01T02:00:00+01:00"));
    EXPECT_EQ(idOf(model.heroNextEvent()), "long 240");
}

// Each result is fed back as the next query. Every start and end is returned once, in order
// (Berlin is UTC+1), and the loop stops when no later transition remains.
TEST_F(TrayModelTime, TransitionsAreStrictlyLaterStartsAndEnds)
{
    model.setEvents({timed("a", "2026-01-06T10:00:00+01:00", "2026-01-06T11:00:00+01:00"),
                     timed("b", "2026-01-06T10:30:00+01:00", "2026-01-06T12:00:00+01:00"),
                     timed("tomorrow", "2026-01-09T10:00:00+01:00", "2026-01-09T11:00:00+01:00")});
    std::vector<std::string> seen;
    std::optional<double> after = at("2026-01-06T09:00:00+01:00");
    while ((after = model.nextScheduleTransitionDate(*after)))
        seen.push_back(platform::iso8601::formatUTC(*after));
    EXPECT_EQ(seen, (std::vector<std::string>{"2026-01-06T09:00:00Z", "2026-01-06T09:30:00Z", "2026-01-06T10:00:00Z",
                                              "2026-01-06T11:00:00Z", "2026-01-09T09:00:00Z", "2026-01-09T10:00:00Z"}));
}

class TrayModelNavigation : public ::testing::Test, public calvora::testing::TrayModelFixture {
protected:
    // Records each date the model asks to have loaded, so the tests can check the throttle.
    TrayModelNavigation()
    {
        model.onEnsureRange = [this](double date) { requested.push_back(date); };
    }
    platform::ScopedDateEnvironment pin{"en_US", "America/Los_Angeles"};
    std::vector<double> requested;
};

// The 31st clamps to the 28th, and later steps keep the 28th at local noon across the
// daylight-saving change. Requests are made only 30 or more days after the last one. Month steps
// change neither the selection nor the scroll target.
TEST_F(TrayModelNavigation, MonthStepsClampAndRequestRanges)
{
    model.setDisplayedMonthDate(at("2026-01-31T12:00:00-08:00"));
    model.nextMonth();
    EXPECT_EQ(model.displayedMonthDate(), at("2026-02-28T12:00:00-08:00"));
    EXPECT_EQ(model.displayedMonthTitle(), "February 2026");
    model.nextMonth(); // 28 days after the last request: throttled, not recorded
    EXPECT_EQ(model.displayedMonthDate(), at("2026-03-28T12:00:00-07:00"));
    model.nextMonth();
    EXPECT_EQ(requested, (std::vector<double>{at("2026-02-28T12:00:00-08:00"), at("2026-04-28T12:00:00-07:00")}));
    model.previousMonth();
    model.previousMonth();
    model.previousMonth();
    EXPECT_EQ(model.displayedMonthDate(), at("2026-01-28T12:00:00-08:00"));
    EXPECT_EQ(requested.back(), at("2026-01-28T12:00:00-08:00"));
    EXPECT_EQ(model.selectedDate(), clock.now());
    EXPECT_EQ(model.requestedScrollDate(), std::nullopt);
}

// Without a callback the request still moves the throttle's reference date. 29 days 23 hours is
// too close. Exactly 30 days (base minus 30 days) is requested. 10 days later is skipped. Base is
// requested again, being 30 days from the new reference.
TEST_F(TrayModelNavigation, RangeThrottleMeasuresFromTheLastRequest)
{
    const double day = 86400, base = at("2026-06-01T00:00:00Z");
    model.onEnsureRange = nullptr;
    model.requestMoreEvents(base); // recorded without a callback
    model.onEnsureRange = [this](double date) { requested.push_back(date); };
    model.requestMoreEvents(base + 29 * day + 23 * 3600);
    model.requestMoreEvents(base - 30 * day);
    model.requestMoreEvents(base - 30 * day + 10 * day);
    model.requestMoreEvents(base);
    EXPECT_EQ(requested, (std::vector<double>{base - 30 * day, base}));
    EXPECT_EQ(model.lastEnsuredRangeDate(), base);
}

// Scrolling sets the selection and scroll target without a range request. Selecting moves the
// displayed month and requests a range but leaves the scroll target. Hovering moves the month and
// the highlight without a request, and clearing it returns the highlight to the selection but
// keeps the month. Jumping to today resets all three and requests a range.
TEST_F(TrayModelNavigation, ScrollSelectAndHoverFollowTheMonth)
{
    const double now = clock.now(); // 2026-01-01 02:00 local
    model.requestScrollTo(now + 86400);
    EXPECT_EQ(model.selectedDate(), now + 86400);
    EXPECT_EQ(model.requestedScrollDate(), now + 86400);
    EXPECT_TRUE(requested.empty());

    const double february = at("2026-02-10T09:00:00-08:00");
    model.selectDate(february);
    EXPECT_EQ(model.selectedDate(), february);
    EXPECT_EQ(model.displayedMonthDate(), february);
    EXPECT_EQ(model.requestedScrollDate(), now + 86400);
    EXPECT_EQ(requested, std::vector<double>{february});

    const double march = at("2026-03-02T09:00:00-08:00");
    model.hoverScheduleDate(march);
    EXPECT_EQ(model.displayedMonthDate(), march);
    EXPECT_EQ(model.highlightedDate(), march);
    model.hoverScheduleDate(std::nullopt);
    EXPECT_EQ(model.hoveredDate(), std::nullopt);
    EXPECT_EQ(model.displayedMonthDate(), march);
    EXPECT_EQ(model.highlightedDate(), february);
    EXPECT_EQ(requested.size(), 1u);

    clock.set(at("2026-05-20T09:00:00-07:00"));
    model.jumpToToday();
    EXPECT_EQ(model.selectedDate(), clock.now());
    EXPECT_EQ(model.requestedScrollDate(), clock.now());
    EXPECT_EQ(model.displayedMonthDate(), clock.now());
    EXPECT_EQ(requested.back(), clock.now());
}

// The first toggle reports true, so the calendar starts expanded, and each call reports the state
// after the flip.
TEST_F(TrayModelNavigation, CollapseToggleReportsEachNewState)
{
    std::vector<bool> states;
    model.onCollapseToggled = [&](bool collapsed) { states.push_back(collapsed); };
    model.toggleCalendarCollapse();
    model.toggleCalendarCollapse();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

} // namespace
