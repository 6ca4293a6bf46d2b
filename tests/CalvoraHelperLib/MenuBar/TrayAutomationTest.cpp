// The tray's automation surfaces through the helper's "automation.tree" and
// "automation.perform", as an end-to-end test or a script would use them.
#include "CalvoraHelperLib/Core/HelperMethods.h"
#include "HelperRPC/JSON.h"
#include "Platform/Desktop/Alert.h"
#include "tests/CalvoraHelperLib/MenuBar/MenuBarTestSupport.h"

#include <gmock/gmock.h>

namespace calvora::testing {
namespace {

// Registers the controller's automation surfaces and the shared alert presenter in one registry,
// passes both to the helper's method table, and routes every incoming request through the
// dispatcher. Each test therefore drives the tray only with JSON requests and reads only JSON
// lines back.
class TrayAutomation : public MenuBarFixture {
protected:
    TrayAutomation()
    {
        controller.registerAutomationSurfaces(registry);
        platform::AlertPresenter::shared().installAutomation(registry); // the cards' delete confirmation
        services.menuBar = &controller;
        services.automation = &registry;
        installHelperMethods(dispatcher, services);
        // Requests sent through the harness reach the dispatcher, which writes its replies to that
        // same transport.
        harness.transport->onMessage([this](const rpc::RPCRequest& request) { dispatcher.dispatch(request); });
        // The controller is created on the harness transport instead of the base fixture's
        // `transport`, so its events appear in `harness.output()` interleaved with replies rather
        // than in `sent`.
        controller.create(harness.transport);
    }
    // The reply to one request, with the events it sent before it.
    std::vector<rpc::AnyCodable> request(const std::string& method, const std::string& params)
    {
        // Clearing first means the returned list holds only what this request produced: the events
        // it caused, then its reply, in write order.
        harness.lines.clear();
        // Every request uses id 9, so a test tells the reply from the events by position and by
        // the presence of "id", not by its value.
        harness.send(R"({"id":9,"method":")" + method + R"(","params":)" + params + "}");
        return harness.output();
    }
    rpc::AnyCodable tree(const std::string& surface)
    {
        auto replies = request("automation.tree", R"({"surface":")" + surface + R"("})");
        // The last line is the reply. A null result means the surface is not shown, which the
        // tests check with `isNull`.
        const auto& result = replies.back().dictValue()->at("result");
        return result;
    }

