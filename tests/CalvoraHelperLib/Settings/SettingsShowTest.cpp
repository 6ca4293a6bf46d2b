// "settings.show": the log line before anything is applied, the host's
// values applied in order, the window shown on the pane, the transport
// handed to the model, and the reply.
#include "CalvoraHelperLib/Core/HelperMethods.h"
#include "tests/CalvoraHelperLib/Settings/SettingsWindowFixture.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using rpc::AnyCodable;
using testing::json;

// Fixture that routes every message written into the harness transport to a dispatcher holding the
// helper methods. Each test sends raw JSON through `harness.send`, and the fixture's model and
// window receive the effects.
class SettingsShowTest : public ::testing::Test, public testing::SettingsWindowFixture {
protected:
    SettingsShowTest()
    {
        // The services must point at the fixture's model and window before `installHelperMethods`
        // runs, because the installed methods are built from `services`.
        services.settings = &settings;
        services.settingsWindow = &window;
        installHelperMethods(dispatcher, services);
        // Without this hook, `harness.send` would reach no method and every test would see no
        // reply and no state change.
        harness.transport->onMessage([this](const rpc::RPCRequest& request) { dispatcher.dispatch(request); });
    }

    // Returns -1 while the controller has no tab view controller, i.e. before a show has built the
    // window's tabs. A failed show therefore can't pass for tab 0.
    int selectedTab() const
    {
        return controller.tabVC() ? controller.tabVC()->selectedTabViewItemIndex() : -1;
    }

    HelperServices services;
    // The base classes are built before these members, so `harness.transport` already exists when
    // the dispatcher takes it.
    MethodDispatcher dispatcher{harness.transport};
};

TEST_F(SettingsShowTest, PanesAndParameterShapes)
{
    struct Case {
        const char* request;
        const char* logged;
        int tab;
    };
    // A pane that is not a string, or `params` that is an array, logs "default" and opens tab 0.
    // An unknown name such as "nowhere" is logged as given but still leaves tab 0. "Notifications"
    // opens index 3, the `notifications` tab, so pane names are expected to match tab ids
    // regardless of case.
    const std::vector<Case> cases = {
        {R"({"id":1,"method":"settings.show"})", "Showing settings window, pane=default", 0},
        {R"({"id":1,"method":"settings.show","params":{"pane":"Notifications"}})",
         "Showing settings window, pane=Notifications", 3},
        {R"({"id":1,"method":"settings.show","params":{"pane":7}})", "Showing settings window, pane=default", 0},
        {R"({"id":1,"method":"settings.show","params":["pane","advanced"]})", "Showing settings window, pane=default",
         0},
        {R"({"id":1,"method":"settings.show","params":{"pane":"nowhere"}})",
         "Showing settings window, pane=nowhere", 0},
    };
    for (const auto& c : cases) {
        // Each case starts from a closed window, a cleared transport and empty output, so the next
        // checks see only this request's effects.
        controller.close();
        settings.transport.reset();
        harness.lines.clear();
        // Log messages from earlier cases stay, so only entries past `before` belong to this
        // request.
        size_t before = harness.logMessages("Settings").size();
        harness.send(c.request);
        auto messages = harness.logMessages("Settings");
        ASSERT_GT(messages.size(), before) << c.request;
        // The first new Settings message must be the "Showing" line, written before any host
        // values are applied.
        EXPECT_EQ(messages[before], c.logged) << c.request;
        EXPECT_EQ(selectedTab(), c.tab) << c.request;
        // The transport was reset above, so equality proves this very request handed it to the
        // model again.
        EXPECT_EQ(settings.transport, harness.transport) << c.request;
        // Every shape, including a bad pane, gets the same `ok` reply with id 1.
        EXPECT_EQ(harness.output(), std::vector<AnyCodable>{json(R"({"id":1,"result":"ok"})")}) << c.request;
    }
}

