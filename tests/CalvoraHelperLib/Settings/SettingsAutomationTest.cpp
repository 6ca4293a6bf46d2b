// The "settings" and "alert" automation surfaces over a settings window.
#include "tests/CalvoraHelperLib/Settings/SettingsWindowFixture.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using nlohmann::json;

// Drives a settings window only through JSON automation requests, then checks the tree, the model
// and the events written. The members it uses (window, controller, harness, settings, workspace,
// alerts) come from SettingsWindowFixture. The base class is built first, so the window already
// exists when the constructor body registers its surfaces in this class's own registry.
class SettingsAutomationTest : public ::testing::Test, public testing::SettingsWindowFixture {
protected:
    // Registration has to happen before any perform or tree call. Without it, every request to
    // "settings" or "alert" would find no surface.
    SettingsAutomationTest() { window.registerAutomationSurfaces(registry); }

    // Runs the request, then drains the loop, so any redraw or event the request queued has
    // happened before the test checks. Returns the error text, which is empty on success; for
    // example, it gives "Surface \"settings\" is not shown" before the window is on screen.
    std::string perform(const char* request)
    {
        auto outcome = registry.perform(json::parse(request));
        harness.loop.runUntilIdle();
        return outcome.error;
    }
    // Drains the loop first, so the tree includes redraws that are still pending. A surface that
    // is not shown reads as a null json.
    json tree(const char* surface)
    {
        harness.loop.runUntilIdle();
        return registry.tree(surface);
    }
    // Returns the messages written since the last clear, then clears them, so the next call sees
    // only new output. Calling it and ignoring the result is how the tests discard setup output as
    // a baseline.
    std::vector<rpc::AnyCodable> sent()
    {
        auto values = harness.output();
        harness.lines.clear();
        return values;
    }

    // The only registry the tests use; perform and tree both go through it.
    platform::ui::AutomationRegistry registry;
};

// The surface exists only while the window is on screen. The tree is null and requests fail before
// show and after miniaturize, and a "close" request removes the window entirely, leaving
// controller.window() null.
TEST_F(SettingsAutomationTest, TheSurfaceShowsTheWindowWhileItIsOnScreen)
{
    EXPECT_TRUE(tree("settings").is_null());
    EXPECT_EQ(perform(R"({"surface":"settings","action":"close"})"), "Surface \"settings\" is not shown");
    window.show(harness.transport, std::string("advanced"));
    auto shown = tree("settings");
    EXPECT_EQ(shown["kind"], "window");
    // After opening on "advanced", the node at children[0].children[4] carries selected=true, so
    // the tree reflects the pane passed to show.
    EXPECT_EQ(shown["children"][0]["children"][4]["attributes"]["selected"], true);
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"tab.appearance"},"action":"click"})"), "");
    // Clicking the "tab.appearance" node selects tab index 2 in the real tab view controller, not
    // just in the tree.
    EXPECT_EQ(controller.tabVC()->selectedTabViewItemIndex(), 2);
    // The model's default for transparentBackground is true, so one toggle flips it and reports
    // false.
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"transparentBackground"},"action":"toggle"})"), "");
    EXPECT_EQ(sent(), (std::vector<rpc::AnyCodable>{testing::json(
                          R"({"method":"settings.changed","params":{"key":"transparentBackground","value":false}})")}));
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"nothing"},"action":"click"})"),
              R"(No node matches {"id":"nothing"})");

    // Miniaturizing takes the surface off screen; showing it again with no pane brings it back
    // before the close request.
    controller.window()->miniaturize();
    EXPECT_TRUE(tree("settings").is_null());
    window.show(harness.transport, std::nullopt);
    EXPECT_EQ(perform(R"({"surface":"settings","action":"close"})"), "");
    EXPECT_TRUE(tree("settings").is_null());
    EXPECT_EQ(controller.window(), nullptr);
}

// The handler lookup runs each time the General tab becomes visible, and not otherwise. Here that
// is on first show, and again on returning from Advanced. Switching away, or showing a window that
// is already up, runs no lookup.
TEST_F(SettingsAutomationTest, TheGeneralTabRefreshesTheHandlersEachTimeItIsShown)
{
    std::vector<size_t> queries;
    // Drains the loop, then snapshots the workspace's query count. Comparing consecutive snapshots
    // shows whether a step ran a lookup.
    auto lookups = [&] {
        harness.loop.runUntilIdle();
        queries.push_back(workspace.queryCount());
    };
    lookups();
    window.show(harness.transport, std::nullopt); // opens on General
    lookups();
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"tab.advanced"},"action":"click"})"), "");
    lookups();
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"tab.general"},"action":"click"})"), "");
    lookups();
    window.show(harness.transport, std::nullopt); // refocused: not shown anew
    lookups();
    // With five snapshots taken before show, after show, after Advanced, after General and after
    // refocus, the expected pattern is: rise, flat, rise, flat.
    ASSERT_EQ(queries.size(), 5u);
    EXPECT_LT(queries[0], queries[1]);
    EXPECT_EQ(queries[1], queries[2]);
    EXPECT_LT(queries[2], queries[3]);
    EXPECT_EQ(queries[3], queries[4]);
    // The refreshed lookup leaves two handler rows in the model.
    EXPECT_EQ(settings.handlerRows().size(), 2u);
}

