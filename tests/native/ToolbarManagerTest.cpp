// This application's toolbar on a stand-in window: the default and allowed
// items, customisation kept by identifier, enabled flags, the buttons'
// actions, the account switcher's life, the invitations item and its menus,
// attach and detach, and which gestures become which navigation action.
#include "native/ToolbarManager.h"

#include "Platform/Desktop/SegmentedControl.h"
#include "TreskNative/ActionBridge.h"
#include "TreskNative/ItemValidation.h"
#include "native/ToolbarAutomation.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using platform::Event;
using platform::EventType;

// Every action the bridge reports lands here as a name and payload pair; the fixture clears it for
// each test.
std::vector<std::pair<std::string, std::string>> emitted;
void record(const char* action, const char* payload) { emitted.emplace_back(action, payload); }

class ToolbarManagerTest : public ::testing::Test {
protected:
    ToolbarManagerTest()
    {
        emitted.clear();
        ActionBridge::setCallback(record);
        // Saved toolbar arrangements are shared across instances. Clearing them keeps one test's
        // customisation out of the next attach.
        platform::Toolbar::savedConfigurations().clear();
    }
    ~ToolbarManagerTest() override { ActionBridge::setCallback(nullptr); }

    platform::TestLoop loop;
    platform::EventMonitors monitors;
    bool cardOwns = false;
    // The predicate answers whether the card owns an event. The last test sets cardOwns to make it
    // answer yes.
    ToolbarManager manager{loop, [this](const Event&) { return cardOwns; }, monitors};
    // Declared after the manager, so it is built after it; each test gets a new 1400 × 900 window.
    std::shared_ptr<platform::HostWindow> window = makeWindow();

    static std::shared_ptr<platform::HostWindow> makeWindow()
    {
        return platform::WindowRegistry::shared().create(platform::Rect{0, 0, 1400, 900}, std::nullopt);
    }
    std::vector<std::string> identifiers() const
    {
        std::vector<std::string> ids;
        for (const auto& item : window->toolbar()->items())
            ids.push_back(item->itemIdentifier());
        return ids;
    }
    std::shared_ptr<platform::ToolbarItem> item(const std::string& id) const
    {
        // Searches the manager's items for the toolbar, so an item is found by identifier whatever
        // its position.
        for (const auto& candidate : ToolbarManagerBase::items(window->toolbar().get()))
            if (candidate->itemIdentifier() == id)
                return candidate;
        return nullptr;
    }
    platform::MenuToolbarItem& invitesItem() const
    {
        // The cast throws std::bad_cast if the item is not a menu item, and a missing item is
        // dereferenced as null, so call this only after attach.
        return dynamic_cast<platform::MenuToolbarItem&>(*item("invites"));
    }
    std::string dispatch(Event e)
    {
        // Events are stamped with the window's handle. monitors.dispatch returns true when the
        // event continued to the window.
        e.window = window->handle();
        return monitors.dispatch(e) ? "passed" : "swallowed";
    }
    using Emitted = std::vector<std::pair<std::string, std::string>>;
    using Texts = std::vector<std::string>;
};

TEST_F(ToolbarManagerTest, AttachInstallsTheDefaultItemsInOrder)
{
    manager.attach(window);
    EXPECT_EQ(identifiers(), (Texts{"accounts", "flexibleSpace", "navGroup", "flexibleSpace", "invites", "addTask",
                                    "addEvent", "toggleSidebar"}));
    const auto& toolbar = *window->toolbar();
    EXPECT_EQ(toolbar.identifier(), "CalvoraToolbar");
    EXPECT_EQ(toolbar.displayMode, "iconOnly");
    EXPECT_TRUE(toolbar.allowsUserCustomization);
    EXPECT_EQ(window->titleVisibility, "hidden");
    EXPECT_EQ(window->toolbarStyle, "unified");
    // The allowed list adds space and search, which are not in the default set, and holds each
    // identifier once.
    EXPECT_EQ(manager.allowedItemIdentifiers(*window->toolbar()),
              (Texts{"accounts", "flexibleSpace", "space", "navGroup", "invites", "addTask", "addEvent",
                     "toggleSidebar", "search"}));
    // Attach installs one event monitor, the navigation monitor that the later tests drive.
    EXPECT_EQ(monitors.monitorCount(), 1u);
}

