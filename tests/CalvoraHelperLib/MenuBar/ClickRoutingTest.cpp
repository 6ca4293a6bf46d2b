#include "tests/CalvoraHelperLib/MenuBar/MenuBarTestSupport.h"

#include "Platform/Desktop/DBusMenuExporter.h"
#include "Platform/Desktop/StatusNotifierItem.h"
#include "tests/support/PrivateBus.h"

#include <gio/gio.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace calvora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::EventType;

double in(double minutes) { return at("2026-03-10T09:00:00Z") + minutes * 60; }

class ClickRouting : public MenuBarFixture {
protected:
    void SetUp() override { controller.create(transport); }
    void leftClick() { button().mouseDown(EventType::leftMouseDown); }
    bool shown() const { return controller.popover()->isShown(); }
    std::vector<std::string> menuTitles()
    {
        std::vector<std::string> titles;
        for (const auto& item : controller.openQuickMenu()->items)
            titles.push_back(item.isSeparator ? "---" : item.title);
        return titles;
    }
    void choose(const std::string& title)
    {
        auto menu = controller.openQuickMenu();
        ASSERT_TRUE(menu);
        auto index = menu->indexOfItem(title);
        ASSERT_TRUE(index) << title;
        EXPECT_TRUE(menu->choose(*index));
    }
};

TEST_F(ClickRouting, ALeftClickTogglesThePopoverAndEachShowSendsOneEvent)
{
    leftClick(); // the first click after start is never debounced
    EXPECT_TRUE(shown());
    EXPECT_TRUE(controller.popover()->isKey());
    EXPECT_EQ(controller.popover()->anchorView(), &button());
    EXPECT_EQ(sent.at(0).message, json(R"({"method":"tray.popoverOpened"})"));
    controller.showPopover(); // already shown: nothing more
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_THAT(trayLog(), ElementsAre("Popover opened: no hero event resolved", "Popover opened: no hero event resolved"));

    leftClick();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(controller.popoverClosedAt());
}

struct DebounceCase {
    double after;
    bool opens;
};

TEST_F(ClickRouting, AClickRightAfterAnOutsideCloseIsTheClickThatClosedIt)
{
    for (auto c : {DebounceCase{0.0, false}, DebounceCase{0.24, false}, DebounceCase{0.25, true},
                   DebounceCase{5, true}}) {
        controller.showPopover();
        controller.popover()->clickOutside(); // transient: it closes itself
        advance(c.after);
        leftClick();
        EXPECT_EQ(shown(), c.opens) << c.after;
        controller.dismissPopover();
        advance(1);
    }
}

TEST_F(ClickRouting, AWallClockSetBackDoesNotSwallowClicks)
{
    controller.showPopover();
    controller.dismissPopover();
    advance(0.3);
    harness.loop.manualClock().set(now() - 86400); // the user sets the clock back a day
    leftClick();
    EXPECT_TRUE(shown());
}