// Typing into an account's name field writes nothing. Switching tabs ends the edit, which commits
// one account.update carrying the account id, its unchanged color and the new name.
TEST_F(SettingsAutomationTest, SwitchingTabsEndsTheNameFieldsEditing)
{
    // Without a transport the model only stores user changes, so this is needed for account.update
    // to be written.
    settings.transport = harness.transport;
    settings.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "Work"}, {"color", "#112233"}},
                          rpc::JSONDict{{"id", "a2"}, {"name", "Home"}, {"color", "#445566"}}});
    window.show(harness.transport, std::string("accounts"));
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"accountName.a2"},"action":"type","value":"Family"})"), "");
    // Editing that has not ended yet reports nothing.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"tab.general"},"action":"click"})"), "");
    EXPECT_EQ(sent(), (std::vector<rpc::AnyCodable>{testing::json(
                          R"({"method":"account.update","params":{"accountId":"a2","color":"#445566","name":"Family"}})")}));
}

// A host that writes its requests without waiting for the replies: each
// request is handled before the view's redraw that the one before asked
// for. Every request still acts on what a user would see by then, and an
// action reads the model as it is, not as it was drawn.
TEST_F(SettingsAutomationTest, RequestsWrittenInOneGoActOnTheViewAsItIsNow)
{
    // The same two accounts are restored before every case, so the ids in the expected events stay
    // fixed.
    const std::vector<rpc::JSONDict> accounts = {
        rpc::JSONDict{{"id", "a1"}, {"name", "Work"}, {"color", "#112233"}},
        rpc::JSONDict{{"id", "a2"}, {"name", "Home"}, {"color", "#445566"}}};
    // Builds the expected settings.changed event for a boolean key.
    auto changed = [](const char* key, bool value) {
        return rpc::AnyCodable(rpc::JSONDict{{"method", "settings.changed"},
                                             {"params", rpc::JSONDict{{"key", key}, {"value", value}}}});
    };
    // Builds the expected disabledAlertCalendarIds event by splicing a JSON list literal into the
    // text, e.g. muted("[]") for an emptied list.
    auto muted = [](const char* list) {
        return testing::json(std::string(R"({"method":"settings.changed","params":{"key":"disabledAlertCalendarIds","value":)") +
                             list + "}}");
    };
    const std::string toggleHideSidebar = R"({"surface":"settings","find":{"id":"hideSidebar"},"action":"toggle"})";
    // A step is a request performed with no turn of the loop after it: an
    // automation request, or (starting with "update ") the host's
    // "settings.update", or "tree" to read the hideSidebar toggle.
    struct Case {
        // Shown by SCOPED_TRACE so a failure names its case.
        const char* name;
        // The pane passed to show, which decides which controls the steps can find.
        const char* pane;
        // The requests, run back to back with no loop turn in between.
        std::vector<std::string> steps;
        // The events expected after the final drain, in order.
        std::vector<rpc::AnyCodable> sent;
        std::vector<bool> shown = {}; // the toggle's state at each "tree"
    };
    // Each case checks that a step acts on the current model, not the last drawn view. Three
    // toggles give true, false, true only if each toggle reads the model. Muting account a1 lists
    // both of its calendars. After a host update sets hideSidebar without an event, a toggle
    // reports false and the tree reads false. A submitted name followed by a tab switch yields one
    // account.update, not two.
    const Case cases[] = {
        {"three toggles", "appearance",
         {toggleHideSidebar, toggleHideSidebar, toggleHideSidebar},
         {changed("hideSidebar", true), changed("hideSidebar", false), changed("hideSidebar", true)}},
        {"a calendar muted and unmuted", "notifications",
         {R"({"surface":"settings","find":{"id":"calendarAlerts.a1|c1"},"action":"toggle"})",
          R"({"surface":"settings","find":{"id":"calendarAlerts.a1|c1"},"action":"toggle"})"},
         {muted(R"(["a1|c1"])"), muted("[]")}},
        {"an account muted and unmuted", "notifications",
         {R"({"surface":"settings","find":{"id":"accountAlerts.a1"},"action":"toggle"})",
          R"({"surface":"settings","find":{"id":"accountAlerts.a1"},"action":"toggle"})"},
         {muted(R"(["a1|c1","a1|c2"])"), muted("[]")}},
        {"the host's update, a toggle and the tree", "appearance",
         {R"(update {"hideSidebar":true})", toggleHideSidebar, "tree"},
         {changed("hideSidebar", false)},
         {false}},
        {"a name submitted, then another tab", "accounts",
         {R"({"surface":"settings","find":{"id":"accountName.a1"},"action":"type","value":"Office"})",
          R"({"surface":"settings","find":{"id":"accountName.a1"},"action":"submit"})",
          R"({"surface":"settings","find":{"id":"tab.general"},"action":"click"})"},
         {testing::json(R"({"method":"account.update","params":{"accountId":"a1","color":"#112233","name":"Office"}})")}},
    };
    // Each case starts from a closed window and reset settings, accounts and calendars. It shows
    // the case's pane, drains so the first draw is done, and clears output, so only the steps' own
    // events are compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes any window left by the previous case, so each case starts from a freshly shown
        // one.
        controller.close();
        settings.update(rpc::JSONDict{{"hideSidebar", false}});
        settings.setDisabledAlertCalendarIds({});
        settings.setAccounts(accounts);
        settings.setCalendars({{"c1", "a1", "One", "#112233"}, {"c2", "a1", "Two", "#445566"},
                               {"d1", "a2", "Three", "#778899"}});
        window.show(harness.transport, std::string(c.pane));
        // This drain comes before the steps on purpose; the steps themselves run with no drain
        // between them.
        harness.loop.runUntilIdle();
        sent();
        std::vector<bool> shown;
        for (const auto& step : c.steps) {
            if (step == "tree") {
                auto tree = registry.tree("settings");
                // A depth-first search for the node whose id is "hideSidebar", returning its isOn
                // flag. It is a std::function because the lambda calls itself.
                std::function<std::optional<bool>(const json&)> isOn = [&](const json& node) -> std::optional<bool> {
                    if (node.value("id", "") == "hideSidebar")
                        return node["isOn"].get<bool>();
                    for (const auto& child : node.value("children", json::array()))
                        if (auto found = isOn(child))
                            return found;
                    return std::nullopt;
                };
                // If no hideSidebar node is found, the read records false.
                shown.push_back(isOn(tree).value_or(false));
            } else if (step.rfind("update ", 0) == 0) {
                // Applies the object as a host update: the model changes but no event is written.
                settings.update(*testing::json(step.substr(7)).dictValue());
            } else {
                // Calls the registry directly, because the perform helper would drain the loop
                // between steps.
                EXPECT_EQ(registry.perform(json::parse(step)).error, "") << step;
            }
        }
        // One drain after all steps, so every queued redraw and event lands before the comparison.
        harness.loop.runUntilIdle();
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(shown, c.shown);
    }
}

// An account row's context menu acts on its account: it stays through
// pushes that leave that account alone (setting values, the same or
// reordered accounts, another account gone), and "Remove Account" then
// removes it; it goes with its account or when the window hides.
TEST_F(SettingsAutomationTest, ARowsContextMenuStaysWhileItsAccountDoes)
{
    // Needed so the account.remove from the menu item is written.
    settings.transport = harness.transport;
    // These account dicts have no color; only the id and name matter here.
    auto account = [](const char* id, const char* name) { return rpc::JSONDict{{"id", id}, {"name", name}}; };
    const std::vector<rpc::JSONDict> accounts{account("a1", "Work"), account("a2", "Home"), account("a3", "Club")};
    // Finds the menu item by kind and title, so the request fails with "No node matches" once the
    // menu is gone.
    const char* remove = R"({"surface":"settings","find":{"kind":"menuItem","text":"Remove Account"},"action":"click"})";
    // "between" names what happens between opening the menu and clicking Remove; "acts" says
    // whether the menu should still be there and still remove a2.
    struct Case {
        const char* between;
        std::function<void()> run;
        bool acts;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"a settings.update with setting values only",
         [&] { settings.update(rpc::JSONDict{{"hideSidebar", true}, {"transparentBackground", false}}); }, true},
        {"the same accounts again", [&] { settings.setAccounts(accounts); }, true},
        {"the accounts reordered", [&] { settings.setAccounts({accounts[1], accounts[2], accounts[0]}); }, true},
        {"another account removed", [&] { settings.setAccounts({accounts[1], accounts[2]}); }, true},
        {"its account removed", [&] { settings.setAccounts({accounts[0], accounts[2]}); }, false},
        {"the window hidden and shown again",
         [&] {
             // Hides the window, drains, then shows it again; the menu is expected gone after
             // this.
             controller.window()->miniaturize();
             harness.loop.runUntilIdle();
             window.show(harness.transport, std::string("accounts"));
         },
         false},
    };
    // Each case resets the accounts, shows the accounts pane, drains, clears output, then opens
    // a2's context menu before running its in-between step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        settings.setAccounts(accounts);
        window.show(harness.transport, std::string("accounts"));
        harness.loop.runUntilIdle();
        sent();
        // ASSERT_EQ returns from the whole test body if the menu cannot be opened, since the later
        // checks would mean nothing.
        ASSERT_EQ(perform(R"({"surface":"settings","find":{"id":"account.a2"},"action":"secondaryClick"})"), "");
        c.run();
        // The menu appears as a top-level "contextMenu" key in the settings tree while it is up.
        EXPECT_EQ(tree("settings").contains("contextMenu"), c.acts);
        EXPECT_EQ(perform(remove), c.acts ? "" : R"(No node matches {"kind":"menuItem","text":"Remove Account"})");
        // The event names a2 even after reordering, so the menu is tied to its account's id rather
        // than its row position.
        EXPECT_EQ(sent(), c.acts ? std::vector<rpc::AnyCodable>{testing::json(
                                       R"({"method":"account.remove","params":{"accountId":"a2"}})")}
                                 : std::vector<rpc::AnyCodable>{});
    }
}

// Clicking resetSession puts up a confirmation presented as a sheet. Answering it with the button
// title "Reset" writes account.resetSession for a1, the account selected when the tab appears.
TEST_F(SettingsAutomationTest, AlertSurfaceAnswersTheResetConfirmation)
{
    settings.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "Work"}}, rpc::JSONDict{{"id", "a2"}, {"name", "Home"}}});
    window.show(harness.transport, std::string("accounts"));
    // The alert surface reads as null while no alert is up.
    EXPECT_TRUE(tree("alert").is_null());
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), "");
    auto shown = tree("alert");
    EXPECT_EQ(shown["attributes"]["presentation"], "sheet");
    EXPECT_EQ(perform(R"({"surface":"alert","action":"answer","value":"Reset"})"), "");
    EXPECT_EQ(sent(), (std::vector<rpc::AnyCodable>{
                          testing::json(R"({"method":"account.resetSession","params":{"accountId":"a1"}})")}));
}

