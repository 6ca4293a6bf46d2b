/*
 * Tests how TrayModel decides what is shown: calendars the user hid, calendars silenced by the
 * Focus filter, completed tasks, and the callbacks and log lines that filter changes produce. The
 * tests use TrayModelFixture's model, a fake focus filter and trayLog(). Each test drives the
 * fake's silenced pairs and active flag, and reads its question counter. Filtered results are
 * cached, so a change inside the fake is seen only after the focus-filter revision is bumped.
 */
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using calvora::TrayCalendarItem;
using calvora::TrayEvent;
using calvora::TrayModel;

// Test event builder. In these cases a completed event of type 9 is what the completed-task
// setting removes, while a completed type-7 event stays.
TrayEvent event(const std::string& id, const std::string& account, std::vector<std::string> calendars,
                std::int64_t type = 0, bool completed = false)
{
    TrayEvent e;
    e.id = id;
    e.accountId = account;
    e.calendarIds = std::move(calendars);
    e.eventType = type;
    e.isCompleted = completed;
    return e;
}

class TrayModelFilter : public ::testing::Test, public calvora::testing::TrayModelFixture {
protected:
    // Collects ids in filteredEvents order, so expectations check both membership and order.
    std::vector<std::string> visibleIds()
    {
        std::vector<std::string> ids;
        for (const auto& e : model.filteredEvents())
            ids.push_back(e.id);
        return ids;
    }
};

struct FilterCase {
    const char* name;
    // Pairs are (account, calendar). A pair whose calendar equals the account id hides that whole
    // account, as the AccountRow case shows.
    TrayModel::HiddenCalendars hidden;
    std::set<std::pair<std::string, std::string>> silenced; // (account, calendar)
    bool showCompleted;
    std::vector<std::string> visible;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class TrayModelFilterRules : public ::testing::TestWithParam<FilterCase>,
                             public calvora::testing::TrayModelFixture {};

TEST_P(TrayModelFilterRules, KeepsWhatNoRuleDrops)
{
    // Seven events cover one, two and no calendars, finished and open type-9 tasks, a finished
    // type-7 event, and one event in account B.
    model.setEvents({event("plain", "A", {"c1"}), event("two", "A", {"c1", "c2"}), event("none", "A", {}),
                     event("doneTask", "A", {"c3"}, 9, true), event("openTask", "A", {"c3"}, 9, false),
                     event("doneFocus", "A", {"c3"}, 7, true), event("other", "B", {"c1"})});
    model.setDisabledCalendars(GetParam().hidden);
    focus.silenced = GetParam().silenced;
    // The fake only silences while active, so active follows whether the case lists any silenced
    // pair.
    focus.active = !focus.silenced.empty();
    model.setShowCompletedTasksValue(GetParam().showCompleted);
    std::vector<std::string> ids;
    for (const auto& e : model.filteredEvents())
        ids.push_back(e.id);
    EXPECT_EQ(ids, GetParam().visible);
}

// An event drops out when all its calendars are hidden, or all are silenced, but not when some are
// hidden and the rest silenced. An event with no calendars is dropped only by an account row.
// Completed type-9 events are dropped only when showCompleted is false.
INSTANTIATE_TEST_SUITE_P(Rules, TrayModelFilterRules, ::testing::Values(
    FilterCase{"NothingHidden", {}, {}, true, {"plain", "two", "none", "doneTask", "openTask", "doneFocus", "other"}},
    FilterCase{"CompletedTasksHidden", {}, {}, false, {"plain", "two", "none", "openTask", "doneFocus", "other"}},
    FilterCase{"OneOfTwoCalendarsHidden", {{"A", "c1"}}, {}, true,
               {"two", "none", "doneTask", "openTask", "doneFocus", "other"}},
    FilterCase{"BothCalendarsHidden", {{"A", "c1"}, {"A", "c2"}}, {}, true,
               {"none", "doneTask", "openTask", "doneFocus", "other"}},
    FilterCase{"AccountRowHidesWholeAccount", {{"A", "A"}}, {}, true, {"other"}},
    FilterCase{"HiddenInOtherAccountOnly", {{"B", "c1"}}, {}, true,
               {"plain", "two", "none", "doneTask", "openTask", "doneFocus"}},
    FilterCase{"HiddenAndSilencedDoNotCombine", {{"A", "c1"}}, {{"A", "c2"}}, true,
               {"two", "none", "doneTask", "openTask", "doneFocus", "other"}},
    FilterCase{"AllSilenced", {}, {{"A", "c1"}, {"A", "c2"}}, true,
               {"none", "doneTask", "openTask", "doneFocus", "other"}},
    FilterCase{"EmptyCalendarListSurvivesEverythingButAccountRow", {{"A", "c1"}, {"A", "c2"}, {"A", "c3"}},
               {{"A", "c1"}}, false, {"none", "other"}}));

// Items are built as (calendarId, accountId, name, color). Every toggle reports the whole hidden
// list sorted by account and then calendar, and logs the new count. Toggling z a second time
// un-hides it, leaving two.
TEST_F(TrayModelFilter, ToggleCalendarReportsTheSortedHiddenList)
{
    std::vector<TrayModel::SerialisedFilter> reports;
    model.onCalendarFilterChanged = [&](const TrayModel::SerialisedFilter& list) { reports.push_back(list); };
    model.toggleCalendar({"x", "b", "", ""});
    model.toggleCalendar({"z", "a", "", ""});
    model.toggleCalendar({"y", "a", "", ""});
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], (TrayModel::SerialisedFilter{{{"accountId", "b"}, {"calendarId", "x"}}}));
    EXPECT_EQ(reports[2], (TrayModel::SerialisedFilter{{{"accountId", "a"}, {"calendarId", "y"}},
                                                       {{"accountId", "a"}, {"calendarId", "z"}},
                                                       {{"accountId", "b"}, {"calendarId", "x"}}}));
    model.toggleCalendar({"z", "a", "", ""});
    EXPECT_EQ(reports.back().size(), 2u);
    EXPECT_EQ(trayLog(), (std::vector<std::string>{"Calendar filter changed; 1 hidden", "Calendar filter changed; 2 hidden",
                                                   "Calendar filter changed; 3 hidden", "Calendar filter changed; 2 hidden"}));
}

