/*
 * Tests how TrayModel ingests JSON snapshots through the fixture's update(). It covers which keys
 * apply and which wrong-kind values are ignored, the hidden-calendar revision guard, event sorting
 * and bounds, and how the selected account is repaired. It also checks which changes announce on
 * objectWillChange and which drop the derived caches. The fixture counts announcements and records
 * log lines in trayLog(). focus.questions counts focus-filter queries, so a test can tell whether
 * the filtered list was rebuilt.
 */
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using calvora::TrayCalendarItem;
using calvora::TrayModel;
using calvora::testing::eventJSON;

// Seconds in a day, used for offsets from kJan6.
constexpr double kDay = 86400;
constexpr double kJan6 = 1767657600; // 2026-01-06T00:00:00Z

class TrayModelIngest : public ::testing::Test, public calvora::testing::TrayModelFixture {
protected:
    // Two accounts shared by several snapshots, written as a JSON member without braces so it can
    // be spliced into an object.
    const std::string accountsAB =
        R"("accounts":[{"id":"A","name":"Alpha","color":"#111111"},{"id":"B","name":"Beta","color":"#222222"}])";
};

// Even an empty object clears isRefreshing and resets lastSyncedAt, which makes two announcements.
// Everything else keeps its default, for example mode "iconOnly" with completed tasks shown.
TEST_F(TrayModelIngest, EmptySnapshotChangesOnlyRefreshingAndSyncTime)
{
    model.setIsRefreshing(true);
    model.setLastSyncedAt(5.0);
    announcements = 0;
    update("{}");
    EXPECT_FALSE(model.isRefreshing());
    EXPECT_EQ(model.lastSyncedAt(), std::nullopt);
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(model.selectedAccountId(), std::nullopt);
    EXPECT_EQ(model.menuBarDisplayMode(), "iconOnly");
    EXPECT_TRUE(model.showCompletedTasks());
}

TEST_F(TrayModelIngest, RepeatedSnapshotAnnouncesOnlyTheRefreshResetAndKeepsTheCaches)
{
    const std::string snapshot = "{" + accountsAB + R"(,"calendars":[{"id":"c","accountId":"A"}],)" +
        R"("hiddenCalendars":[{"accountId":"A","calendarId":"x"}],"events":[)" +
        eventJSON("e1", "A", kJan6, kJan6 + 3600) + R"(],"isOffline":true,"isRestricted":true,)" +
        R"("isCalendarCollapsed":true,"lastSyncedAt":1767225600000,"showMenuBarAccountColor":false,)" +
        R"("menuBarDisplayMode":"nextEvent","showCompletedTasks":false})";
    // lastSyncedAt arrives in milliseconds and is stored in seconds: 1767225600000 becomes
    // 1767225600.
    update(snapshot);
    const auto* cached = &model.filteredEvents();
    EXPECT_EQ(cached->size(), 1u);
    announcements = 0;
    // The same snapshot again announces only the isRefreshing reset and leaves filteredEvents as
    // the same object. Equal values from a snapshot therefore drop no cache, unlike the setters
    // tested further down.
    update(snapshot);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(&model.filteredEvents(), cached);
    EXPECT_TRUE(model.isOffline());
    EXPECT_TRUE(model.isRestricted());
    EXPECT_TRUE(model.isCalendarCollapsed());
    EXPECT_EQ(model.lastSyncedAt(), 1767225600.0);
    EXPECT_FALSE(model.showMenuBarAccountColor());
    EXPECT_EQ(model.menuBarDisplayMode(), "nextEvent");
    EXPECT_FALSE(model.showCompletedTasks());
}

TEST_F(TrayModelIngest, EveryAnnouncementComesBeforeTheStore)
{
    std::vector<std::size_t> seen;
    // The subscriber records how many accounts are stored at each announcement.
    model.objectWillChange.subscribe([&] { seen.push_back(model.accounts().size()); });
    update("{" + accountsAB + "}");
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], 0u); // isRefreshing
    // The announcement for accounts fires while the old empty list is still stored, so observers
    // see the value from before the change.
    EXPECT_EQ(seen[1], 0u); // accounts, still the old list
    EXPECT_EQ(model.accounts().size(), 2u);
}

