// The sidebar model on a manual clock with the date environment pinned:
// the strip, the view changes, the 30-day spacing of event requests, the
// host grid geometry with its bounds and dead band, day steps, the actions
// it raises for the tray model's callbacks, and the mini month's weeks.
#include "CalvoraHelperLib/Sidebar/SidebarModel.h"

#include "Platform/DateEnvironment.h"
#include "Platform/DateFormatter.h"
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvora {
namespace {

using testing::at;

// These values feed the geometry cases below to check that non-finite reports fall back to the
// defaults.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A fresh sidebar model over a tray model, pinned to Berlin time, with every action and range
// request recorded.
class SidebarModelTest : public ::testing::Test {
protected:
    // The Thai subclass passes its own locale here, and the time zone stays Berlin in both cases.
    explicit SidebarModelTest(const char* locale = "en_US") : dates(locale, "Europe/Berlin") {}

    platform::ScopedDateEnvironment dates;
    testing::TrayModelFixture tray;
    bool clockSet = (tray.clock.set(at("2025-03-12T10:00:00+01:00")), true);
    // Holds the live model. Each make() replaces it and destroys the previous one.
    std::unique_ptr<SidebarModel> owned;
    std::vector<std::pair<std::string, std::string>> actions;
    std::vector<double> ensured;
    // Bound to the first model. Tests that call make() again use the reference make() returns.
    SidebarModel& model = make();

    // Every model made here records into the same actions and ensured vectors, so loops clear them
    // before making a fresh model.
    SidebarModel& make()
    {
        owned = std::make_unique<SidebarModel>(tray.model, tray.clock);
        owned->onAction = [this](const std::string& a, const std::string& p) { actions.emplace_back(a, p); };
        owned->onEnsureRange = [this](double date) { ensured.push_back(date); };
        return *owned;
    }

    // Lists the strip's day ids, marking the selected day with "*", e.g. "2025-03-12*".
    std::vector<std::string> stripIds() const
    {
        std::vector<std::string> ids;
        for (const auto& day : model.currentWeekDays())
            ids.push_back(day.id + (day.isSelected ? "*" : ""));
        return ids;
    }

    // Formats an instant as its day key in the current zone, e.g. "2025-03-12", so checks do not
    // depend on the time of day.
    std::string dayKey(double instant) const
    {
        return platform::DayKeyFormatter(platform::currentTimeZone()).format(instant);
    }
};

// With first weekday 1, the week of Wednesday 12 March runs from Sunday the 9th, so today is index
// 3. The grid starts at hour height 48, grid top 148, height 600, card top 64 and scroll 0, and no
// report has arrived yet.
TEST_F(SidebarModelTest, ANewModelShowsTheDayLayoutOnTodaysWeekWithTheDefaultGeometry)
{
    EXPECT_EQ(model.viewMode(), SidebarViewMode::day);
    EXPECT_EQ(model.gcalTimeframe(), "day");
    EXPECT_EQ(model.selectedDate(), tray.clock.now());
    EXPECT_EQ(model.anchorDate(), tray.clock.now());
    EXPECT_EQ(model.displayedMonthDate(), tray.clock.now());
    EXPECT_EQ(stripIds(), (std::vector<std::string>{"2025-03-09", "2025-03-10", "2025-03-11", "2025-03-12*",
                                                    "2025-03-13", "2025-03-14", "2025-03-15"}));
    EXPECT_TRUE(model.currentWeekDays()[3].isToday);
    EXPECT_EQ(model.currentWeekDays()[3].dayLetter, "W");
    EXPECT_EQ(model.currentWeekDays()[3].dayNumber, "12");
    EXPECT_EQ(std::vector<double>({model.gridHourHeight(), model.gcalGridTop(), model.gcalGridHeight(),
                                   model.gcalCardTop(), model.gridScrollY()}),
              std::vector<double>({48, 148, 600, 64, 0}));
    EXPECT_FALSE(model.hasReceivedScroll());
}

// A hover set before the view change is cleared by it. "Week" is stored as "week", and first
// weekday 2 moves the strip to Monday 10 through Sunday 16.
TEST_F(SidebarModelTest, AWeekViewChangeTakesTheTimeframeInLowerCaseAndTheFirstWeekday)
{
    model.hoverScheduleDate(at("2025-03-20T12:00:00+01:00"));
    model.setViewMode(SidebarViewMode::week, at("2025-03-12T00:00:00+01:00"), "Week", 2);
    EXPECT_EQ(model.gcalTimeframe(), "week");
    EXPECT_EQ(model.firstWeekday(), 2);
    EXPECT_EQ(dayKey(model.selectedDate()), "2025-03-12");
    // The requested scroll date and the displayed month both follow the new anchor, and the
    // selected day stays 12 March.
    EXPECT_EQ(model.requestedScrollDate(), model.anchorDate());
    EXPECT_EQ(model.displayedMonthDate(), model.anchorDate());
    EXPECT_FALSE(model.hoveredDate());
    EXPECT_EQ(stripIds(), (std::vector<std::string>{"2025-03-10", "2025-03-11", "2025-03-12*", "2025-03-13",
                                                    "2025-03-14", "2025-03-15", "2025-03-16"}));
    EXPECT_TRUE(ensured.empty());
    EXPECT_TRUE(actions.empty()) << "a view change sends no action";
}

// Without an anchor, the old anchor is kept and selected. First weekday 0, and later 8, leave the
// earlier 1 in place.
TEST_F(SidebarModelTest, AScheduleViewChangeWithoutAnchorAsksForEventsAroundTheOldAnchor)
{
    auto anchor = model.anchorDate();
    model.setViewMode(SidebarViewMode::fantastical, std::nullopt, "schedule", 0);
    EXPECT_EQ(model.firstWeekday(), 1);
    EXPECT_EQ(model.anchorDate(), anchor);
    EXPECT_EQ(model.selectedDate(), anchor);
    // The schedule timeframe asks once for events around the anchor.
    EXPECT_EQ(ensured, std::vector<double>{anchor});
    // With no timeframe given, the timeframe becomes "fantastical" rather than keeping "schedule".
    model.setViewMode(SidebarViewMode::fantastical, std::nullopt, std::nullopt, 8);
    EXPECT_EQ(model.gcalTimeframe(), "fantastical");
    EXPECT_EQ(model.firstWeekday(), 1);
}

// In "schedule" and "agenda", a second request is sent only when it is at least 30 days from the
// last, in either direction. 29 days, or 30 days less one second, is dropped. "week" sends nothing
// and remembers no date.
TEST_F(SidebarModelTest, EventRequestsAreSpacedByThirtyDaysInTheScheduleTimeframeOnly)
{
    const double day = 86400;
    struct Case {
        const char* timeframe;
        double secondDistance;
        std::size_t requests;
    };
    for (auto c : {Case{"schedule", 29 * day, 1}, Case{"agenda", 30 * day, 2}, Case{"schedule", -30 * day, 2},
                   Case{"schedule", 30 * day - 1, 1}, Case{"week", 60 * day, 0}}) {
        SCOPED_TRACE(std::string(c.timeframe) + " " + std::to_string(c.secondDistance));
        // Cleared both before and after the view change, because switching to a schedule timeframe
        // itself requests events around the anchor.
        ensured.clear();
        auto& fresh = make();
        fresh.setViewMode(SidebarViewMode::day, std::nullopt, c.timeframe, std::nullopt);
        ensured.clear();
        // Years from the 2025 anchor, so the anchor's own request does not suppress this one.
        double first = at("2020-03-01T00:00:00Z"); // far from the anchor's own request
        fresh.requestMoreEvents(first);
        fresh.requestMoreEvents(first + c.secondDistance);
        EXPECT_EQ(ensured.size(), c.requests);
        if (c.requests == 0) {
            EXPECT_FALSE(fresh.lastEnsuredRangeDate());
        }
    }
}

// The scroll offset is the hour times the held hour height.
TEST_F(SidebarModelTest, HostGridGeometryPassesItsBoundsAndTheHalfPointDeadBand)
{
    struct Case {
        double hour, hourHeight, gridTop, gridHeight, cardTop;
        std::vector<double> expected; // hourHeight, gridTop, gridHeight, cardTop, scrollY
    };
    const Case cases[] = {
        {7.5, 20, 50, 100, 30, {48, 148, 600, 30, 360}},
        {2, 60, 148.4, 600, 64, {60, 148, 600, 64, 120}},
        {2, 48.4, 148.6, 600.5, 29.9, {48, 148.6, 600, 64, 96}},
        {kNaN, kNaN, kNaN, kNaN, kNaN, {48, 148, 600, 64, 0}},
        {kInfinity, kInfinity, kInfinity, kInfinity, kInfinity, {48, 148, 600, 64, 0}},
        {1, -kInfinity, 200, kNaN, 40, {48, 200, 600, 40, 48}},
    };
    for (const auto& c : cases) {
        auto& fresh = make();
        fresh.setScrollPosition(c.hour, c.hourHeight, c.gridTop, c.gridHeight, c.cardTop);
        SCOPED_TRACE(c.hour);
        // The received flag is set even when every value is rejected.
        EXPECT_TRUE(fresh.hasReceivedScroll());
        EXPECT_EQ(std::vector<double>({fresh.gridHourHeight(), fresh.gcalGridTop(), fresh.gcalGridHeight(),
                                       fresh.gcalCardTop(), fresh.gridScrollY()}),
                  c.expected);
    }
}

// Each report announces a change once, even when every value stays inside its dead band.
TEST_F(SidebarModelTest, ARepeatedGridReportWritesOnlyTheReceivedFlag)
{
    model.setScrollPosition(3, 60, 150, 700, 70);
    int announcements = 0;
    model.objectWillChange.subscribe([&] { ++announcements; });
    model.setScrollPosition(3, 60, 150, 700, 70);
    EXPECT_EQ(announcements, 1);
    // 3.005 × 60 = 180.3 is within half a point of 180, so the held scroll stays at 180.
    model.setScrollPosition(3.005, 60.4, 150.2, 700, 70); // scroll 180.3: within half a point
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(model.gridScrollY(), 180);
}

// Anchored on Saturday 15 March, the week strip ends there, so stepping forward does nothing and
// sends nothing. Stepping back sends the 14th.
TEST_F(SidebarModelTest, DaySteppingStaysInsideTheStripOfTheWeekLayout)
{
    model.setViewMode(SidebarViewMode::week, at("2025-03-15T00:00:00+01:00"), "week", 1);
    EXPECT_FALSE(model.canSelectNextDay());
    model.selectNextDay();
    EXPECT_TRUE(actions.empty());
    model.selectPreviousDay();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], std::make_pair(std::string("sidebarSelectDate"), std::string("2025-03-14")));

    // In the day layout, the step crosses into the next week, and the strip rebuilds to start on
    // Sunday the 16th.
    model.setViewMode(SidebarViewMode::day, at("2025-03-15T00:00:00+01:00"), "day", 1);
    model.selectNextDay();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].second, "2025-03-16");
    EXPECT_EQ(stripIds().front(), "2025-03-16*") << "the strip follows the selection into the next week";
}