// With no calendars loaded, availableCalendars gives one row per account, so rows[0] is account
// A's row. Toggling it hides a1 even though a1's calendar "other" is not a listed row.
TEST_F(TrayModelFilter, AccountRowToggleHidesAndShowsTheAccount)
{
    update(R"({"accounts":[{"id":"A"},{"id":"B"}]})");
    model.setEvents({event("a1", "A", {"other"}), event("b1", "B", {})});
    auto rows = model.availableCalendars();
    model.toggleCalendar(rows[0]);
    EXPECT_EQ(visibleIds(), std::vector<std::string>{"b1"});
    EXPECT_FALSE(model.isCalendarVisible(rows[0]));
    model.toggleCalendar(rows[0]);
    EXPECT_EQ(visibleIds(), (std::vector<std::string>{"a1", "b1"}));
}

// showAllCalendars reports an empty list and logs, even on the first call when nothing was hidden.
TEST_F(TrayModelFilter, ShowAllCalendarsAlwaysLogsAndReports)
{
    std::vector<std::size_t> reports;
    model.onCalendarFilterChanged = [&](const TrayModel::SerialisedFilter& list) { reports.push_back(list.size()); };
    model.showAllCalendars();
    model.toggleCalendar({"c", "a", "", ""});
    model.showAllCalendars();
    EXPECT_TRUE(model.disabledCalendars().empty());
    EXPECT_EQ(reports, (std::vector<std::size_t>{0, 1, 0}));
    EXPECT_EQ(trayLog(), (std::vector<std::string>{"Showing all calendars", "Calendar filter changed; 1 hidden",
                                                   "Showing all calendars"}));
}