// A list applies only when its revision is greater than the last one applied. Equal or lower
// revisions are ignored and logged with both numbers.
TEST_F(TrayModelIngest, HiddenCalendarsRevisionGuard)
{
    update(R"({"hiddenCalendars":[{"accountId":"A","calendarId":"c1"}],"hiddenCalendarsRevision":5})");
    EXPECT_EQ(model.disabledCalendars(), (TrayModel::HiddenCalendars{{"A", "c1"}}));
    update(R"({"hiddenCalendars":[],"hiddenCalendarsRevision":5})");
    EXPECT_EQ(model.disabledCalendars().size(), 1u);
    update(R"({"hiddenCalendars":[{"accountId":"A","calendarId":"c2"}],"hiddenCalendarsRevision":4})");
    update(R"({"hiddenCalendars":[{"accountId":"A","calendarId":"c3"}],"hiddenCalendarsRevision":6})");
    EXPECT_EQ(model.disabledCalendars(), (TrayModel::HiddenCalendars{{"A", "c3"}}));
    // Without a revision the list always applies; a non-integer revision counts as missing.
    update(R"({"hiddenCalendars":[]})");
    EXPECT_TRUE(model.disabledCalendars().empty());
    update(R"({"hiddenCalendars":[{"accountId":"A","calendarId":"c4"}],"hiddenCalendarsRevision":"1"})");
    EXPECT_EQ(model.disabledCalendars().size(), 1u);
    update(R"({"hiddenCalendars":[],"hiddenCalendarsRevision":6})");
    // Lists applied without an integer revision leave the remembered revision at 6. Revision 6 is
    // therefore still ignored after the "1" list applied.
    EXPECT_EQ(model.disabledCalendars().size(), 1u);
    EXPECT_EQ(trayLog(), (std::vector<std::string>{
        "Applied 1 stored hidden calendar(s)",
        "Ignored 0 hidden calendar(s) at revision 5; already at 5",
        "Ignored 1 hidden calendar(s) at revision 4; already at 5",
        "Applied 1 stored hidden calendar(s)",
        "Applied 0 stored hidden calendar(s)",
        "Applied 1 stored hidden calendar(s)",
        "Ignored 0 hidden calendar(s) at revision 6; already at 6",
    }));
}

TEST_F(TrayModelIngest, HiddenCalendarsNegativeRevisionsAndIncompleteEntries)
{
    // Starts at revision -1 with an empty list. The minimum int64 revision below is lower still,
    // so that list is ignored.
    update(R"({"hiddenCalendars":[],"hiddenCalendarsRevision":-1})");
    update(R"({"hiddenCalendars":[{"accountId":"A","calendarId":"c"},{"accountId":"A"},)"
           R"({"accountId":"B","calendarId":5},{"accountId":"B","calendarId":"d"}],"hiddenCalendarsRevision":-9223372036854775808})");
    EXPECT_TRUE(model.disabledCalendars().empty()); // -1 was already applied as "nothing applied"
    update(R"({"hiddenCalendars":[{"accountId":"A","calendarId":"c"},{"accountId":"A"},)"
           R"({"accountId":"B","calendarId":5},{"accountId":"B","calendarId":"d"}],"hiddenCalendarsRevision":0})");
    // Revision 0 applies. Entries missing calendarId or carrying a non-string calendarId are
    // skipped, yet the log counts all four array elements.
    EXPECT_EQ(model.disabledCalendars(), (TrayModel::HiddenCalendars{{"A", "c"}, {"B", "d"}}));
    EXPECT_EQ(trayLog().back(), "Applied 4 stored hidden calendar(s)");
    // One non-object element makes the whole key missing.
    update(R"({"hiddenCalendars":[{"accountId":"A","calendarId":"z"},"x"],"hiddenCalendarsRevision":9})");
    // Both entries from revision 0 remain, and revision 9 is not recorded as applied by this
    // snapshot.
    EXPECT_EQ(model.disabledCalendars().size(), 2u);
}