// Anchored at 23:00 on the 12th, the four-day strip starts on that day. Two steps select the 14th
// without moving the strip's start.
TEST_F(SidebarModelTest, TheFourDayStripBeginsOnTheAnchorWhateverDayIsSelected)
{
    // With no timeframe given, fourDay mode gets "fourday".
    model.setViewMode(SidebarViewMode::fourDay, at("2025-03-12T23:00:00+01:00"), std::nullopt, std::nullopt);
    model.selectNextDay();
    model.selectNextDay();
    // Called explicitly so the strip reflects both steps before it is read.
    model.recomputeWeekDays();
    EXPECT_EQ(stripIds(), (std::vector<std::string>{"2025-03-12", "2025-03-13", "2025-03-14*", "2025-03-15"}));
    EXPECT_EQ(model.gcalTimeframe(), "fourday");
}

// Toggling the only calendar sends the account and calendar pair as JSON. Showing all sends "[]",
// and the completed-task setting sends "false".
TEST_F(SidebarModelTest, TheTrayModelsFilterAndCompletedTaskChangesLeaveAsSidebarActions)
{
    tray.update(R"({"accounts":[{"id":"a","name":"A"}],"calendars":[{"id":"c","accountId":"a","name":"C"}]})");
    auto calendar = tray.model.availableCalendars().at(0);
    tray.model.toggleCalendar(calendar);
    tray.model.showAllCalendars();
    tray.model.setShowCompletedTasks(false);
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, std::string>>{
                           {"sidebarFilterChanged", R"([{"accountId":"a","calendarId":"c"}])"},
                           {"sidebarFilterChanged", "[]"},
                           {"sidebarSetShowCompletedTasks", "false"}}));
}