TEST_F(SettingsShowTest, AppliesTheHostsValuesWithoutEchoThenShows)
{
    // There is no `id`, so this is a notification and must get no reply.
    harness.send(R"({"method":"settings.show","params":{"pane":"accounts",
        "settings":{"theme":"dark","hideSidebar":true,"collectDiagnostics":true},
        "accounts":[{"id":"a1","name":"Work"},{"id":"a2"}],
        "browserProfiles":{"chrome":[{"directory":"Default","name":"Me"}]},
        "browsers":[{"id":"chrome","name":"Chrome","bundleId":"com.example.chrome"}],
        "defaultBrowser":{"id":"chrome","name":"Chrome"},
        "calendars":[{"id":"c1","accountId":"a1"}],
        "appVersion":"3.1.4"}})");
    // Applying the host's values must not come back out as `settings.changed`, otherwise the host
    // would receive its own values.
    EXPECT_TRUE(harness.lines.empty()) << "no reply without an id, and nothing echoed";
    EXPECT_EQ(settings.theme(), "dark");
    EXPECT_TRUE(settings.hideSidebar());
    EXPECT_EQ(settings.accounts().size(), 2u);
    EXPECT_EQ(settings.browserProfiles().at("chrome").at(0).at("name"), "Me");
    EXPECT_EQ(settings.browsers().size(), 1u);
    EXPECT_EQ(settings.defaultBrowser().at("id"), AnyCodable("chrome"));
    ASSERT_EQ(settings.calendars().size(), 1u);
    EXPECT_EQ(settings.calendars()[0].accountId, "a1");
    EXPECT_EQ(settings.appVersion(), "3.1.4");
    // Pane "accounts" selects tab index 1.
    EXPECT_EQ(selectedTab(), 1);
    EXPECT_EQ(harness.logMessages("Settings"), (std::vector<std::string>{"Showing settings window, pane=accounts",
                                                                         "Switched settings pane to accounts"}));

    // Once the show has finished, a change made through the model setter is reported to the host
    // with the new value.
    settings.setHideSidebar(false); // now a user change reaches the host
    EXPECT_EQ(harness.output(),
              std::vector<AnyCodable>{json(R"({"method":"settings.changed","params":{"key":"hideSidebar","value":false}})")});
}

TEST_F(SettingsShowTest, ARefocusStillHandsOverTheTransportAndKeepsTheWindow)
{
    // "advanced" is tab index 4.
    harness.send(R"({"method":"settings.show","params":{"pane":"advanced"}})");
    auto first = controller.window();
    // Clearing the transport means the second, pane-less show must hand it over again, even though
    // the window already exists.
    settings.transport.reset();
    harness.send(R"({"method":"settings.show"})");
    EXPECT_EQ(settings.transport, harness.transport);
    EXPECT_EQ(controller.window(), first);
    EXPECT_EQ(selectedTab(), 4) << "no pane: the tab stays";
    // A count of 2 means each show brought the same window to the front again.
    EXPECT_EQ(first->orderFrontCount(), 2);
}

TEST_F(SettingsShowTest, MissingOrMistypedKeysLeaveTheModelAlone)
{
    // These values are set first so the mistyped keys below can be seen to leave them unchanged.
    settings.setAccounts({rpc::JSONDict{{"id", "keep"}}});
    settings.setAppVersion("1.0");
    // Each key has the wrong JSON type: a string for `accounts`, a number for `appVersion`, an
    // object for `browsers`, an array for `defaultBrowser`, a list of numbers for `calendars` and
    // an array for `settings`.
    harness.send(R"({"id":2,"method":"settings.show","params":{"accounts":"a1","appVersion":2,"browsers":{},
        "defaultBrowser":[],"calendars":[1],"settings":[]}})");
    EXPECT_EQ(settings.accounts().size(), 1u);
    EXPECT_EQ(settings.appVersion(), "1.0");
    // Bad values do not stop the window from being shown.
    EXPECT_TRUE(controller.window() && controller.window()->isVisible());
    // An empty list has the right type, so it does replace the calendars and clears them.
    harness.send(R"({"id":3,"method":"settings.show","params":{"calendars":[]}})");
    EXPECT_TRUE(settings.calendars().empty());
    EXPECT_EQ(harness.output(), (std::vector<AnyCodable>{json(R"({"id":2,"result":"ok"})"),
                                                        json(R"({"id":3,"result":"ok"})")}));
}

TEST_F(SettingsShowTest, TheWindowDescribesFiveTabs)
{
    // The layout is read straight from the window, without any show request.
    auto layout = window.layout();
    EXPECT_EQ(layout.title, "Calvora Settings");
    std::vector<std::tuple<std::string, std::string, std::string, double>> tabs;
    for (const auto& tab : layout.tabs)
        tabs.emplace_back(tab.id, tab.label, tab.icon, tab.height);
    EXPECT_EQ(tabs, (std::vector<std::tuple<std::string, std::string, std::string, double>>{
                        {"general", "General", "gearshape", 200},
                        {"accounts", "Accounts", "person.2", 240},
                        {"appearance", "Appearance", "paintbrush", 610},
                        {"notifications", "Notifications", "bell", 550},
                        {"advanced", "Advanced", "wrench.adjustable", 290},
                    }));
    // Eight starting colors are expected, beginning with the one checked next.
    EXPECT_EQ(SettingsWindow::startingColors().size(), 8u);
    EXPECT_EQ(SettingsWindow::startingColors().front(), "#a855f7");
}

} // namespace
} // namespace calvora