// Events sort by start, and ties keep their input order, so tie1 stays before tie2. Starts outside
// kEarliestEventStart to kLatestEventStart are dropped even 0.001 seconds beyond, while both
// bounds themselves are kept.
TEST_F(TrayModelIngest, EventsAreSortedStablyAndBoundedTo1900Through2100)
{
    const double lower = TrayModel::kEarliestEventStart, upper = TrayModel::kLatestEventStart;
    update(R"({"events":[)" + eventJSON("late", "A", kJan6 + kDay, kJan6 + kDay) + "," +
           eventJSON("tie1", "A", kJan6, kJan6) + "," + eventJSON("tie2", "B", kJan6, kJan6) + "," +
           eventJSON("lower", "A", lower, lower) + "," + eventJSON("upper", "A", upper, upper) + "," +
           eventJSON("tooEarly", "A", lower - 0.001, lower) + "," +
           eventJSON("tooLate", "A", upper + 0.001, upper) + "]}");
    std::vector<std::string> ids;
    for (const auto& event : model.events())
        ids.push_back(event.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"lower", "tie1", "tie2", "late", "upper"}));
}

// An events array with any non-object element, or an events value that is not an array, leaves the
// previous list in place. Only an empty array clears it.
TEST_F(TrayModelIngest, EventsWithOneNonObjectElementAreIgnored)
{
    update(R"({"events":[)" + eventJSON("e", "A", kJan6, kJan6) + "]}");
    update(R"({"events":[)" + eventJSON("f", "A", kJan6, kJan6) + ",7]}");
    ASSERT_EQ(model.events().size(), 1u);
    EXPECT_EQ(model.events()[0].id, "e");
    update(R"({"events":{}})");
    EXPECT_EQ(model.events().size(), 1u);
    update(R"({"events":[]})");
    EXPECT_TRUE(model.events().empty());
}

// The selected account is kept while it is still listed. Otherwise the model takes activeAccountId
// when it names a listed account, else the first account, and nothing once the list is empty.
TEST_F(TrayModelIngest, AccountSelectionRepair)
{
    struct Step {
        std::string snapshot;
        std::optional<std::string> selection;
    };
    const std::string ab = accountsAB;
    const std::string b = R"("accounts":[{"id":"B"},{"id":"C"}])";
    for (const auto& step : std::vector<Step>{
             {"{" + ab + "}", "A"},                             // seeded with the first account
             {"{" + ab + R"(,"activeAccountId":"B"})", "A"},    // A still listed: kept
             {"{" + b + R"(,"activeAccountId":"C"})", "C"},     // A gone: the host's choice
             {"{" + ab + R"(,"activeAccountId":"Z"})", "A"},    // C gone, unknown choice: first
             {"{" + b + R"(,"activeAccountId":7})", "B"},       // not a string: first
             {R"({"accounts":[]})", std::nullopt},              // nothing left
         }) {
        update(step.snapshot);
        EXPECT_EQ(model.selectedAccountId(), step.selection) << step.snapshot;
    }
}

TEST_F(TrayModelIngest, FlagsAndModeOnlyWithTheirKind)
{
    // Every value here has the wrong JSON kind, so each is ignored and the default stays, such as
    // showMenuBarAccountColor remaining true.
    update(R"({"isOffline":1,"isRestricted":"true","isCalendarCollapsed":null,"showMenuBarAccountColor":0,)"
           R"("menuBarDisplayMode":3,"showCompletedTasks":"no","lastSyncedAt":"yesterday"})");
    EXPECT_FALSE(model.isOffline());
    EXPECT_FALSE(model.isRestricted());
    EXPECT_FALSE(model.isCalendarCollapsed());
    EXPECT_TRUE(model.showMenuBarAccountColor());
    EXPECT_EQ(model.menuBarDisplayMode(), "iconOnly");
    EXPECT_TRUE(model.showCompletedTasks());
    EXPECT_EQ(model.lastSyncedAt(), std::nullopt);
    // Any string mode is stored as given. Fractional milliseconds keep their fraction:
    // 1767225600500.5 ms becomes 1767225600.5005 s.
    update(R"({"menuBarDisplayMode":"sparkles","lastSyncedAt":1767225600500.5})");
    EXPECT_EQ(model.menuBarDisplayMode(), "sparkles");
    EXPECT_EQ(model.lastSyncedAt(), 1767225600.5005);
}