// Destroying the model leaves its callbacks on the tray model, but later tray changes record
// nothing.
TEST_F(SidebarModelTest, AGoneModelNoLongerReportsTheTrayModelsChanges)
{
    owned.reset(); // the tray model keeps the callbacks the model installed
    tray.model.setShowCompletedTasks(true);
    tray.model.showAllCalendars();
    EXPECT_TRUE(actions.empty());
}

// March 2025 begins on a Saturday, so a Sunday-first grid starts Feb 23 and ends Apr 5. February
// 2026 begins on a Sunday and has 28 days, so it fills exactly four Sunday-first weeks.
TEST_F(SidebarModelTest, TheMiniMonthShowsWholeWeeksForTheFirstWeekday)
{
    struct Case {
        const char* day;
        int firstWeekday;
        const char* gridStart;
        const char* gridEnd;
    };
    // The 30 March case gives the same grid as 12 March, so the grid depends on the month, not the
    // day.
    for (auto c : {Case{"2025-03-12", 1, "2025-02-23", "2025-04-05"}, Case{"2025-03-12", 2, "2025-02-24", "2025-04-06"},
                   Case{"2026-02-10", 1, "2026-02-01", "2026-02-28"}, Case{"2026-02-10", 2, "2026-01-26", "2026-03-01"},
                   Case{"2025-03-30", 1, "2025-02-23", "2025-04-05"}}) {
        SCOPED_TRACE(std::string(c.day) + " " + std::to_string(c.firstWeekday));
        auto anchor = platform::DayKeyFormatter(platform::currentTimeZone()).parse(c.day);
        model.setViewMode(SidebarViewMode::fantastical, anchor, "month", c.firstWeekday);
        auto range = model.displayedMonthGridRange();
        ASSERT_TRUE(range);
        EXPECT_EQ(dayKey(range->first), c.gridStart);
        EXPECT_EQ(dayKey(range->second), c.gridEnd);
    }
}