TEST_F(ToolbarManagerTest, ButtonsAndTheNavigationControlEmitTheirActions)
{
    // Labels come from the labels object; a key that was not sent leaves its label empty.
    manager.updateLabels(R"({"labels":{"toolbar.newTask":"New task","toolbar.nav.today":"Today"}})");
    manager.attach(window);
    EXPECT_EQ(item("addTask")->label, "New task");
    EXPECT_EQ(item("addEvent")->label, "") << "a key the host did not send is empty";
    for (const char* id : {"addTask", "addEvent", "toggleSidebar"})
        EXPECT_TRUE(item(id)->click()) << id;
    auto nav = std::dynamic_pointer_cast<platform::SegmentedControl>(item("navGroup")->view);
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->segments[1].label, "Today");
    // Segment 1 is labelled Today; segment 2 emits navNext after the three button actions, in
    // click order.
    nav->clickSegment(2);
    EXPECT_EQ(emitted, (Emitted{{"quickAddTask", ""}, {"quickAdd", ""}, {"toggleSidebar", ""}, {"navNext", ""}}));
}

TEST_F(ToolbarManagerTest, ACustomisedArrangementSurvivesDetachAndAttach)
{
    manager.attach(window);
    // Index 0 is the account switcher and can be neither removed nor moved; index 4 is invites in
    // the default order. An identifier already present, or one not allowed, cannot be inserted.
    manager.runCustomization();
    auto& toolbar = *window->toolbar();
    EXPECT_FALSE(toolbar.removeItem(0)) << "the switcher cannot be removed";
    EXPECT_FALSE(toolbar.moveItem(0, 3));
    EXPECT_TRUE(toolbar.removeItem(4)); // invites
    EXPECT_TRUE(toolbar.insertItem("search", 2));
    EXPECT_FALSE(toolbar.insertItem("search", 2)) << "an item appears once";
    EXPECT_FALSE(toolbar.insertItem("unknown", 0));
    manager.detach();
    EXPECT_FALSE(window->toolbar());
    manager.updateInvites(R"({"invites":[{"key":"k","isNew":true}]})");
    // The arrangement is restored by identifier from the saved configuration. Invites therefore
    // stays out even though invitations arrived while detached, and search keeps index 2.
    manager.attach(window);
    EXPECT_EQ(identifiers(), (Texts{"accounts", "flexibleSpace", "search", "navGroup", "flexibleSpace", "addTask",
                                    "addEvent", "toggleSidebar"}));
    auto search = std::dynamic_pointer_cast<platform::SearchToolbarItem>(item("search"));
    // Leading and trailing spaces are trimmed from the query before it is sent.
    search->searchField->type("  lunch ");
    search->searchField->pressReturn();
    EXPECT_EQ(emitted, (Emitted{{"search", "lunch"}}));
}

