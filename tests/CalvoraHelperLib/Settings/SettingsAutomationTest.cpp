// The "settings" and "alert" automation surfaces over a settings window.
#include "tests/CalvoraHelperLib/Settings/SettingsWindowFixture.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using nlohmann::json;

class SettingsAutomationTest : public ::testing::Test, public testing::SettingsWindowFixture {
protected:
    SettingsAutomationTest() { window.registerAutomationSurfaces(registry); }

    std::string perform(const char* request)
    {
        auto outcome = registry.perform(json::parse(request));
        harness.loop.runUntilIdle();
        return outcome.error;
    }
    json tree(const char* surface)
    {
        harness.loop.runUntilIdle();
        return registry.tree(surface);
    }
    std::vector<rpc::AnyCodable> sent()
    {
        auto values = harness.output();
        harness.lines.clear();
        return values;
    }

    platform::ui::AutomationRegistry registry;
};

TEST_F(SettingsAutomationTest, TheSurfaceShowsTheWindowWhileItIsOnScreen)
{
    EXPECT_TRUE(tree("settings").is_null());
    EXPECT_EQ(perform(R"({"surface":"settings","action":"close"})"), "Surface \"settings\" is not shown");
    window.show(harness.transport, std::string("advanced"));
    auto shown = tree("settings");
    EXPECT_EQ(shown["kind"], "window");
    EXPECT_EQ(shown["children"][0]["children"][4]["attributes"]["selected"], true);
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"tab.appearance"},"action":"click"})"), "");
    EXPECT_EQ(controller.tabVC()->selectedTabViewItemIndex(), 2);
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"transparentBackground"},"action":"toggle"})"), "");
    EXPECT_EQ(sent(), (std::vector<rpc::AnyCodable>{testing::json(
                          R"({"method":"settings.changed","params":{"key":"transparentBackground","value":false}})")}));
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"nothing"},"action":"click"})"),
              R"(No node matches {"id":"nothing"})");

    controller.window()->miniaturize();
    EXPECT_TRUE(tree("settings").is_null());
    window.show(harness.transport, std::nullopt);
    EXPECT_EQ(perform(R"({"surface":"settings","action":"close"})"), "");
    EXPECT_TRUE(tree("settings").is_null());
    EXPECT_EQ(controller.window(), nullptr);
}

TEST_F(SettingsAutomationTest, TheGeneralTabRefreshesTheHandlersEachTimeItIsShown)
{
    std::vector<size_t> queries;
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
    ASSERT_EQ(queries.size(), 5u);
    EXPECT_LT(queries[0], queries[1]);
    EXPECT_EQ(queries[1], queries[2]);
    EXPECT_LT(queries[2], queries[3]);
    EXPECT_EQ(queries[3], queries[4]);
    EXPECT_EQ(settings.handlerRows().size(), 2u);
}

TEST_F(SettingsAutomationTest, SwitchingTabsEndsTheNameFieldsEditing)
{
    settings.transport = harness.transport;
    settings.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "Work"}, {"color", "#112233"}},
                          rpc::JSONDict{{"id", "a2"}, {"name", "Home"}, {"color", "#445566"}}});
    window.show(harness.transport, std::string("accounts"));
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"accountName.a2"},"action":"type","value":"Family"})"), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"tab.general"},"action":"click"})"), "");
    EXPECT_EQ(sent(), (std::vector<rpc::AnyCodable>{testing::json(
                          R"({"method":"account.update","params":{"accountId":"a2","color":"#445566","name":"Family"}})")}));
}

// An account row's context menu belongs to the accounts it was opened on:
// once the host sends newer ones, "Remove Account" is gone with the menu.
TEST_F(SettingsAutomationTest, ARowsContextMenuGoesWhenTheHostSendsNewerAccounts)
{
    settings.transport = harness.transport;
    settings.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "Work"}}, rpc::JSONDict{{"id", "a2"}, {"name", "Home"}}});
    window.show(harness.transport, std::string("accounts"));
    const char* remove = R"({"surface":"settings","find":{"kind":"menuItem","text":"Remove Account"},"action":"click"})";
    for (bool newer : {false, true}) {
        ASSERT_EQ(perform(R"({"surface":"settings","find":{"id":"account.a2"},"action":"secondaryClick"})"), "");
        if (newer)
            settings.setAccounts({rpc::JSONDict{{"id", "a2"}, {"name", "Home"}},
                                  rpc::JSONDict{{"id", "a1"}, {"name", "Work"}}});
        EXPECT_EQ(tree("settings").contains("contextMenu"), !newer);
        EXPECT_EQ(perform(remove), newer ? R"(No node matches {"kind":"menuItem","text":"Remove Account"})" : "");
        EXPECT_EQ(sent(), newer ? std::vector<rpc::AnyCodable>{}
                                : std::vector<rpc::AnyCodable>{testing::json(
                                      R"({"method":"account.remove","params":{"accountId":"a2"}})")});
    }
}

TEST_F(SettingsAutomationTest, AlertSurfaceAnswersTheResetConfirmation)
{
    settings.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "Work"}}, rpc::JSONDict{{"id", "a2"}, {"name", "Home"}}});
    window.show(harness.transport, std::string("accounts"));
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
    const std::string refused = "An alert is in front: Reset the session for “Work”?";
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), "");
    EXPECT_EQ(perform(R"({"surface":"settings","action":"close"})"), refused);
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), refused);
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"tab.general"},"action":"click"})"), refused);
    EXPECT_FALSE(controller.window()->performClose()) << "the close button is refused too";
    EXPECT_EQ(alerts.pendingCount(), 1u);
    window.show(harness.transport, std::nullopt); // the host's "settings.show": refocused
    EXPECT_EQ(perform(R"({"surface":"alert","action":"answer","value":"Reset"})"), "");
    EXPECT_EQ(sent(), (std::vector<rpc::AnyCodable>{
                          testing::json(R"({"method":"account.resetSession","params":{"accountId":"a1"}})")}));

    // A minimised window with its sheet up is replaced by the next
    // "settings.show": the old tab goes, and its sheet with it.
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), "");
    controller.window()->miniaturize();
    window.show(harness.transport, std::string("accounts"));
    EXPECT_TRUE(tree("alert").is_null());
    EXPECT_EQ(perform(R"({"surface":"alert","action":"answer","value":"Reset"})"), "No alert is shown");
    EXPECT_EQ(perform(R"({"surface":"settings","find":{"id":"resetSession"},"action":"click"})"), "");
    controller.close(); // from code
    EXPECT_TRUE(tree("alert").is_null());
    EXPECT_TRUE(sent().empty()) << "ended as cancelled";
}

} // namespace
} // namespace calvora
