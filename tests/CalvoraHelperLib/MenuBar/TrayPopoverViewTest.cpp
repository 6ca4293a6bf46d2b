// What the tray popover shows for a snapshot, and what each of its
// controls sends to the host (and whether the popover was still open when
// it went), through the popover the menu-bar controller hosts.
#include "CalvoraHelperLib/Core/FocusFilterController.h"
#include "CalvoraHelperLib/MenuBar/CalendarFilterMenuView.h"
#include "Platform/UI/LazyVStack.h"
#include "Platform/UI/ViewActions.h"
#include "Platform/UI/ViewDump.h"
#include "tests/CalvoraHelperLib/MenuBar/MenuBarTestSupport.h"
#include "tests/support/DuplicateIds.h"
#include "tests/support/PaddingChain.h"

#include <gmock/gmock.h>

namespace calvora::testing {
namespace {

using namespace platform::ui;

// This is a JSON fragment, not a whole object; tests splice it between "{" and an events list.
// Account "a" comes first, so every default that picks the first account picks "Work".
constexpr const char* kTwoAccounts =
    R"("accounts":[{"id":"a","name":"Work","color":"#ff0000"},{"id":"b","name":"Home","color":"#00ff00"}])";
// This meeting belongs to account "a" and has a conference link. Its card id is therefore "a", a
// 0x1f separator, then "m1", and the card shows a Join button.
constexpr const char* kMeetingSoon =
    R"({"id":"m1","accountId":"a","title":"Standup","startTime":1773133200000,"endTime":1773135000000,"conferenceUrl":"https://meet.example/x"})";

// The fixture creates the controller on the harness transport once per test. State kept by the
// tray model, such as the selected account or the last sync time, carries over between show calls
// within one test.
class TrayPopover : public MenuBarFixture {
protected:
    TrayPopover() { controller.create(transport); }