TEST_F(ToolbarManagerTest, AFlagHoldsWheneverItsItemIsShownOrClicked)
{
    // Set before the toolbar exists: holds as soon as the toolbar is shown.
    manager.setItemEnabled("addEvent", false);
    // Both flags are set before any toolbar exists and must apply when attach builds the items.
    manager.setItemEnabled("navGroup", false);
    manager.attach(window);
    EXPECT_FALSE(item("addEvent")->isEnabled);
    EXPECT_FALSE(item("addEvent")->click());
    auto nav = std::dynamic_pointer_cast<platform::SegmentedControl>(item("navGroup")->view);
    EXPECT_FALSE(nav->isEnabled);
    EXPECT_FALSE(nav->clickSegment(1));
    // A flag that reached the table without a validation holds at the click.
    ItemValidation::shared().set("addTask", false);
    EXPECT_FALSE(item("addTask")->click());
    // An item the user adds back in the palette is validated as it arrives.
    manager.runCustomization();
    auto& toolbar = *window->toolbar();
    ItemValidation::shared().set("toggleSidebar", false);
    // Index 7 is toggleSidebar in the default order. It is removed and inserted again, and the
    // insertion reads the table entry set just before.
    ASSERT_TRUE(toolbar.removeItem(7));
    ASSERT_TRUE(toolbar.insertItem("toggleSidebar", 2));
    EXPECT_FALSE(item("toggleSidebar")->isEnabled);
    // No disabled click reached the bridge.
    EXPECT_TRUE(emitted.empty());

    // Enabling all four again restores both clicks, and segment 1 emits navToday.
    for (const char* id : {"addEvent", "navGroup", "addTask", "toggleSidebar"})
        manager.setItemEnabled(id, true);
    EXPECT_TRUE(item("addEvent")->click());
    EXPECT_TRUE(nav->clickSegment(1));
    EXPECT_EQ(emitted, (Emitted{{"quickAdd", ""}, {"navToday", ""}}));
}

TEST_F(ToolbarManagerTest, TheSwitcherAppearsWithTwoAccountsAndFollowsTheDocuments)
{
    manager.attach(window);
    // A single account yields no segmented switcher. With two, the control selects segment 0 and
    // its labels show names only.
    manager.updateAccounts(R"({"accounts":[{"id":"a","name":"Work"}],"activeAccountId":"a"})");
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::SegmentedControl>(item("accounts")->view));
    manager.updateAccounts(R"({"accounts":[{"id":"a","name":"Work"},{"id":"b","name":"Home","unreadCount":3}]})");
    auto control = std::dynamic_pointer_cast<platform::SegmentedControl>(item("accounts")->view);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->selectedSegment, 0);
    EXPECT_EQ(control->segments[1].label, "Home") << "this application shows no counts";
    // Input that is not JSON is ignored. A document with only activeAccountId keeps the accounts,
    // reuses the same control and moves the selection to segment 1.
    manager.updateAccounts("not json");
    manager.updateAccounts(R"({"activeAccountId":"b"})");
    EXPECT_EQ(item("accounts")->view, control) << "reused while two or more";
    EXPECT_EQ(control->selectedSegment, 1);
    control->clickSegment(0);
    EXPECT_EQ(emitted, (Emitted{{"switchAccount", "a"}}));
}

TEST_F(ToolbarManagerTest, TheInvitationsItemShowsItsCountToolTipAndSymbol)
{
    manager.updateLabels(R"({"labels":{"toolbar.invitations.tooltip.one":"one","toolbar.invitations.tooltip.many":"{count} waiting",
        "toolbar.invitations.tooltip.none":"none","toolbar.invitations.tooltip.noneUnread":"none unread","toolbar.invitations.empty":"No invitations"}})");
    manager.attach(window);
    const std::string three = R"([{"key":"k1","summary":"Lunch","detail":"Fri","isNew":true},{"key":"k2","summary":"Sync"},{"key":"k3"}])";
    struct Case {
        std::string json;
        const char *title, *toolTip, *symbol;
    };
    // The count is the numeric count field, or else the number of invitations; a non-numeric count
    // is ignored. A count of 1 shows "1" and the one text. A count above 1 or below 0 uses the
    // many text with {count} replaced. A count of 0 shows the none text, or none unread when
    // invitations exist. The title is empty for 0 and −2. The symbol depends only on whether the
    // list is empty. The last two rows change nothing: a document without invites, or with a
    // non-object entry, is ignored whole.
    const Case cases[] = {
        {R"({"invites":)" + three + R"(,"count":1})", "1", "one", "tray.full"},
        {R"({"invites":)" + three + "}", "3", "3 waiting", "tray.full"},
        {R"({"invites":[]})", "", "none", "tray"},
        {R"({"invites":)" + three + R"(,"count":0})", "", "none unread", "tray.full"},
        {R"({"invites":)" + three + R"(,"count":"2"})", "3", "3 waiting", "tray.full"},
        {R"({"invites":[],"count":-2})", "", "-2 waiting", "tray"},
        {R"({"count":5})", "", "-2 waiting", "tray"}, // ignored entirely
        {R"({"invites":[{"key":"x"},3],"count":5})", "", "-2 waiting", "tray"},
    };
    for (const auto& c : cases) {
        manager.updateInvites(c.json);
        SCOPED_TRACE(c.json);
        EXPECT_EQ(invitesItem().title, c.title);
        EXPECT_EQ(invitesItem().toolTip, c.toolTip);
        EXPECT_EQ(invitesItem().image->symbolName, c.symbol);
    }
    // The menu reflects the last accepted document, the empty list: one disabled entry.
    ASSERT_EQ(invitesItem().menu->items.size(), 1u);
    EXPECT_EQ(invitesItem().menu->items[0].title, "No invitations");
    EXPECT_FALSE(invitesItem().menu->items[0].isEnabled);
}