// Setting the current value still reports it. Once the callback is cleared, the setter still
// stores the value.
TEST_F(TrayModelFilter, ShowCompletedTasksReportsEvenWithoutChange)
{
    std::vector<bool> reports;
    model.onShowCompletedTasksChanged = [&](bool value) { reports.push_back(value); };
    model.setShowCompletedTasks(true);
    model.toggleShowCompletedTasks();
    model.toggleShowCompletedTasks();
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));
    model.onShowCompletedTasksChanged = nullptr;
    model.setShowCompletedTasks(false); // no callback: still stored
    EXPECT_FALSE(model.showCompletedTasks());
}

// A calendar the user hid is answered without asking the focus filter, so questions stay 0 while
// both are hidden. Once the user shows them, s is still invisible because Focus silences it.
// isFilteringCalendars counts Focus silencing, while isUserFilteringCalendars counts only
// user-hidden calendars.
TEST_F(TrayModelFilter, VisibilityAsksTheFocusFilterOnlyForShownCalendars)
{
    focus.active = true;
    focus.silenced = {{"A", "s"}};
    model.setDisabledCalendars({{"A", "h"}, {"A", "s"}});
    focus.questions = 0;
    EXPECT_FALSE(model.isCalendarVisible({"h", "A", "", ""}));
    EXPECT_FALSE(model.isCalendarVisible({"s", "A", "", ""}));
    EXPECT_EQ(focus.questions, 0);
    model.setDisabledCalendars({});
    EXPECT_TRUE(model.isCalendarVisible({"h", "A", "", ""}));
    EXPECT_FALSE(model.isCalendarVisible({"s", "A", "", ""}));
    EXPECT_TRUE(model.isSilencedByFocus({"s", "A", "", ""}));
    EXPECT_TRUE(model.isFilteringCalendars());
    EXPECT_FALSE(model.isUserFilteringCalendars());
    focus.active = false;
    EXPECT_FALSE(model.isFilteringCalendars());
}

TEST_F(TrayModelFilter, FocusChangeShowsAfterTheRevisionBump)
{
    model.setEvents({event("e", "A", {"c"})});
    EXPECT_EQ(visibleIds(), std::vector<std::string>{"e"});
    focus.active = true;
    focus.silenced = {{"A", "c"}};
    EXPECT_EQ(visibleIds(), std::vector<std::string>{"e"}); // cached until told
    // Bumping the revision drops the filtered cache, so the next read asks the fake again and sees
    // the silenced calendar.
    model.setFocusFilterRevision(model.focusFilterRevision() + 1);
    EXPECT_TRUE(visibleIds().empty());
}

// A model built from the clock alone has no focus filter, so nothing is silenced and nothing
// counts as filtering.
TEST_F(TrayModelFilter, ModelWithoutFocusFilterSilencesNothing)
{
    TrayModel plain(clock);
    plain.setEvents({event("e", "A", {"c"})});
    EXPECT_EQ(plain.filteredEvents().size(), 1u);
    EXPECT_FALSE(plain.isFilteringCalendars());
    EXPECT_TRUE(plain.isCalendarVisible({"c", "A", "", ""}));
}

// hasTasks looks at all events. The finished task is filtered out yet still counts, while a type-7
// event is not a task.
TEST_F(TrayModelFilter, HasTasksLooksAtUnfilteredEvents)
{
    model.setEvents({event("t", "A", {}, 9, true)});
    model.setShowCompletedTasksValue(false);
    EXPECT_TRUE(model.filteredEvents().empty());
    EXPECT_TRUE(model.hasTasks());
    model.setEvents({event("e", "A", {}, 7)});
    EXPECT_FALSE(model.hasTasks());
}

} // namespace