    platform::ui::AutomationRegistry registry;
    HelperServices services;
    // This can use the base fixture's harness, because base-class members are constructed before
    // these.
    MethodDispatcher dispatcher{harness.transport};
};

TEST_F(TrayAutomation, AClickOnTheStatusItemOpensThePopoverBeforeTheReply)
{
    // Until the status item is clicked, the popover surface has no tree.
    EXPECT_TRUE(tree("popover").isNull());
    auto replies = request("automation.perform", R"({"surface":"statusItem","action":"click"})");
    // The popoverOpened event comes before the ok, so the popover opens while the click is being
    // handled, not after the reply.
    EXPECT_EQ(replies, (std::vector<rpc::AnyCodable>{json(R"({"method":"tray.popoverOpened"})"),
                                                     json(R"({"id":9,"result":"ok"})")}));
    auto popover = tree("popover");
    ASSERT_TRUE(popover.dictValue());
    EXPECT_EQ(popover.dictValue()->at("id"), rpc::AnyCodable("trayPopover"));

    request("automation.perform", R"({"surface":"popover","action":"close"})");
    EXPECT_TRUE(tree("popover").isNull());
}

TEST_F(TrayAutomation, RightAndControlClicksOpenTheQuickMenuWhoseItemsSendTheirEvents)
{
    // A right click and a click with the control modifier must each open the same quick menu.
    for (const char* press : {R"("action":"rightClick")", R"("action":"click","modifiers":["control"])"}) {
        request("automation.perform", std::string(R"({"surface":"statusItem",)") + press + "}");
        auto menu = tree("quickMenu");
        ASSERT_TRUE(menu.dictValue()) << press;
        EXPECT_EQ(menu.dictValue()->at("kind"), rpc::AnyCodable("menu"));
        auto replies = request("automation.perform",
                               R"({"surface":"quickMenu","find":{"kind":"menuItem","text":"Refresh Calendars"},"action":"click"})");
        // Choosing the item sends tray.refresh with empty params first, then the reply.
        EXPECT_EQ(replies, (std::vector<rpc::AnyCodable>{json(R"({"method":"tray.refresh","params":{}})"),
                                                         json(R"({"id":9,"result":"ok"})")}));
        EXPECT_TRUE(tree("quickMenu").isNull()); // choosing closes it
        advance(1);
    }
}

TEST_F(TrayAutomation, ErrorsNameWhyNothingHappened)
{
    // One meeting starts five minutes after the fixture's 09:00 and has a conference link; its
    // title is used below as the quick menu's second item.
    updateEvents({eventJSON("m", "a", at("2026-03-10T09:05:00Z"), at("2026-03-10T09:30:00Z"),
                            R"("conferenceUrl":"https://meet.example/x")")});
    // A toggle action on a node that is not a toggle is refused with an error and no result.
    EXPECT_EQ(rpc::toJSONText(request("automation.perform", R"({"surface":"statusItem","action":"toggle"})")),
              R"([{"error":"Node is not a toggle","id":9}])");
    // With the quick menu open: a request that names no action, place or
    // surface is refused and leaves the menu open (a toggle on the status
    // item would be a click on it, which closes the menu).
    request("automation.perform", R"({"surface":"statusItem","action":"rightClick"})");
    struct Case {
        std::string params;
        const char* error;
    };
    // The info line under the join item.
    std::string info = controller.openQuickMenu()->items.at(1).title;
    for (const auto& c : {Case{R"({"surface":"quickMenu","find":{"text":")" + info + R"("},"action":"click"})",
                               "Node is disabled"},
                   Case{R"({"surface":"quickMenu","find":{"text":"Nope"},"action":"click"})",
                        R"(No node matches {"text":"Nope"})"},
                   Case{R"({"surface":"popover","action":"click"})", R"(Surface "popover" is not shown)"},
                   Case{R"({"surface":"dock","action":"click"})", R"(Unknown surface "dock")"},
                   Case{R"({"surface":"statusItem","action":"smash"})", R"(Unknown action "smash")"}}) {
        auto replies = request("automation.perform", c.params);
        // Each refusal, whatever its cause, must leave the quick menu open; a status-item action
        // that was accepted would close it.
        ASSERT_TRUE(controller.openQuickMenu()) << "an error leaves the menu open";
        ASSERT_FALSE(replies.empty()) << c.params;
        // Both sides are rendered with `toJSONText`, so expected and actual go through the same
        // writer.
        EXPECT_EQ(rpc::toJSONText(replies.back()), rpc::toJSONText(rpc::JSONDict{{"id", 9}, {"error", c.error}}))
            << c.params;
    }
}

TEST_F(TrayAutomation, TheDeleteConfirmationIsApplicationModal)
{
    // Sets up a meeting the user can answer ("Standup") and a second, zero-length item ("File
    // report") that the loop below secondary-clicks.
    updateEvents({eventJSON("m", "a", at("2026-03-10T09:05:00Z"), at("2026-03-10T09:30:00Z"),
                            R"("summary":"Standup","conferenceUrl":"https://meet.example/x","myResponseStatus":0)"),
                  eventJSON("t", "a", at("2026-03-10T11:00:00Z"), at("2026-03-10T11:00:00Z"),
                            R"("summary":"File report","eventType":9)")});
    auto perform = [&](const std::string& params) {
        auto replies = request("automation.perform", params);
        return rpc::toJSONText(replies);
    };
    // Builds the expected output: the listed events in order, then the ok reply. For example,
    // ok({}) is [{"id":9,"result":"ok"}].
    auto ok = [](std::vector<std::string> events) {
        std::string all = "[";
        for (const auto& event : events)
            all += event + ",";
        return all + R"({"id":9,"result":"ok"}])";
    };
    // The refusal quotes the alert's question, so a script can see which alert is blocking it.
    const std::string refused = R"([{"error":"An alert is in front: Delete “Standup”?","id":9}])";
    const std::string openCardMenu =
        R"({"surface":"popover","find":{"text":"Standup"},"action":"secondaryClick"})";
    ASSERT_EQ(perform(R"({"surface":"statusItem","action":"click"})"), ok({R"({"method":"tray.popoverOpened"})"}));
    ASSERT_EQ(perform(openCardMenu), ok({}));
    // Choosing Delete Event does not send tray.deleteEvent yet; it only raises the confirmation.
    ASSERT_EQ(perform(R"({"surface":"popover","find":{"text":"Delete Event"},"action":"click"})"), ok({}));
    // The confirmation is application-wide, not tied to the popover, which is why the status item
    // and quick menu are refused below as well.
    ASSERT_NE(platform::AlertPresenter::shared().applicationModal(), nullptr);

    // Nothing else reacts while it is up: a second delete, a join, an
    // answer, a completion, the status item, the quick menu, closing.
    for (const std::string& params :
         {openCardMenu, std::string(R"({"surface":"popover","find":{"text":"Delete Event"},"action":"click"})"),
          std::string(R"({"surface":"popover","find":{"text":"Join"},"action":"click"})"),
          std::string(R"({"surface":"popover","find":{"text":"File report"},"action":"secondaryClick"})"),
          std::string(R"({"surface":"popover","find":{"text":"Standup"},"action":"hover"})"),
          std::string(R"({"surface":"popover","action":"close"})"),
          std::string(R"({"surface":"statusItem","action":"click"})"),
          std::string(R"({"surface":"statusItem","action":"rightClick"})"),
          std::string(R"({"surface":"quickMenu","find":{"text":"Refresh Calendars"},"action":"click"})")})
        EXPECT_EQ(perform(params), refused) << params;
    // The refused second delete did not queue another confirmation.
    EXPECT_EQ(platform::AlertPresenter::shared().pendingCount(), 1u) << "one alert, not a queue of them";
    // Answering Delete sends the deletion with the card's account and event ids, and leaves no
    // alert in front.
    EXPECT_EQ(perform(R"({"surface":"alert","action":"answer","value":"Delete"})"),
              ok({R"({"method":"tray.deleteEvent","params":{"accountId":"a","eventId":"m"}})"}));
    EXPECT_EQ(platform::AlertPresenter::shared().front(), nullptr);

    // Answered: the popover reacts again.
    ASSERT_EQ(perform(openCardMenu), ok({}));
    // Once the alert is gone, the card menu's answer item acts again and sends tray.rsvp for the
    // same event.
    EXPECT_EQ(perform(R"({"surface":"popover","find":{"text":"Yes"},"action":"click"})"),
              ok({R"({"method":"tray.rsvp","params":{"accountId":"a","eventId":"m","response":"yes"}})"}));
}

// The quick menu tracks until chosen or dismissed: a click on the status
// item while it is open closes it and goes no further (no popover), and
// its items are gone with it.
TEST_F(TrayAutomation, AClickOnTheStatusItemWhileTheQuickMenuIsOpenOnlyClosesIt)
{
    // Runs once where the quick menu is interrupted by a plain click and once where it is
    // interrupted by a second right click.
    for (const char* press : {R"("action":"click")", R"("action":"rightClick")"}) {
        advance(1);
        request("automation.perform", R"({"surface":"statusItem","action":"rightClick"})");
        ASSERT_TRUE(controller.openQuickMenu()) << press;
        // The press that interrupts the menu is answered with the dismissed-menu error instead of
        // ok.
        auto replies = request("automation.perform", std::string(R"({"surface":"statusItem",)") + press + "}");
        EXPECT_EQ(rpc::toJSONText(replies),
                  rpc::toJSONText(rpc::JSONList{rpc::JSONDict{{"id", 9}, {"error", std::string(platform::ui::kMenuDismissed)}}}))
            << press;
        // The interrupting click does not go on to open the popover.
        EXPECT_FALSE(controller.popover()->isShown()) << press;
        EXPECT_TRUE(tree("quickMenu").isNull()) << press;
        // The menu's items went away with it, so choosing one reports that the surface is not
        // shown.
        replies = request("automation.perform",
                          R"({"surface":"quickMenu","find":{"text":"Refresh Calendars"},"action":"click"})");
        EXPECT_EQ(rpc::toJSONText(replies),
                  R"([{"error":"Surface \"quickMenu\" is not shown","id":9}])")
            << press;
    }
}

// A card's context menu acts on its event: a snapshot that edits or
// removes the event, or the popover closing and opening again, closes it,
// so "Open in Calvora" never acts on an event the popover no longer shows;
// pushes that leave the event alone (the same snapshot, a flag set to what
// it was) keep it, and its item acts.
TEST_F(TrayAutomation, ACardsContextMenuNeverActsOnWhatThePopoverNoLongerShows)
{
    // Sends a one-event snapshot in which only the end time varies. Passing 09:30 repeats the
    // baseline, and any other end time is a newer snapshot for the same event.
    auto standup = [&](const char* end) {
        updateEvents({eventJSON("m", "a", at("2026-03-10T09:05:00Z"), at(end), R"("summary":"Standup")")});
    };
    standup("2026-03-10T09:30:00Z");
    struct Case {
        const char* between;
        std::function<void()> run;
        bool acts;
    };
    // `acts` says whether "Open in Calvora" is still present and sends tray.focusEvent after
    // `run`, or has gone with its closed menu.
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"the popover closed and opened again",
         [&] {
             controller.dismissPopover();
             advance(1);
             controller.showPopover();
         },
         false},
        {"a newer snapshot", [&] { standup("2026-03-10T09:45:00Z"); }, false},
        {"its event removed", [&] { updateEvents({}); }, false},
        {"the same snapshot again", [&] { standup("2026-03-10T09:30:00Z"); }, true},
        {"\"isOffline\" false again", [&] { update(R"({"isOffline":false})"); }, true},
    };
    for (const auto& c : cases) {
        // Every round starts from the baseline snapshot, so a change left by the previous case
        // does not carry over into the next one.
        standup("2026-03-10T09:30:00Z");
        advance(1);
        // Clicks the status item only when the popover is hidden, so the click can only open it.
        if (!controller.popover()->isShown())
            request("automation.perform", R"({"surface":"statusItem","action":"click"})");
        advance(1);
        ASSERT_EQ(rpc::toJSONText(request("automation.perform",
                                          R"({"surface":"popover","find":{"text":"Standup"},"action":"secondaryClick"})")),
                  R"([{"id":9,"result":"ok"}])")
            << c.between;
        // Runs the case's change after the context menu is open and before its item is chosen.
        c.run();
        auto replies =
            request("automation.perform", R"({"surface":"popover","find":{"text":"Open in Calvora"},"action":"click"})");
        EXPECT_EQ(rpc::toJSONText(replies),
                  c.acts ? R"([{"method":"tray.focusEvent","params":{"accountId":"a","eventId":"m"}},{"id":9,"result":"ok"}])"
                         : R"([{"error":"No node matches {\"text\":\"Open in Calvora\"}","id":9}])")
            << c.between;
    }
}

TEST_F(TrayAutomation, TheStatusItemShowsItsImageAndTitleRuns)
{
    // With today being the 10th, day-of-month mode gives the title run " 10".
    update(R"({"menuBarDisplayMode":"dayOfMonth"})");
    auto item = tree("statusItem");
    ASSERT_TRUE(item.dictValue());
    const auto& node = *item.dictValue();
    EXPECT_EQ(node.at("label"), rpc::AnyCodable("Calvora"));
    const auto& children = *node.at("children").listValue();
    ASSERT_EQ(children.size(), 2u);
    // The first run is the template image at the size given here; the second run is the title
    // text.
    EXPECT_EQ(children[0].dictValue()->at("attributes"), json(R"({"height":19.5,"image":"statusItemImage","template":true,"width":18.0})"));
    EXPECT_EQ(children[1].dictValue()->at("text"), rpc::AnyCodable(" 10"));
}

// Uses no fixture, and `services.automation` is never assigned here, so `installHelperMethods`
// registers neither automation method.
TEST(TrayAutomationOff, WithoutTheSwitchTheMethodsAreUnknown)
{
    TransportHarness harness;
    HelperServices services;
    MethodDispatcher dispatcher{harness.transport};
    installHelperMethods(dispatcher, services);
    EXPECT_FALSE(dispatcher.has("automation.tree"));
    EXPECT_FALSE(dispatcher.has("automation.perform"));
}

} // namespace
} // namespace calvora::testing