TEST_F(ToolbarManagerTest, InvitationMenusAnswerWithTheInvitationsKey)
{
    manager.updateLabels(R"x({"labels":{"toolbar.invite.decline":"Decline","toolbar.invite.markRead":"Mark read",
        "toolbar.invite.openInCalendar":"Open","toolbar.invitations.markAllRead":"Mark all read","toolbar.invite.noTitle":"(No title)"}})x");
    manager.attach(window);
    manager.updateInvites(R"({"invites":[{"key":"k1","summary":"Lunch","detail":"Fri","isNew":true},{"key":"k2"}]})");
    auto menu = invitesItem().menu;
    // Two invitations, a separator and the mark-all-read entry make four items, so index 3 is the
    // last.
    ASSERT_EQ(menu->items.size(), 4u);
    // Summary and detail are joined by the separator in the expected title; a missing summary
    // takes the noTitle label.
    EXPECT_EQ(menu->items[0].title, "Lunch \xC2\xB7 Fri");
    EXPECT_FALSE(menu->items[0].attributedTitle) << "new invitations keep the normal look";
    EXPECT_EQ(menu->items[1].title, "(No title)");
    // A read invitation is drawn in the secondary label colour, while a new one keeps a plain
    // title.
    EXPECT_EQ(menu->items[1].attributedTitle->runs[0].foregroundColor, "secondaryLabelColor");
    EXPECT_TRUE(menu->items[2].isSeparator);
    auto readAnswers = menu->items[1].submenu;
    EXPECT_FALSE(readAnswers->indexOfItem("Mark read")) << "a read invitation has no mark-read entry";
    auto newAnswers = menu->items[0].submenu;
    ASSERT_EQ(newAnswers->items.size(), 6u);
    EXPECT_EQ(newAnswers->items[4].title, "Mark read");
    // Each menu is popped up before an entry is chosen, as a user would open it.
    auto choose = [](platform::Menu& in, std::size_t index) {
        in.popUp();
        return in.choose(index);
    };
    EXPECT_TRUE(choose(*newAnswers, *newAnswers->indexOfItem("Decline")));
    EXPECT_TRUE(choose(*newAnswers, *newAnswers->indexOfItem("Mark read")));
    EXPECT_TRUE(choose(*readAnswers, *readAnswers->indexOfItem("Open")));
    EXPECT_TRUE(choose(*menu, 3));
    manager.updateInvites(R"({"invites":[]})");
    // The replaced submenu's entry sends nothing. The emitted list holds only the four earlier
    // answers, each carrying its invitation's key.
    choose(*newAnswers, 0); // an entry of a menu that has been replaced
    EXPECT_EQ(emitted, (Emitted{{"invite:no", "k1"}, {"invite:read", "k1"}, {"invite:open", "k2"}, {"invitesReadAll", ""}}));
}