// A sheet belongs to its window: the window refuses the user's close and
// every other action while it is up, so the tab behind it stays alive and
// a late answer finds it; a window closed from code ends it as cancelled.
TEST_F(SettingsAutomationTest, TheResetSheetHoldsItsWindowUntilAnswered)
{
    settings.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "Work"}}, rpc::JSONDict{{"id", "a2"}, {"name", "Home"}}});
    window.show(harness.transport, std::string("accounts"));
    harness.loop.runUntilIdle(); // the tab appears and selects the first account
    // The refusal text names the alert's question, including the selected account's name.
    const std::string refused = "An alert is in front: Reset the session for “Work”?";
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), "");
    // While the sheet is up, close, another reset click and a tab switch all get the refusal, so
    // the tab behind the sheet stays intact.
    EXPECT_EQ(perform(R"({"surface":"settings","action":"close"})"), refused);
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), refused);
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"tab.general"},"action":"click"})"), refused);
    // The window's own close path returns false while the sheet is up.
    EXPECT_FALSE(controller.window()->performClose()) << "the close button is refused too";
    // Still exactly one pending alert: the refused second click queued no other.
    EXPECT_EQ(alerts.pendingCount(), 1u);
    // Showing a window that is already on screen only refocuses it, so the sheet and its tab
    // survive and the answer below still finds them.
    window.show(harness.transport, std::nullopt); // the host's "settings.show": refocused
    EXPECT_EQ(perform(R"({"surface":"alert","action":"answer","value":"Reset"})"), "");
    EXPECT_EQ(sent(), (std::vector<rpc::AnyCodable>{
                          testing::json(R"({"method":"account.resetSession","params":{"accountId":"a1"}})")}));

    // A minimised window with its sheet up is replaced by the next
    // "settings.show": the old tab goes, and its sheet with it.
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), "");
    // A minimised window with a sheet up is replaced by the next show, and the sheet goes with it.
    controller.window()->miniaturize();
    window.show(harness.transport, std::string("accounts"));
    EXPECT_TRUE(tree("alert").is_null());
    // With no alert left, an answer fails with this error instead of acting.
    EXPECT_EQ(perform(R"({"surface":"alert","action":"answer","value":"Reset"})"), "No alert is shown");
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), "");
    // A close from code ends the open sheet as cancelled, so no reset event is written.
    controller.close(); // from code
    EXPECT_TRUE(tree("alert").is_null());
    EXPECT_TRUE(sent().empty()) << "ended as cancelled";
}

} // namespace
} // namespace calvora