TEST_F(ClickRouting, TheHeroEventIsLoggedWithItsRedactedLink)
{
    updateEvents({eventJSON("m", "a", in(5), in(30), R"("conferenceUrl":"https://meet.example/x?pwd=1")")},
                 R"("isCalendarCollapsed":true)");
    leftClick();
    EXPECT_EQ(trayLog().back(), "Popover opened: heroEventId=m joinUrl=https://meet.example/x?<redacted> minutesUntil=5");
    EXPECT_EQ(controller.popover()->contentSize, (platform::Size{340, 492}));
    leftClick();
    update(R"({"isCalendarCollapsed":false})");
    advance(1);
    leftClick();
    EXPECT_EQ(controller.popover()->contentSize, (platform::Size{340, 672}));
}

TEST_F(ClickRouting, RightAndControlClicksOpenTheQuickMenuAndCloseThePopover)
{
    for (auto press : {std::pair{EventType::rightMouseDown, std::uint64_t{0}},
                       std::pair{EventType::leftMouseDown, platform::ModifierFlags::control}}) {
        controller.showPopover();
        button().mouseDown(press.first, press.second);
        EXPECT_FALSE(shown());
        ASSERT_TRUE(controller.openQuickMenu());
        EXPECT_FALSE(controller.statusItem()->menu); // the item lets go of the menu at once
        controller.openQuickMenu()->dismiss();
        leftClick(); // within 0.25 s of the close
        EXPECT_FALSE(shown());
        advance(1);
    }
}

// The quick menu tracks the mouse: a left click on the status item while
// it is open closes it and opens no popover; the next click does.
TEST_F(ClickRouting, ALeftClickWhileTheQuickMenuIsOpenOnlyClosesIt)
{
    button().mouseDown(EventType::rightMouseDown);
    auto menu = controller.openQuickMenu();
    ASSERT_TRUE(menu);
    advance(1);
    leftClick();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(menu->choose(*menu->indexOfItem("Refresh Calendars")));
    EXPECT_THAT(takeMethods(), IsEmpty());
    leftClick();
    EXPECT_TRUE(shown());
}

TEST_F(ClickRouting, QuickMenuWithoutAMeetingStartsWithOpenCalendar)
{
    button().mouseDown(EventType::rightMouseDown);
    EXPECT_THAT(menuTitles(), ElementsAre("Open Calendar", "New Event", "Refresh Calendars", "---",
                                          "Show Completed Tasks", "---", "Preferences\u2026", "Quit Calvora"));
    auto menu = controller.openQuickMenu();
    EXPECT_FALSE(menu->autoenablesItems);
    EXPECT_EQ(menu->items[4].state, platform::ControlState::on);
    EXPECT_EQ(menu->items[6].keyEquivalent, ",");
    EXPECT_EQ(menu->items[7].keyEquivalent, "q");
    EXPECT_EQ(trayLog().back(), "Quick menu opened: no event resolved");
}

struct JoinCase {
    double startMinutes;
    const char* summary;
    const char* joinTitle;
    const char* infoStart;
};

TEST_F(ClickRouting, QuickMenuOffersToJoinTheCurrentOrNextMeeting)
{
    for (auto c : {JoinCase{-5, "Planning", "Join \u201cPlanning\u201d", "Now \u00b7 "},
                   JoinCase{5, "Planning", "Join \u201cPlanning\u201d", "In 5 Mins \u00b7 "},
                   JoinCase{300, "Forty characters exactly, in this title.",
                            "Join \u201cForty characters exactly, in this title.\u201d", "In 5 Hrs \u00b7 "},
                   JoinCase{10, "Forty-one characters exactly, in this one",
                            "Join \u201cForty-one characters exactly, in this o\u2026\u201d", "In 10 Mins \u00b7 "}}) {
        updateEvents({eventJSON("m", "a", in(c.startMinutes), in(c.startMinutes + 30),
                                std::string(R"("conferenceUrl":"https://meet.example/x","summary":")") + c.summary
                                    + "\"")});
        button().mouseDown(EventType::rightMouseDown);
        auto menu = controller.openQuickMenu();
        ASSERT_EQ(menu->items.size(), 11u);
        EXPECT_EQ(menu->items[0].title, c.joinTitle);
        EXPECT_EQ(menu->items[0].symbolName, "video.fill");
        ASSERT_TRUE(menu->items[0].attributedTitle);
        EXPECT_EQ(menu->items[0].attributedTitle->runs.at(0).font, platform::Font::boldSystem(13));
        EXPECT_THAT(menu->items[1].title, ::testing::StartsWith(c.infoStart));
        EXPECT_FALSE(menu->items[1].isEnabled);
        EXPECT_TRUE(menu->items[2].isSeparator);
        menu->dismiss();
    }
}

TEST_F(ClickRouting, QuickMenuItemsSendTheirEvents)
{
    updateEvents({eventJSON("m", "", in(5), in(30), R"("conferenceUrl":"https://meet.example/x")")});
    for (const char* title : {"Open Calendar", "New Event", "Refresh Calendars", "Preferences\u2026", "Quit Calvora"}) {
        button().mouseDown(EventType::rightMouseDown);
        choose(title);
        EXPECT_FALSE(controller.openQuickMenu());
    }
    button().mouseDown(EventType::rightMouseDown);
    // The link of the meeting shown when the menu was built, even after it moves.
    updateEvents({eventJSON("m", "", in(5), in(30), R"("conferenceUrl":"https://other.example/")")});
    choose("Join \u201cUntitled Event\u201d");

    std::vector<rpc::AnyCodable> messages;
    for (const auto& entry : sent)
        messages.push_back(entry.message);
    EXPECT_EQ(messages, (std::vector<rpc::AnyCodable>{
                            json(R"({"method":"tray.openApp","params":{}})"),
                            json(R"({"method":"tray.openQuickAdd","params":{}})"),
                            json(R"({"method":"tray.refresh","params":{}})"),
                            json(R"({"method":"tray.openSettings","params":{}})"),
                            json(R"({"method":"tray.quit","params":{}})"),
                            json(R"({"method":"tray.joinCall","params":{"url":"https://meet.example/x"}})")}));
}

TEST_F(ClickRouting, ShowCompletedTasksFlipsTheModelAndTheNextMenusTick)
{
    button().mouseDown(EventType::rightMouseDown);
    choose("Show Completed Tasks");
    EXPECT_FALSE(tray.showCompletedTasks());
    EXPECT_EQ(sent.at(0).message,
              json(R"({"method":"tray.setShowCompletedTasks","params":{"showCompletedTasks":false}})"));
    button().mouseDown(EventType::rightMouseDown);
    EXPECT_EQ(controller.openQuickMenu()->items[4].state, platform::ControlState::off);
}

// A check item acts on the tick the user saw: a click means its opposite,
// whatever the host pushed while the menu was open. When that is what the
// model already holds, the host is still told the user's choice.
TEST_F(ClickRouting, ShowCompletedTasksSetsTheOppositeOfTheTickTheOpenMenuShows)
{
    struct Case {
        bool shown;
        std::optional<bool> pushed; // by the host while the menu is open
        bool set;
    };
    for (auto c : {Case{false, std::nullopt, true}, Case{false, true, true}, Case{true, std::nullopt, false},
                   Case{true, false, false}}) {
        std::string at = std::string("shown ") + (c.shown ? "on" : "off") + ", pushed "
            + (c.pushed ? (*c.pushed ? "on" : "off") : "nothing");
        update(std::string(R"({"showCompletedTasks":)") + (c.shown ? "true" : "false") + "}");
        advance(1);
        button().mouseDown(EventType::rightMouseDown);
        EXPECT_EQ(controller.openQuickMenu()->items[4].state,
                  c.shown ? platform::ControlState::on : platform::ControlState::off) << at;
        if (c.pushed)
            update(std::string(R"({"showCompletedTasks":)") + (*c.pushed ? "true" : "false") + "}");
        sent.clear();
        choose("Show Completed Tasks");
        EXPECT_EQ(tray.showCompletedTasks(), c.set) << at;
        ASSERT_EQ(sent.size(), 1u) << at;
        EXPECT_EQ(sent[0].message, json(std::string(R"({"method":"tray.setShowCompletedTasks","params":{"showCompletedTasks":)")
                                        + (c.set ? "true" : "false") + "}}")) << at;
    }
}

TEST_F(ClickRouting, WithoutAStatusItemNothingOpensOrLogs)
{
    controller.destroy();
    controller.showQuickMenu();
    controller.showPopover();
    EXPECT_THAT(trayLog(), IsEmpty());
    EXPECT_THAT(sent, IsEmpty());
}

// ---- The popover's callbacks

struct CallbackCase {
    const char* name;
    std::function<void(TrayPopoverCallbacks&)> call;
    const char* sent;
    // "stays": open after; "after": sent, then closed; "before": closed, then sent.
    const char* close;
};

TEST_F(ClickRouting, EachPopoverCallbackSendsItsEventAndClosesInItsOrder)
{
    TrayEvent event;
    event.id = "e1";
    event.accountId = "a1";
    const std::vector<CallbackCase> cases{
        {"openApp", [](auto& c) { c.onOpenApp(); }, R"({"method":"tray.openApp","params":{}})", "after"},
        {"search", [](auto& c) { c.onSearch("lunch", std::string("a1")); },
         R"({"method":"tray.search","params":{"query":"lunch","accountId":"a1"}})", "after"},
        {"search without account", [](auto& c) { c.onSearch("", std::string()); },
         R"({"method":"tray.search","params":{"query":""}})", "after"},
        {"quickAdd", [](auto& c) { c.onQuickAdd(std::string("a1")); },
         R"({"method":"tray.openQuickAdd","params":{"accountId":"a1"}})", "after"},
        {"quickAdd without account", [](auto& c) { c.onQuickAdd(std::nullopt); },
         R"({"method":"tray.openQuickAdd","params":{}})", "after"},
        {"openSettings", [](auto& c) { c.onOpenSettings(); }, R"({"method":"tray.openSettings","params":{}})", "before"},
        {"quit", [](auto& c) { c.onQuit(); }, R"({"method":"tray.quit","params":{}})", "before"},
        {"joinCall", [](auto& c) { c.onJoinCall("https://m/1", ""); },
         R"({"method":"tray.joinCall","params":{"url":"https://m/1","accountId":""}})", "stays"},
        {"openUrl", [](auto& c) { c.onOpenUrl("https://doc/1", "a1"); },
         R"({"method":"tray.openUrl","params":{"url":"https://doc/1","accountId":"a1"}})", "stays"},
        {"selectEvent", [&](auto& c) { c.onSelectEvent(event); },
         R"({"method":"tray.focusEvent","params":{"accountId":"a1","eventId":"e1"}})", "after"},
        {"rsvp", [&](auto& c) { c.onRsvp(event, "maybe"); },
         R"({"method":"tray.rsvp","params":{"accountId":"a1","eventId":"e1","response":"maybe"}})", "stays"},
        {"showAccount", [](auto& c) { c.onShowAccount("a1"); },
         R"({"method":"tray.showAccount","params":{"accountId":"a1"}})", "after"},
        {"refresh", [](auto& c) { c.onRefresh(); }, R"({"method":"tray.refresh","params":{}})", "stays"},
        {"deleteEvent", [&](auto& c) { c.onDeleteEvent(event); },
         R"({"method":"tray.deleteEvent","params":{"accountId":"a1","eventId":"e1"}})", "stays"},
        {"completeTask", [&](auto& c) { c.onCompleteTask(event, true); },
         R"({"method":"tray.setTaskCompleted","params":{"accountId":"a1","eventId":"e1","completed":true}})",
         "stays"},
    };
    auto callbacks = controller.makePopoverCallbacks();
    for (const auto& c : cases) {
        controller.showPopover();
        sent.clear();
        c.call(callbacks);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].message, json(c.sent)) << c.name;
        std::string close = c.close;
        EXPECT_EQ(sent[0].popoverShown, close != "before") << c.name;
        EXPECT_EQ(shown(), close == "stays") << c.name;
    }
    EXPECT_EQ(trayLog().back() , "Popover opened: no hero event resolved");
    EXPECT_THAT(trayLog(), ::testing::Contains("RSVP maybe chosen for e1 on a1"));
}

TEST_F(ClickRouting, CallbacksWithoutTransportStillCloseAndOutlivingTheControllerIsHarmless)
{
    std::optional<TrayPopoverCallbacks> callbacks;
    {
        TrayModel otherTray(harness.loop.clock());
        MenuBarController other(harness.loop, otherTray, bar, nullptr);
        other.create(nullptr);
        other.showPopover();
        callbacks = other.makePopoverCallbacks();
        callbacks->onOpenApp();
        EXPECT_FALSE(other.popover()->isShown());
    }
    callbacks->onQuit(); // the controller is gone: nothing happens
    EXPECT_THAT(sent, IsEmpty());
}


// Records what the status bar hands to a presenter.
struct RecordingPresenter : platform::StatusItemPresenter {
    std::vector<std::string>* calls;
    explicit RecordingPresenter(std::vector<std::string>* calls) : calls(calls) {}
    void statusItemAdded(const std::shared_ptr<platform::StatusItem>&) override { calls->push_back("added"); }
    void statusItemChanged(const std::shared_ptr<platform::StatusItem>& item) override
    {
        calls->push_back("changed " + item->button()->attributedTitle.string());
    }
    void statusItemRemoved(const std::shared_ptr<platform::StatusItem>&) override { calls->push_back("removed"); }
};

class ClickRoutingOnTheDesktop : public MenuBarFixture {
protected:
    std::vector<std::string> calls;
};

TEST_F(ClickRoutingOnTheDesktop, APresenterSeesEveryTitleAndAQuickMenuKeptCurrentWithoutOpeningIt)
{
    auto& fixture = *this;
    fixture.bar.setPresenter(std::make_unique<RecordingPresenter>(&calls));
    fixture.controller.create(fixture.transport);
    auto item = fixture.controller.statusItem();
    ASSERT_TRUE(item->button()->imageSource);
    auto drawn = item->button()->imageSource(44 / 19.5);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->pixelHeight, 44);

    fixture.updateEvents({eventJSON("m", "a", in(5), in(30), R"("conferenceUrl":"https://meet.example/x")")},
                         R"("menuBarDisplayMode":"nextEvent")");
    EXPECT_EQ(calls.front(), "added");
    EXPECT_THAT(calls.back(), ::testing::HasSubstr(" 5m: Untitled Event"));
    auto menu = item->contextMenu;
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items.at(0).title, "Join \u201cUntitled Event\u201d");
    EXPECT_FALSE(fixture.controller.openQuickMenu());
    EXPECT_THAT(fixture.trayLog(), ::testing::Not(::testing::Contains(::testing::StartsWith("Quick menu opened"))));

    // The desktop's menu runs the item's own action with the link it was built with.
    fixture.updateEvents({eventJSON("m", "a", in(5), in(30), R"("conferenceUrl":"https://other.example/")")});
    menu->popUp();
    EXPECT_TRUE(menu->choose(0));
    EXPECT_EQ(fixture.sent.back().message,
              json(R"({"method":"tray.joinCall","params":{"url":"https://meet.example/x","accountId":"a"}})"));

    // A right click opens the menu it publishes.
    item->button()->mouseDown(EventType::rightMouseDown);
    EXPECT_EQ(item->contextMenu, fixture.controller.openQuickMenu());
    fixture.controller.destroy();
    EXPECT_EQ(calls.back(), "removed");
}

// The desktop knows an item by its id. A click it sent for the join item of
// one meeting must never join another: once another meeting is next, the
// join item and its countdown line are other items with other ids (a click
// for the old id finds nothing), while the commands keep theirs.
TEST_F(ClickRoutingOnTheDesktop, TheJoinItemOfAnotherMeetingIsAnotherItemOnTheBus)
{
    bar.setPresenter(std::make_unique<RecordingPresenter>(&calls));
    controller.create(transport);
    auto item = controller.statusItem();
    platform::DBusMenuIds ids;
    // The bus ids of the current quick menu's items, by the start of their title.
    struct Shown {
        std::map<std::string, std::int32_t> byTitle;
        std::int32_t at(std::string_view start) const
        {
            for (const auto& [title, id] : byTitle)
                if (title.rfind(start, 0) == 0)
                    return id;
            ADD_FAILURE() << "no item " << start;
            return -1;
        }
        bool has(std::int32_t id) const
        {
            return std::any_of(byTitle.begin(), byTitle.end(), [id](const auto& entry) { return entry.second == id; });
        }
    };
    auto shown = [&] {
        Shown menu;
        auto entries = platform::dbusMenuEntries(*item->contextMenu, ids);
        for (std::size_t index = 0; index < entries.size(); ++index)
            menu.byTitle[item->contextMenu->items[index].title] = entries[index].id;
        return menu;
    };
    auto meeting = [](const char* id, const char* account, double start, const char* summary, const char* url) {
        return eventJSON(id, account, in(start), in(start + 30),
                         std::string(R"("summary":")") + summary + R"(","conferenceUrl":")" + url + "\"");
    };
    const std::string mode = R"("menuBarDisplayMode":"nextEvent")";
    updateEvents({meeting("alpha", "a", 5, "Alpha", "https://meet.example/alpha"),
                  meeting("beta", "a", 10, "Beta", "https://meet.example/beta")},
                 mode);
    const Shown withAlpha = shown();
    const std::int32_t joinAlpha = withAlpha.at("Join \u201cAlpha"), countdownAlpha = withAlpha.at("In 5 Mins");

    // Alpha is cancelled: Beta is next.
    updateEvents({meeting("beta", "a", 10, "Beta", "https://meet.example/beta")}, mode);
    const Shown withBeta = shown();
    EXPECT_FALSE(withBeta.has(joinAlpha));
    EXPECT_FALSE(withBeta.has(countdownAlpha));
    EXPECT_FALSE(withAlpha.has(withBeta.at("Join \u201cBeta")));
    EXPECT_FALSE(withAlpha.has(withBeta.at("In 10 Mins")));
    EXPECT_EQ(withBeta.at("Quit Calvora"), withAlpha.at("Quit Calvora"));
    EXPECT_EQ(withBeta.at("Open Calendar"), withAlpha.at("Open Calendar"));

    // The same event id in another account is another meeting; a meeting
    // with a new link or title is still the same one.
    updateEvents({meeting("beta", "b", 10, "Beta", "https://meet.example/beta")}, mode);
    const std::int32_t joinOtherBeta = shown().at("Join \u201cBeta");
    EXPECT_NE(joinOtherBeta, withBeta.at("Join \u201cBeta"));
    EXPECT_FALSE(withAlpha.has(joinOtherBeta));
    updateEvents({meeting("alpha", "a", 5, "Alpha!", "https://other.example/alpha")}, mode);
    EXPECT_EQ(shown().at("Join \u201cAlpha!"), joinAlpha);
}

// The quick menu on a private session bus, as a panel reads and clicks it.
class QuickMenuOnTheBus : public MenuBarFixture {
protected:
    struct Shown {
        std::int32_t id;
        std::string label;
        std::optional<std::int32_t> toggleState;
    };

    void SetUp() override
    {
        ASSERT_TRUE(bus.client());
        bar.setPresenter(std::make_unique<platform::StatusNotifierItem>(
            platform::StatusNotifierItem::Options{bus.address(), "com.example.calendar", "Calendar"}, harness.loop));
        controller.create(transport);
    }
    void TearDown() override { bar.setPresenter(nullptr); }

    // The menu's items as the bus has them, once `until` holds for them
    // (the bus thread takes each layout in its own time).
    std::vector<Shown> layout(const std::function<bool(const std::vector<Shown>&)>& until)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            harness.loop.runUntilIdle();
            std::vector<Shown> items;
            GVariant* reply = bus.call(platform::StatusNotifierItem::serviceName(),
                                       platform::StatusNotifierItem::kMenuPath, "com.canonical.dbusmenu", "GetLayout",
                                       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
                                       "(u(ia{sv}av))");
            if (reply) {
                GVariant* root = g_variant_get_child_value(reply, 1);
                GVariant* children = g_variant_get_child_value(root, 2);
                for (gsize index = 0; index < g_variant_n_children(children); ++index) {
                    GVariant* child = g_variant_get_child_value(children, index);
                    GVariant* item = g_variant_get_variant(child);
                    Shown shown{};
                    GVariant* properties = nullptr;
                    g_variant_get(item, "(i@a{sv}av)", &shown.id, &properties, nullptr);
                    const gchar* label = nullptr;
                    if (g_variant_lookup(properties, "label", "&s", &label))
                        shown.label = label;
                    gint32 state = 0;
                    if (g_variant_lookup(properties, "toggle-state", "i", &state))
                        shown.toggleState = state;
                    items.push_back(shown);
                    g_variant_unref(properties);
                    g_variant_unref(item);
                    g_variant_unref(child);
                }
                g_variant_unref(children);
                g_variant_unref(root);
                g_variant_unref(reply);
            }
            if (until(items) || std::chrono::steady_clock::now() > deadline)
                return items;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The "Show Completed Tasks" item once the bus shows it with `state`.
    Shown completedTasks(std::int32_t state)
    {
        auto find = [state](const std::vector<Shown>& items) {
            return std::find_if(items.begin(), items.end(), [state](const Shown& item) {
                return item.label == "Show Completed Tasks" && item.toggleState == state;
            });
        };
        auto items = layout([&](const auto& shown) { return find(shown) != shown.end(); });
        auto found = find(items);
        if (found == items.end()) {
            ADD_FAILURE() << "no \"Show Completed Tasks\" item with the state " << state;
            return {};
        }
        return *found;
    }
    // The panel's click: "" when the item took it, else the bus's error.
    std::string click(std::int32_t id)
    {
        std::string error;
        GVariant* reply = bus.call(platform::StatusNotifierItem::serviceName(), platform::StatusNotifierItem::kMenuPath,
                                   "com.canonical.dbusmenu", "Event",
                                   g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr, &error);
        if (reply)
            g_variant_unref(reply);
        return reply ? "" : error;
    }
    // A call the panel sends without waiting for its answer (its menu opens
    // while "AboutToShow" is out); what it starts reaches the helper's loop
    // with the next `roundTrip()`.
    void send(const char* path, const char* interface, const char* method, GVariant* parameters)
    {
        g_dbus_connection_call(bus.client(), platform::StatusNotifierItem::serviceName().c_str(), path, interface,
                               method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    void sendMenuEvent(std::int32_t id, const char* eventId)
    {
        send(platform::StatusNotifierItem::kMenuPath, "com.canonical.dbusmenu", "Event",
             g_variant_new("(isvu)", id, eventId, g_variant_new_int32(0), 0u));
    }
    // The item's bus thread takes one connection's calls in order: once it
    // answered one more, the jobs the calls before it handed to the helper's
    // loop are queued there, and run.
    void roundTrip()
    {
        GVariant* reply = bus.call(platform::StatusNotifierItem::serviceName(), platform::StatusNotifierItem::kMenuPath,
                                   "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", "com.canonical.dbusmenu", "Version"), "(v)");
        if (reply)
            g_variant_unref(reply);
        harness.loop.runUntilIdle();
    }
    std::vector<rpc::AnyCodable> settingsSent()
    {
        std::vector<rpc::AnyCodable> settings;
        for (const auto& entry : sent)
            if (auto* dict = entry.message.dictValue();
                dict && dict->count("method") && *dict->at("method").stringValue() == "tray.setShowCompletedTasks")
                settings.push_back(entry.message);
        return settings;
    }

    PrivateBus bus;
};

// The panel read the item unticked; the host then turned the setting on.
// The click the panel sends for the unticked item meant "show them": it
// must never reach the ticked item and hide them.
TEST_F(QuickMenuOnTheBus, AClickOnTheCheckItemAsShownBeforeAPushIsRefusedAndRunsNothing)
{
    update(R"({"showCompletedTasks":false})");
    const Shown unticked = completedTasks(0);
    update(R"({"showCompletedTasks":true})");
    const Shown ticked = completedTasks(1);
    EXPECT_NE(ticked.id, unticked.id);

    EXPECT_THAT(click(unticked.id), ::testing::HasSubstr("Unknown menu item id"));
    harness.loop.runUntilIdle();
    EXPECT_THAT(settingsSent(), IsEmpty());
    EXPECT_TRUE(tray.showCompletedTasks());

    // The item as shown now hides them; a click on the bus reaches the
    // helper's loop in its own time.
    EXPECT_EQ(click(ticked.id), "");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (settingsSent().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        harness.loop.runUntilIdle();
    }
    EXPECT_EQ(settingsSent(), (std::vector<rpc::AnyCodable>{
                                  json(R"({"method":"tray.setShowCompletedTasks","params":{"showCompletedTasks":false}})")}));
    EXPECT_FALSE(tray.showCompletedTasks());
    // Turned back on by the host, the item is the one the bus first showed
    // as ticked: an id names one state of it, for the menu's life.
    update(R"({"showCompletedTasks":true})");
    EXPECT_EQ(completedTasks(1).id, ticked.id);
}

// The panel opens the menu; the title is refreshed while it is open (the
// host sends the same snapshot again, or the 30-second tick); the panel
// then closes it, or the user chooses an item as the panel drew it. The
// helper's menu closes with the panel's, so the next left click on the
// icon opens the popover.
TEST_F(QuickMenuOnTheBus, ThePanelsMenuClosesHereWhateverRefreshedWhileItWasOpen)
{
    const std::string mode = R"("menuBarDisplayMode":"nextEvent")";
    auto snapshot = [&](const char* id) {
        updateEvents({eventJSON(id, "a", in(5), in(35), R"("conferenceUrl":"https://meet.example/x")")}, mode);
    };
    struct PanelCase {
        const char* name;
        std::function<void()> refresh;
        const char* chosen; // the item the user then chooses on the panel, by the start of its label
        bool closes;        // the panel then sends "closed"
        std::vector<std::string> sent;
    };
    const std::vector<PanelCase> cases{
        {"the same snapshot, then closed", [&] { snapshot("m"); }, nullptr, true, {}},
        {"the tick, then closed", [&] { advance(30); }, nullptr, true, {}},
        {"the same snapshot, then Open Calendar", [&] { snapshot("m"); }, "Open Calendar", false, {"tray.openApp"}},
        {"the tick, then the join item", [&] { advance(30); }, "Join", false, {"tray.joinCall"}},
        // The join item the panel drew is of a meeting no longer next: the
        // click runs nothing, and the panel's close still closes the menu.
        {"another meeting, then the old join item and closed", [&] { snapshot("n"); }, "Join", true, {}},
    };
    auto joinFirst = [](const std::vector<Shown>& items) {
        return !items.empty() && items.front().label.rfind("Join", 0) == 0;
    };
    snapshot("m");
    layout(joinFirst); // the item is on the bus
    for (const auto& c : cases) {
        snapshot("m");
        takeMethods();
        send(platform::StatusNotifierItem::kMenuPath, "com.canonical.dbusmenu", "AboutToShow", g_variant_new("(i)", 0));
        roundTrip();
        ASSERT_TRUE(controller.openQuickMenu()) << c.name;
        auto drawn = layout(joinFirst);

        c.refresh();
        if (c.chosen) {
            auto item = std::find_if(drawn.begin(), drawn.end(),
                                     [&](const Shown& shown) { return shown.label.rfind(c.chosen, 0) == 0; });
            ASSERT_NE(item, drawn.end()) << c.name;
            sendMenuEvent(item->id, "clicked");
        }
        if (c.closes)
            sendMenuEvent(platform::DBusMenuExporter::kRootId, "closed");
        roundTrip();
        EXPECT_FALSE(controller.openQuickMenu()) << c.name;

        advance(1); // past the debounce of the menu's opening
        send(platform::StatusNotifierItem::kItemPath, "org.kde.StatusNotifierItem", "Activate",
             g_variant_new("(ii)", 0, 0));
        roundTrip();
        auto methods = takeMethods();
        std::erase(methods, "tray.ensureRange"); // the popover asks for its month's events as it sees fit
        auto expected = c.sent;
        expected.push_back("tray.popoverOpened");
        EXPECT_EQ(methods, expected) << c.name;
    }
}

} // namespace
} // namespace calvora::testing