    // show clears the sent list after the popover opens, so events only records messages caused by
    // later actions.
    void show(const std::string& snapshot)
    {
        update(snapshot);
        controller.showPopover();
        harness.loop.runUntilIdle();
        sent.clear();
    }
    // Running the loop first applies any pending snapshot or state change before the tree is read.
    const ViewNode& tree()
    {
        harness.loop.runUntilIdle();
        return controller.popover()->content->tree();
    }
    bool has(Match match) { return find(tree(), match) != nullptr; }
    std::vector<std::string> allTexts() { return texts(tree()); }
    // Acts, runs the loop, and gives the events sent with the popover's state then.
    std::vector<std::pair<std::string, bool>> events(const std::function<ActionResult(const ViewNode&)>& act)
    {
        // A failed action is reported but does not stop the test. Each sent message is paired with
        // whether the popover was shown when it went out.
        auto result = act(tree());
        EXPECT_TRUE(result) << result.error;
        harness.loop.runUntilIdle();
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& entry : sent)
            out.emplace_back(rpc::toJSONText(entry.message), entry.popoverShown);
        sent.clear();
        return out;
    }
};

TEST_F(TrayPopover, WithoutAccountsOnlyTheMessageStandsBetweenHeaderAndFooter)
{
    show(R"({"accounts":[],"isCalendarCollapsed":true})");
    EXPECT_TRUE(has({.text = "No accounts configured"}));
    // With no accounts, the whole content column is left out rather than emptied, while the header
    // and footer buttons stay.
    EXPECT_FALSE(has({.id = "trayContent"}));
    EXPECT_TRUE(has({.id = "openCalendar"}));
    EXPECT_TRUE(has({.id = "quickAdd"}));
    EXPECT_EQ(find(tree(), {.id = "quickAdd"})->helpValue, "New Event");
}

TEST_F(TrayPopover, OneBannerByPrecedence)
{
    struct Case {
        std::string flags;
        // The banner's texts in tree order, title first. An empty list means no banner is
        // expected.
        std::vector<std::string> expected; // texts in the banner; empty: none
    } cases[] = {
        {R"("isOffline":true,"accounts":[{"id":"a","name":"Work","needsAuth":true}])",
         {"Offline", "Waiting for network connection\u2026"}},
        {R"("accounts":[{"id":"a","name":"Work","needsAuth":true},{"id":"b","name":"Home","needsAuth":true}])",
         {"Sign in required", "Work session has expired"}},
        // The selected account signs in fine: another account's expiry is not shown.
        {R"("activeAccountId":"b","accounts":[{"id":"a","name":"Work","needsAuth":true},{"id":"b","name":"Home"}])",
         {}},
        {R"("isRestricted":true,"accounts":[{"id":"a","name":"Work"}])",
         {"Calendar access blocked", "An account's organization has blocked Google Calendar."}},
        {R"("lastSyncedAt":1773132900000,"accounts":[{"id":"a","name":"Work"}])",
         {"Not up to date", "Last synced 5 minutes ago"}},
        {R"("accounts":[{"id":"a","name":"Work"}])", {}},
    };
    // Only one banner shows, chosen in this order: offline, then sign-in for the selected or first
    // account, then restricted, then stale sync.
    for (const auto& c : cases) {
        // Both values are reset before each case, so a selection or sync time from an earlier case
        // cannot pick a banner here.
        tray.setSelectedAccountId(std::nullopt);
        tray.setLastSyncedAt(std::nullopt);
        // The case's flags follow the false defaults. The first case expects the Offline banner,
        // so a later isOffline key overrides the earlier one.
        show(R"({"isOffline":false,"isRestricted":false,)" + c.flags + R"(,"events":[]})");
        const ViewNode* banner = find(tree(), {.id = "statusBanner"});
        if (c.expected.empty()) {
            EXPECT_EQ(banner, nullptr) << c.flags;
            // No banner and no events: the agenda explains itself.
            EXPECT_TRUE(has({.text = "No events scheduled"})) << c.flags;
            continue;
        }
        // Without a banner, the text checks below would only dereference null, so the case stops
        // here.
        ASSERT_NE(banner, nullptr) << c.flags;
        EXPECT_EQ(texts(*banner), c.expected) << c.flags;
        // The empty-agenda text appears only when no banner is shown.
        EXPECT_FALSE(has({.text = "No events scheduled"})) << c.flags;
    }
}

// Each banner's box (10 at the sides, 6 above and below) sits 12 inside the
// popover's column, once; the mini month's own 4 sits 12 inside it. The
// agenda's viewport gives up exactly the banner's height and one spacing.
TEST_F(TrayPopover, BannersAndTheMiniMonthSitTwelveInsideTheColumn)
{
    auto isBanner = [](const ViewNode& node) { return node.id == "statusBanner"; };
    // If the scroll view or its number is missing, this returns -1, so the height comparison fails
    // instead of crashing.
    auto visibleHeight = [this] { return find(tree(), {.id = "scheduleScroll"})->number("visibleHeight").value_or(-1); };
    show(R"({"accounts":[{"id":"a","name":"Work"}],"events":[]})");
    const double withoutBanner = visibleHeight();
    // Each entry is top, side, bottom, side. The column adds 12 at the sides and the mini month's
    // cell adds 4 more.
    EXPECT_EQ(paddingChain(*find(tree(), {.id = "trayContent"}), isMiniMonthCell),
              (std::vector<std::string>{"0,12,0,12", "0,4,0,4"}));
    for (const char* flags : {R"("isOffline":true)", R"("accounts":[{"id":"a","name":"Work","needsAuth":true}])",
                              R"("isRestricted":true)", R"("lastSyncedAt":1773132900000)"}) {
        // Without this reset, the sync time from the last case would keep the stale banner on for
        // the next show.
        tray.setLastSyncedAt(std::nullopt);
        show(R"({"isOffline":false,"isRestricted":false,"accounts":[{"id":"a","name":"Work"}],)" + std::string(flags)
             + R"(,"events":[]})");
        const ViewNode& column = *find(tree(), {.id = "trayContent"});
        EXPECT_EQ(paddingChain(column, isBanner), (std::vector<std::string>{"0,12,0,12", "6,10,6,10"})) << flags;
        EXPECT_EQ(paddingChain(column, isMiniMonthCell), (std::vector<std::string>{"0,12,0,12", "0,4,0,4"})) << flags;
        const double bannerHeight = estimatedHeight(*find(column, {.id = "statusBanner"}));
        // The viewport shrinks by the banner's height plus one column spacing. For example, a
        // 40-point banner with 8-point spacing costs 48 points of agenda.
        EXPECT_DOUBLE_EQ(withoutBanner - visibleHeight(), bannerHeight + *column.spacingValue) << flags;
    }
}

TEST_F(TrayPopover, HeroMonthHeaderGridAndAgendaFollowTheModel)
{
    show(std::string("{") + kTwoAccounts + R"(,"events":[)" + kMeetingSoon + "]}");
    EXPECT_TRUE(has({.id = "heroBlock"}));
    EXPECT_TRUE(has({.text = "March 2026"}));
    // The agenda's day row and the grid's cell share the same day but use different ids and kinds,
    // so each one can be found separately.
    EXPECT_TRUE(has({.kind = "hstack", .id = "2026-03-10"})); // the agenda's day row
    EXPECT_TRUE(has({.kind = "button", .id = "miniMonth:2026-03-10"})); // the grid's cell, apart from it
    EXPECT_TRUE(has({.id = "nowRule"}));
    // The expanded popover uses TrayPopoverMetrics::height(false).
    EXPECT_EQ(find(tree(), {.id = "trayPopover"})->frameValue->height, 672);

    // Collapsing also flips the button's help text and turns its chevron to point right.
    auto sentEvents = events([](const ViewNode& t) { return click(t, {.id = "collapseCalendar"}); });
    EXPECT_EQ(find(tree(), {.id = "trayPopover"})->frameValue->height, 492);
    EXPECT_EQ(find(tree(), {.id = "collapseCalendar"})->helpValue, "Expand Calendar");
    EXPECT_TRUE(find(tree(), {.symbol = "chevron.right"}) != nullptr);

    events([](const ViewNode& t) { return click(t, {.id = "nextMonth"}); });
    EXPECT_TRUE(has({.text = "April 2026"}));
    // Clicking the month title brings the grid back from April to the month it first showed.
    events([](const ViewNode& t) { return click(t, {.id = "monthTitle"}); });
    EXPECT_TRUE(has({.text = "March 2026"}));
}

TEST_F(TrayPopover, EachControlSendsItsEventWithThePopoverOpenOrClosed)
{
    struct Case {
        const char* name;
        // The action is run against the current tree, and its result must be a success.
        std::function<ActionResult(const ViewNode&)> act;
        std::vector<std::pair<std::string, bool>> expected;
    } cases[] = {
        {"quick add names the first account",
         [](const ViewNode& t) { return click(t, {.id = "quickAdd"}); },
         {{R"({"method":"tray.openQuickAdd","params":{"accountId":"a"}})", true}}},
        {"refresh",
         [](const ViewNode& t) { return click(t, {.id = "refreshCalendars"}); },
         {{R"({"method":"tray.refresh","params":{}})", true}}},
        {"open the calendar",
         [](const ViewNode& t) { return click(t, {.id = "openCalendar"}); },
         {{R"({"method":"tray.openApp","params":{}})", true}}},
        {"completed tasks",
         [](const ViewNode& t) { return toggle(t, {.text = "Show Completed Tasks"}); },
         {{R"({"method":"tray.setShowCompletedTasks","params":{"showCompletedTasks":false}})", true}}},
        {"hide a calendar",
         [](const ViewNode& t) { return toggle(t, {.id = "calendar:b|b"}); },
         {{R"({"method":"tray.setHiddenCalendars","params":{"hiddenCalendars":[{"accountId":"b","calendarId":"b"}]}})",
           true}}},
    };
    for (const auto& c : cases) {
        // Each case starts from the same two-account snapshot, so earlier toggles do not affect
        // later cases.
        show(std::string("{") + kTwoAccounts + R"(,"events":[]})");
        auto got = events(c.act);
        // Stopping here keeps front() from being read on an empty list.
        ASSERT_FALSE(got.empty()) << c.name;
        // The popover's own state after the action decides the flag; compare methods and params.
        EXPECT_EQ(got.front().first, rpc::toJSONText(json(c.expected.front().first))) << c.name;
        EXPECT_EQ(got.front().second, c.expected.front().second) << c.name;
        // The popover is closed so the next case's show opens it again from the start.
        controller.dismissPopover();
    }
}

TEST_F(TrayPopover, SearchTrimsAndSearchesInTheChosenOrFirstAccount)
{
    show(std::string("{") + kTwoAccounts + R"(,"events":[]})");
    // With no account chosen, the search field names the first account, "Work".
    EXPECT_EQ(find(tree(), {.id = "traySearchField"})->string("placeholder"), "Search Work \u2014 opens in app");
    ASSERT_TRUE(type(tree(), {.id = "traySearchField"}, "  standup  "));
    auto sentEvents = events([](const ViewNode& t) { return submit(t, {.id = "traySearchField"}); });
    ASSERT_EQ(sentEvents.size(), 1u);
    // The query is trimmed of surrounding spaces before sending, and the account defaults to "a".
    EXPECT_EQ(json(sentEvents[0].first), json(R"({"method":"tray.search","params":{"query":"standup","accountId":"a"}})"));
    // The typed text stays.
    EXPECT_EQ(find(tree(), {.id = "traySearchField"})->text, "  standup  ");

    // Picking the second account in the field's menu changes only the choice.
    EXPECT_TRUE(events([](const ViewNode& t) { return click(t, {.id = "searchAccount:b"}); }).empty());
    // The placeholder follows the chosen account's name.
    EXPECT_EQ(find(tree(), {.id = "traySearchField"})->string("placeholder"), "Search Home \u2014 opens in app");
    EXPECT_EQ(find(tree(), {.id = "searchAccount:b"})->isOn, true);
    sentEvents = events([](const ViewNode& t) { return submit(t, {.id = "traySearchField"}); });
    ASSERT_EQ(sentEvents.size(), 1u);
    EXPECT_EQ(json(sentEvents[0].first), json(R"({"method":"tray.search","params":{"query":"standup","accountId":"b"}})"));

    // Only spaces: nothing goes out.
    ASSERT_TRUE(type(tree(), {.id = "traySearchField"}, "   "));
    // A query that is empty after trimming sends nothing.
    EXPECT_TRUE(events([](const ViewNode& t) { return submit(t, {.id = "traySearchField"}); }).empty());
}

TEST_F(TrayPopover, RefreshStaysDisabledUntilTheNextSnapshot)
{
    const std::string snapshot = std::string("{") + kTwoAccounts + R"(,"events":[]})";
    show(snapshot);
    events([](const ViewNode& t) { return click(t, {.id = "refreshCalendars"}); });
    // The tray model marks itself refreshing as soon as the refresh event goes out.
    EXPECT_TRUE(tray.isRefreshing());
    // A disabled button refuses the click with this error, which shows the disabled state is real
    // and not only drawn.
    EXPECT_EQ(click(tree(), {.id = "refreshCalendars"}).error, "Node is disabled");
    // Any new snapshot ends the refresh, even one identical to the last.
    update(snapshot);
    // After the new snapshot, clicking refresh succeeds again.
    EXPECT_TRUE(click(tree(), {.id = "refreshCalendars"}));
}

TEST_F(TrayPopover, SignInShowsTheNamedAccount)
{
    // The selected account "b" is the one that needs sign-in, so the banner's button names "b" and
    // not the first account.
    show(R"({"activeAccountId":"b","accounts":[{"id":"a","name":"Work"},{"id":"b","name":"Home","needsAuth":true}],"events":[]})");
    auto got = events([](const ViewNode& t) { return click(t, {.id = "signIn"}); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(json(got[0].first), json(R"({"method":"tray.showAccount","params":{"accountId":"b"}})"));
}

// The titles of a menu's sections, toggles and buttons, in order.
std::vector<std::string> titles(const ViewNode& menu)
{
    std::vector<std::string> out;
    // Only sections, toggles and buttons count. Other nodes in the menu, such as spacers or
    // labels, are skipped.
    for (const ViewNode* node : findAll(menu, [](const ViewNode& n) {
             return n.kind == kind::section || n.kind == kind::toggle || n.kind == kind::button;
         }))
        out.push_back(node->text);
    return out;
}

struct FilterCase {
    const char* name;
    std::string snapshot;
    // Whether the filter menu exists for this snapshot at all.
    bool shown;
    // The titles in menu order, as returned by titles().
    std::vector<std::string> texts;
};

TEST_F(TrayPopover, TheFilterMenuListsCalendarsByAccountOtherAndTaskToggles)
{
    // A lone calendar with no tasks gives nothing to filter, so the menu is left out. Without a
    // calendars list, each account shows as a section with one calendar of the same name, which is
    // why "Work" appears twice.
    const FilterCase cases[] = {
        {"one calendar, no tasks", R"({"accounts":[{"id":"a","name":"Work"}],"events":[]})", false, {}},
        {"one calendar and a task",
         R"({"accounts":[{"id":"a","name":"Work"}],"events":[{"id":"t","accountId":"a","eventType":9,"startTime":1773133200000,"endTime":1773133200000}]})",
         true, {"Work", "Work", "Show Completed Tasks"}},
        {"calendars of unknown accounts go under Other",
         R"({"accounts":[{"id":"a","name":"Work"}],"calendars":[{"id":"c1","accountId":"a","name":"Team"},{"id":"c2","accountId":"zz","name":"Stray"}],"events":[]})",
         true, {"Work", "Team", "Other", "Stray"}},
        {"a hidden calendar offers Show All",
         R"({"accounts":[{"id":"a","name":"Work"},{"id":"b","name":"Home"}],"calendars":[],"hiddenCalendars":[{"accountId":"b","calendarId":"b"}],"events":[]})",
         true, {"Work", "Work", "Home", "Home", "Show All Calendars"}},
    };
    for (const auto& c : cases) {
        show(c.snapshot);
        const ViewNode* menu = find(tree(), {.id = "calendarFilter"});
        // The menu's presence must match the case. If it is absent when expected, there is nothing
        // more to check.
        ASSERT_EQ(menu != nullptr, c.shown) << c.name;
        if (menu) {
            EXPECT_EQ(titles(*menu), c.texts) << c.name;
        }
    }
}

TEST_F(TrayPopover, ShowAllCalendarsReportsAnEmptyListOnce)
{
    // With any calendar hidden, the menu uses the filled symbol and marks its help text "Active".
    show(R"({"accounts":[{"id":"a","name":"Work"},{"id":"b","name":"Home"}],"hiddenCalendars":[{"accountId":"b","calendarId":"b"},{"accountId":"a","calendarId":"a"}],"events":[]})");
    const ViewNode* menu = find(tree(), {.id = "calendarFilter"});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->symbol, "line.3.horizontal.decrease.circle.fill");
    EXPECT_EQ(menu->helpValue, "Filter Calendars (Active)");
    auto got = events([](const ViewNode& t) { return click(t, {.text = "Show All Calendars"}); });
    ASSERT_EQ(got.size(), 1u);
    // Showing all sends one event with an empty list, not one event per calendar.
    EXPECT_EQ(json(got[0].first), json(R"({"method":"tray.setHiddenCalendars","params":{"hiddenCalendars":[]}})"));
    EXPECT_THAT(trayLog(), ::testing::Contains("Showing all calendars"));
    // With nothing hidden after the click, the symbol goes back to the unfilled one.
    EXPECT_EQ(find(tree(), {.id = "calendarFilter"})->symbol, "line.3.horizontal.decrease.circle");
}

TEST_F(TrayPopover, EveryNodeIdNamesOnePlace)
{
    // The hero's event is in the agenda too, both accounts have an event
    // "m1", and the agenda's days are the grid's days.
    show(std::string("{") + kTwoAccounts + R"(,"events":[)" + kMeetingSoon + "," +
         eventJSON("m1", "b", at("2026-03-10T11:00:00Z"), at("2026-03-10T12:00:00Z"), R"("location":"Room 1")") + "," +
         eventJSON("d1", "a", at("2026-03-12T09:00:00Z"), at("2026-03-12T10:00:00Z")) + "]}");
    // Card ids join the account id and event id with a 0x1f separator, so the same event id "m1"
    // in two accounts still gives two ids.
    const std::string workCard = std::string("a") + '\x1f' + "m1";
    const std::string homeCard = std::string("b") + '\x1f' + "m1";
    EXPECT_TRUE(has({.id = workCard}));
    EXPECT_TRUE(has({.id = homeCard}));
    // The hero repeats the agenda's first card, so it adds a "hero:" prefix to stay distinct.
    EXPECT_TRUE(has({.id = "hero:" + workCard}));
    EXPECT_TRUE(has({.kind = "button", .id = "miniMonth:2026-03-12"}));
    // This checks the whole tree for any id used by more than one node.
    EXPECT_THAT(duplicateIds(tree()), ::testing::IsEmpty());
}

TEST_F(TrayPopover, ClosingThePopoverEndsEveryHoverInIt)
{
    show(std::string("{") + kTwoAccounts + R"(,"events":[)" + kMeetingSoon + "]}");
    const std::string card = std::string("a") + '\x1f' + "m1";
    const auto joinOpacity = [&] {
        const ViewNode* shown = find(tree(), {.id = card});
        const ViewNode* join = shown ? find(*shown, {.text = "Join"}) : nullptr;
        // A missing card or Join button gives -1, so it cannot pass for the hidden value 0.
        return join ? join->opacityValue : -1;
    };
    // The Join button is present but fully transparent until the card is hovered.
    ASSERT_EQ(joinOpacity(), 0);
    ASSERT_TRUE(hover(tree(), {.id = card}));
    ASSERT_EQ(joinOpacity(), 1);

    // Clicking outside closes the popover, and advancing one step lets the close finish before it
    // is reopened.
    controller.popover()->clickOutside();
    advance(1);
    controller.showPopover();
    EXPECT_EQ(joinOpacity(), 0) << "a reopened popover shows no card hovered";
}

} // namespace
} // namespace calvora::testing