TEST_F(ToolbarManagerTest, AttachingElsewhereMovesTheToolbarAndDetachStopsNavigation)
{
    manager.attach(window);
    auto first = window->toolbar();
    // Reattaching to the same window neither rebuilds the toolbar nor adds a second monitor.
    manager.attach(window);
    EXPECT_EQ(window->toolbar(), first) << "attaching again changes nothing";
    EXPECT_EQ(monitors.monitorCount(), 1u);
    auto other = makeWindow();
    // Attaching to another window moves the toolbar out of the first. Detach then removes it and
    // its monitor, so a side button passes through unhandled.
    manager.attach(other);
    EXPECT_FALSE(window->toolbar());
    EXPECT_TRUE(other->toolbar());
    manager.detach();
    EXPECT_FALSE(other->toolbar());
    EXPECT_EQ(monitors.monitorCount(), 0u);
    Event up;
    up.type = EventType::otherMouseUp;
    up.buttonNumber = 3;
    EXPECT_EQ(dispatch(up), "passed");
    EXPECT_TRUE(emitted.empty());
}

// The toolbar goes with its window: what a user can no longer see is no
// longer shown to automation nor clickable, and the navigation monitor of
// the closed window goes too. A window the toolbar already left closes
// without touching the toolbar's new window.
TEST_F(ToolbarManagerTest, AClosedWindowTakesItsToolbarAlong)
{
    // Counts the entries of the items array in the automation state.
    auto shownItems = [this] { return toolbarState(manager).dictValue()->at("items").listValue()->size(); };
    manager.attach(window);
    ASSERT_TRUE(toolbarTree(manager));
    window->close();
    EXPECT_FALSE(manager.toolbar);
    EXPECT_FALSE(toolbarTree(manager)) << "the surface is not shown";
    EXPECT_EQ(shownItems(), 0u);
    EXPECT_EQ(monitors.monitorCount(), 0u);

    auto second = makeWindow();
    manager.attach(second);
    auto third = makeWindow();
    manager.attach(third);
    // second closes after the toolbar has moved on to third. The close must leave third's toolbar
    // in place and the manager's weak window reference pointing at third.
    second->close();
    EXPECT_TRUE(third->toolbar()) << "the toolbar stays in the window it moved to";
    EXPECT_EQ(manager.window.lock(), third);
    ASSERT_TRUE(toolbarTree(manager));
    EXPECT_TRUE(platform::ui::click(*toolbarTree(manager), {.id = "addTask"}));
    EXPECT_EQ(emitted, (Emitted{{"quickAddTask", ""}}));
}

TEST_F(ToolbarManagerTest, SideButtonsGoBackWhileSwipesPageTheCalendarUnlessTheCardOwnsThem)
{
    manager.attach(window);
    Event up;
    up.type = EventType::otherMouseUp;
    // Releasing button 3 emits goBack. A swipe with deltaX 1 emits navPrev, and a horizontal
    // scroll of −30 that begins a gesture emits navNext.
    up.buttonNumber = 3;
    dispatch(up);
    loop.advance(1);
    Event swipe;
    swipe.type = EventType::swipe;
    swipe.deltaX = 1;
    dispatch(swipe);
    auto scroll = [&](double dx, std::uint32_t phase) {
        Event e;
        e.type = EventType::scrollWheel;
        e.scrollingDeltaX = dx;
        e.phase = phase;
        return dispatch(e);
    };
    scroll(-30, platform::EventPhase::began);
    scroll(0, platform::EventPhase::ended);
    // While the card owns the event, the scroll passes on to the window and emits nothing. The
    // later swipe still emits navPrev.
    cardOwns = true;
    EXPECT_EQ(scroll(-30, platform::EventPhase::began), "passed");
    scroll(0, platform::EventPhase::ended);
    loop.advance(1);
    dispatch(swipe);
    EXPECT_EQ(emitted, (Emitted{{"goBack", ""}, {"navPrev", ""}, {"navNext", ""}, {"navPrev", ""}}))
        << "the card claims scrolls only, not swipes";
}

} // namespace
} // namespace calvora