// Values from a snapshot are stored without firing any of the four on… callbacks.
TEST_F(TrayModelIngest, SnapshotsNeverFireTheCallbacks)
{
    int calls = 0;
    model.onCollapseToggled = [&](bool) { ++calls; };
    model.onCalendarFilterChanged = [&](const TrayModel::SerialisedFilter&) { ++calls; };
    model.onShowCompletedTasksChanged = [&](bool) { ++calls; };
    model.onEnsureRange = [&](double) { ++calls; };
    update(R"({"isCalendarCollapsed":true,"showCompletedTasks":false,)"
           R"("hiddenCalendars":[{"accountId":"A","calendarId":"c"}],"events":[]})");
    EXPECT_TRUE(model.isCalendarCollapsed());
    EXPECT_FALSE(model.showCompletedTasks());
    EXPECT_EQ(model.disabledCalendars().size(), 1u);
    EXPECT_EQ(calls, 0);
}

TEST_F(TrayModelIngest, CacheInputsDropTheCachesEvenWhenSetToTheSameValue)
{
    // Each rebuild of the filtered list asks the Focus filter once per event calendar.
    update(R"({"events":[)" + eventJSON("e", "A", kJan6, kJan6, R"("calendarIds":["c"])") + "]}");
    struct Case {
        const char* name;
        std::function<void()> set;
        bool drops;
    };
    // Setters of cache inputs drop the caches even when the value is unchanged. Setting offline,
    // refreshing and changing the selection leave the filtered list cached.
    for (const auto& c : std::vector<Case>{
             {"events", [&] { model.setEvents(model.events()); }, true},
             {"hidden", [&] { model.setDisabledCalendars(model.disabledCalendars()); }, true},
             {"completed", [&] { model.setShowCompletedTasksValue(model.showCompletedTasks()); }, true},
             {"revision", [&] { model.setFocusFilterRevision(model.focusFilterRevision()); }, true},
             {"invalidate", [&] { model.invalidateCaches(); }, true},
             {"offline", [&] { model.setIsOffline(model.isOffline()); }, false},
             {"refresh", [&] { model.refreshNow(); }, false},
             {"selection", [&] { model.setSelectedDate(0); }, false}}) {
        // The first read builds the cache, so the second read can prove that nothing is rebuilt. A
        // dropping setter must then cost exactly one more focus question for the event's single
        // calendar.
        model.filteredEvents();
        int before = focus.questions;
        model.filteredEvents();
        EXPECT_EQ(focus.questions, before) << c.name << ": a second read rebuilds nothing";
        c.set();
        model.filteredEvents();
        EXPECT_EQ(focus.questions, before + (c.drops ? 1 : 0)) << c.name;
    }
}

// With no calendars, each account becomes a row whose calendar id is its own id, and a repeated
// account id keeps its first entry. Once calendars arrive, they replace the account rows.
TEST_F(TrayModelIngest, AvailableCalendars)
{
    update(R"({"accounts":[{"id":"A","name":"Alpha","color":"#111111"},{"id":"B","name":"Beta","color":"#222222"},)"
           R"({"id":"A","name":"Again","color":"#333333"}]})");
    EXPECT_EQ(model.availableCalendars(), (std::vector<TrayCalendarItem>{{"A", "A", "Alpha", "#111111"},
                                                                         {"B", "B", "Beta", "#222222"}}));
    update(R"({"calendars":[{"id":"c","accountId":"B","name":"Team","colorHex":"#444444"}]})");
    EXPECT_EQ(model.availableCalendars(), (std::vector<TrayCalendarItem>{{"c", "B", "Team", "#444444"}}));
    update(R"({"accounts":[]})");
    // The account list was already emptied above, so emptying calendars leaves no rows at all.
    update(R"({"calendars":[]})");
    EXPECT_TRUE(model.availableCalendars().empty());
}

} // namespace