// In the month timeframe, stepping from 31 January clamps to 28 February. Stepping back twice
// keeps day 28, giving 28 December, and no events are requested.
TEST_F(SidebarModelTest, MonthStepsAreFreeInTheMonthTimeframeAndBoundedInTheSchedule)
{
    model.setViewMode(SidebarViewMode::fantastical, at("2025-01-31T12:00:00+01:00"), "month", 1);
    model.nextMonth();
    EXPECT_EQ(dayKey(model.displayedMonthDate()), "2025-02-28");
    model.previousMonth();
    model.previousMonth();
    EXPECT_EQ(dayKey(model.displayedMonthDate()), "2024-12-28");
    EXPECT_TRUE(ensured.empty());

    // Under "schedule" in this setup, neither step is allowed, and nextMonth leaves the displayed
    // date on 31 January.
    model.setViewMode(SidebarViewMode::fantastical, at("2025-01-31T12:00:00+01:00"), "schedule", 1);
    EXPECT_FALSE(model.canStepToNextMonth());
    EXPECT_FALSE(model.canStepToPreviousMonth());
    model.nextMonth();
    EXPECT_EQ(dayKey(model.displayedMonthDate()), "2025-01-31");
}

// In the schedule, hovering moves the displayed month to the hovered day, and clearing the hover
// does not move it back. The highlight returns to the selection.
TEST_F(SidebarModelTest, HoveringTheAgendaMovesTheMonthOnlyInTheSchedule)
{
    model.setViewMode(SidebarViewMode::fantastical, at("2025-03-10T12:00:00+01:00"), "schedule", 1);
    model.hoverScheduleDate(at("2025-04-02T12:00:00+02:00"));
    model.hoverScheduleDate(std::nullopt);
    EXPECT_EQ(dayKey(model.displayedMonthDate()), "2025-04-02");
    EXPECT_EQ(model.highlightedDate(), model.selectedDate());

    // In week mode, hovering moves only the highlight and leaves the displayed month on the
    // anchor.
    model.setViewMode(SidebarViewMode::week, at("2025-03-10T12:00:00+01:00"), "week", 1);
    model.hoverScheduleDate(at("2025-04-02T12:00:00+02:00"));
    EXPECT_EQ(dayKey(model.displayedMonthDate()), "2025-03-10");
    EXPECT_EQ(dayKey(model.highlightedDate()), "2025-04-02");
}

class SidebarModelThaiTest : public SidebarModelTest {
protected:
    SidebarModelThaiTest() : SidebarModelTest("th_TH") {}
};

// With th_TH, day keys and the payloads built from them still use the Gregorian year 2025 in ASCII
// digits.
TEST_F(SidebarModelThaiTest, DayKeysAreGregorianWithAsciiDigitsInAThaiLocale)
{
    EXPECT_EQ(model.currentWeekDays().at(0).id.substr(0, 4), "2025");
    model.setViewMode(SidebarViewMode::day, at("2025-03-12T00:00:00+01:00"), "day", 1);
    model.selectNextDay();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].second, "2025-03-13");
}

} // namespace
} // namespace calvora
