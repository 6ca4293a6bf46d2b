// The General, Appearance, Notifications and Advanced tabs: which controls
// exist for which settings, which are enabled, and the exact
// "settings.changed" each control sends.
#include "CalvoraHelperLib/Settings/AdvancedTab.h"
#include "CalvoraHelperLib/Settings/AppearanceTab.h"
#include "CalvoraHelperLib/Settings/GeneralTab.h"
#include "CalvoraHelperLib/Settings/NotificationsTab.h"
#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "HelperUI/DefaultHandlerRow.h"
#include "HelperUI/InstalledBrowsers.h"
#include "HelperUI/LinksBrowserPicker.h"
#include "Platform/RecordingWorkspace.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/ViewActions.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using namespace platform::ui;
using rpc::AnyCodable;
using testing::json;

// Fixture that builds tabs on a model whose default handler and installed-browser list both read a
// recording workspace. Events the model writes land in the harness output.
class SettingsTabsTest : public ::testing::Test {
protected:
    SettingsTabsTest()
    {
        identity.bundlePath = "/apps/calvora.desktop";
        // Registers a content type and installs one browser, so the General tab has handler rows
        // to refresh and an installed browser to offer.
        workspace.addKnownContentType("text/calendar");
        workspace.installApplication("org.example.browser", "/apps/browser.desktop");
        // Without a transport the model sends nothing, as the Advanced test shows after resetting
        // it.
        model.transport = harness.transport;
    }

    // The events written since the last call, as parsed values.
    std::vector<AnyCodable> sent()
    {
        auto values = harness.output();
        // Clearing the lines makes each call report only the events written since the previous
        // call.
        harness.lines.clear();
        return values;
    }
    // Builds the exact `settings.changed` event a control is expected to write.
    static AnyCodable changed(const char* key, AnyCodable value)
    {
        return rpc::JSONDict{{"method", "settings.changed"},
                             {"params", rpc::JSONDict{{"key", key}, {"value", std::move(value)}}}};
    }
    // Parses `settings` and applies it as a host update; host updates write no events.
    void host(const char* settings) { model.update(*json(settings).dictValue()); }

    testing::TransportHarness harness;
    platform::RecordingWorkspace workspace;
    platform::ProgramIdentity identity;
    DefaultHandler defaultHandler{workspace, harness.loop, identity};
    SettingsModel model{defaultHandler};
    InstalledBrowsers installed{workspace};
};

// One control, one user action, one expected event.
struct ControlCase {
    const char* id;
    // `Toggle` and `Click` act on the node found by id, and `Choose` picks the option whose text
    // is `value`.
    enum { Toggle, Choose, Click } action;
    const char* value; // the option's text for Choose
    AnyCodable expected;
};

// Redraws the tab before each case, so every action acts on a tree built from the model as the
// previous cases left it. Each action must succeed and write exactly one event.
void expectControls(SettingsTabsTest* test, const std::function<ViewNode()>& draw, const std::vector<ControlCase>& cases,
                    const std::function<std::vector<AnyCodable>()>& sent,
                    const std::function<AnyCodable(const char*, AnyCodable)>& changed)
{
    (void)test;
    for (const auto& c : cases) {
        auto tree = draw();
        Match match{.id = std::string(c.id)};
        ActionResult result;
        switch (c.action) {
        case ControlCase::Toggle: result = toggle(tree, match); break;
        case ControlCase::Choose: result = choose(tree, match, c.value); break;
        case ControlCase::Click: result = click(tree, match); break;
        }
        // On failure, the action's error text is printed next to the control id.
        EXPECT_TRUE(result) << c.id << ": " << result.error;
        EXPECT_EQ(sent(), std::vector<AnyCodable>{changed(c.id, c.expected)}) << c.id;
    }
}

TEST_F(SettingsTabsTest, AppearanceControlsSendTheirSetting)
{
    // "nextEvent" keeps the mode picker and the account-color toggle on screen. The cases choose
    // "dayAndMonth" and then "nextEvent" again before the color toggle is used, and turn off the
    // menu-bar icon only last, since that hides the picker.
    host(R"({"menuBarDisplayMode":"nextEvent"})");
    expectControls(
        this, [this] { return makeAppearanceTab(model); },
        {
            {"theme", ControlCase::Choose, "Dark", "dark"},
            {"theme", ControlCase::Choose, "System Default", "system"},
            {"transparentBackground", ControlCase::Toggle, "", false},
            {"hideSidebar", ControlCase::Toggle, "", true},
            {"hideTasksTab", ControlCase::Toggle, "", true},
            {"showCompletedTasks", ControlCase::Toggle, "", false},
            {"dockBadgeMode", ControlCase::Choose, "Unread invitations", "newInvitations"},
            {"menuBarDisplayMode", ControlCase::Choose, "Day and month", "dayAndMonth"},
            {"menuBarDisplayMode", ControlCase::Choose, "Next event", "nextEvent"},
            {"showMenuBarAccountColor", ControlCase::Toggle, "", false},
            {"showMenuBarIcon", ControlCase::Toggle, "", false},
        },
        [this] { return sent(); }, changed);
}

TEST_F(SettingsTabsTest, MenuBarControlsFollowTheIconAndTheMode)
{
    struct Case {
        bool icon;
        const char* mode;
        bool picker, colorToggle;
    };
    // The mode must be exactly "nextEvent" for the color toggle to appear; "NextEvent" hides it.
    // With the icon off, both the picker and the toggle disappear, whatever the mode is.
    const std::vector<Case> cases = {
        {true, "nextEvent", true, true},   {true, "dayOfMonth", true, false}, {true, "dayAndMonth", true, false},
        {true, "iconOnly", true, false},   {true, "NextEvent", true, false},  {false, "nextEvent", false, false},
        {false, "iconOnly", false, false},
    };
    for (const auto& c : cases) {
        model.update(rpc::JSONDict{{"showMenuBarIcon", c.icon}, {"menuBarDisplayMode", c.mode}});
        auto tree = makeAppearanceTab(model);
        EXPECT_EQ(find(tree, {.id = "menuBarDisplayMode"}) != nullptr, c.picker) << c.icon << c.mode;
        EXPECT_EQ(find(tree, {.id = "showMenuBarAccountColor"}) != nullptr, c.colorToggle) << c.icon << c.mode;
        // The dock badge picker is present in every case.
        EXPECT_NE(find(tree, {.id = "dockBadgeMode"}), nullptr);
    }
    // `model.update` is a host update, so none of these seven updates may write an event.
    EXPECT_TRUE(sent().empty()) << "hiding a control writes nothing";
}

TEST_F(SettingsTabsTest, GeneralControlsSendTheirSetting)
{
    // Its `bundleId` is the application installed in the constructor, so the links picker offers
    // "Browser".
    model.setBrowsers({rpc::JSONDict{{"id", "browser"}, {"name", "Browser"}, {"bundleId", "org.example.browser"}}});
    // The picker starts from a value that neither option carries, so both choices below are
    // changes.
    host(R"({"addEventAccountPicker":"something else"})");
    expectControls(
        this, [this] { return makeGeneralTab(model, installed); },
        {
            {"launchAtLogin", ControlCase::Toggle, "", true},
            {"addEventAccountPicker", ControlCase::Choose, "Always ask", "ask"},
            {"addEventAccountPicker", ControlCase::Choose, "Use active account", "active"},
            {"openLinksIn", ControlCase::Choose, "Browser", "browser"},
            {"openTodoistLinksInApp", ControlCase::Toggle, "", false},
        },
        [this] { return sent(); }, changed);
}

TEST_F(SettingsTabsTest, GeneralRefreshesTheHandlerRowsEachTimeItAppears)
{
    // The hosting view redraws whenever the model signals `objectWillChange`, so its tree follows
    // the handler rows.
    HostingView view(harness.loop, [this](HostingView&) { return makeGeneralTab(model, installed); });
    view.observe(model.objectWillChange);
    // Rows are not filled until the view appears.
    EXPECT_TRUE(model.handlerRows().empty());
    view.appear();
    // `appear` only starts the refresh; the rows land once the loop has run.
    harness.loop.runUntilIdle();
    EXPECT_EQ(model.handlerRows().size(), 2u);
    EXPECT_TRUE(model.canClaimDefaults());
    auto queries = workspace.queryCount();
    view.disappear();
    view.appear();
    // The query count rises at `appear` itself, before the loop runs, so the refresh happens on
    // every appearance and not just the first.
    EXPECT_GT(workspace.queryCount(), queries) << "shown again: refreshed again";
    harness.loop.runUntilIdle();
    // Handler rows carry ids starting with "handler.".
    auto rows = findAll(view.tree(), [](const ViewNode& node) { return node.id.starts_with("handler."); });
    ASSERT_EQ(rows.size(), 2u);
    // The first row is not yet claimed, so it offers the claim button.
    EXPECT_NE(find(*rows[0], {.kind = kind::button, .text = "Use Calvora"}), nullptr);
    EXPECT_TRUE(sent().empty()) << "refreshing reports nothing";

    // Claiming through the row asks the workspace, then shows the new state.
    ASSERT_TRUE(click(*rows[0], {.kind = kind::button, .text = "Use Calvora"}));
    harness.loop.runUntilIdle();
    EXPECT_EQ(workspace.requests().size(), 1u);
    EXPECT_TRUE(model.handlerRows().front().isCalvora);
    const auto* claimed = find(view.tree(), {.id = "handler.ics"});
    ASSERT_NE(claimed, nullptr);
    // Once claimed, the row has no button at all.
    EXPECT_EQ(find(*claimed, {.kind = kind::button}), nullptr);
    EXPECT_TRUE(sent().empty()) << "the claim is not a setting";
}

TEST_F(SettingsTabsTest, AdvancedPickerAndDiagnostics)
{
    // Picker titles map to minutes: "Never" is 0, "1 hour" is 60 and "1 minute" is 1.
    expectControls(
        this, [this] { return makeAdvancedTab(model); },
        {
            {"inactiveAccountSuspendMinutes", ControlCase::Choose, "Never", 0},
            {"inactiveAccountSuspendMinutes", ControlCase::Choose, "1 hour", 60},
            {"inactiveAccountSuspendMinutes", ControlCase::Choose, "1 minute", 1},
        },
        [this] { return sent(); }, changed);

    auto tree = makeAdvancedTab(model);
    ASSERT_TRUE(click(tree, {.kind = kind::button, .text = "Collect Diagnostics…"}));
    ASSERT_TRUE(click(tree, {.kind = kind::button, .text = "Collect Diagnostics…"}));
    // The diagnostics button is not a toggle: each click sends `true` again.
    EXPECT_EQ(sent(), (std::vector<AnyCodable>{changed("collectDiagnostics", true), changed("collectDiagnostics", true)}));
    EXPECT_EQ(model.inactiveAccountSuspendMinutes(), 1) << "diagnostics change no setting";

    model.transport.reset();
    // Without a transport the click still succeeds, but nothing is written.
    ASSERT_TRUE(click(tree, {.id = "collectDiagnostics"}));
    EXPECT_TRUE(sent().empty());
}

TEST_F(SettingsTabsTest, NotificationsControlsAndTheirEnabledStates)
{
    // Calendar fields are given in the order id, account id, name, color, which makes the row id
    // "a1|c1".
    model.setCalendars({{"c1", "a1", "Work", "#112233"}});
    // `meetingAlertsEnabled` comes last and turns alerts off for the checks below. The earlier
    // toggle leaves `alwaysJoinInBrowser` on.
    expectControls(
        this, [this] { return makeNotificationsTab(model, workspace); },
        {
            {"meetingAlertLeadMinutes", ControlCase::Choose, "15 minutes before", 15},
            {"alwaysJoinInBrowser", ControlCase::Toggle, "", true},
            {"meetingAlertsEnabled", ControlCase::Toggle, "", false},
        },
        [this] { return sent(); }, changed);

    // Alerts off: the lead time and the whole calendar box refuse; calls,
    // Focus status and its button stay usable.
    auto tree = makeNotificationsTab(model, workspace);
    // A disabled control refuses with `kNodeDisabled` and sends nothing.
    EXPECT_EQ(choose(tree, {.id = "meetingAlertLeadMinutes"}, "5 minutes before").error, kNodeDisabled);
    EXPECT_EQ(toggle(tree, {.id = "calendarAlerts.a1|c1"}).error, kNodeDisabled);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(toggle(tree, {.id = "alwaysJoinInBrowser"}));
    // Opening Focus settings succeeds but writes no event, so only the toggle's event follows.
    EXPECT_TRUE(click(tree, {.id = "openFocusSettings"}));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{changed("alwaysJoinInBrowser", false)});
}

TEST_F(SettingsTabsTest, MutingSendsTheWholeList)
{
    model.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "Work"}}, rpc::JSONDict{{"id", "a2"}, {"name", "Home"}}});
    model.setCalendars({{"c1", "a1", "One", "#112233"}, {"c2", "a1", "Two", "#445566"}, {"d1", "a2", "Three", "#778899"}});
    // "x|y" names no shown calendar; it must survive every mutation below.
    host(R"({"disabledAlertCalendarIds":["x|y"]})");
    auto draw = [this] { return makeNotificationsTab(model, workspace); };
    // Muting an account appends each of its calendars as "account|calendar", in calendar order,
    // after the entries already there, and sends the whole list.
    ASSERT_TRUE(toggle(draw(), {.id = "accountAlerts.a1"}));
    EXPECT_EQ(sent(), std::vector<AnyCodable>{changed("disabledAlertCalendarIds", json(R"(["x|y","a1|c1","a1|c2"])"))});
    auto tree = draw();
    EXPECT_EQ(find(tree, {.id = "calendarAlerts.a1|c1"})->isOn, false);
    ASSERT_TRUE(toggle(tree, {.id = "calendarAlerts.a1|c2"}));
    // Unmuting one calendar removes only that entry.
    EXPECT_EQ(sent(), std::vector<AnyCodable>{changed("disabledAlertCalendarIds", json(R"(["x|y","a1|c1"])"))});
    // An account reads as on only when none of its calendars is muted.
    EXPECT_EQ(find(draw(), {.id = "accountAlerts.a1"})->isOn, false) << "one calendar still muted";
    ASSERT_TRUE(toggle(draw(), {.id = "calendarAlerts.a1|c1"}));
    EXPECT_EQ(find(draw(), {.id = "accountAlerts.a1"})->isOn, true);
}

// A toggle flips what the model holds when it acts, not what it was drawn
// with: two flips through one drawn tree undo each other.
TEST_F(SettingsTabsTest, TogglesReadTheModelWhenTheyAct)
{
    model.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "Work"}}, rpc::JSONDict{{"id", "a2"}, {"name", "Home"}}});
    model.setCalendars({{"c1", "a1", "One", "#112233"}, {"d1", "a2", "Two", "#445566"}});
    struct Case {
        const char* id;
        std::function<ViewNode()> draw;
        std::vector<AnyCodable> sent;
    };
    const Case cases[] = {
        {"hideSidebar", [this] { return makeAppearanceTab(model); },
         {changed("hideSidebar", true), changed("hideSidebar", false)}},
        {"calendarAlerts.a1|c1", [this] { return makeNotificationsTab(model, workspace); },
         {changed("disabledAlertCalendarIds", json(R"(["a1|c1"])")), changed("disabledAlertCalendarIds", json("[]"))}},
        {"accountAlerts.a2", [this] { return makeNotificationsTab(model, workspace); },
         {changed("disabledAlertCalendarIds", json(R"(["a2|d1"])")), changed("disabledAlertCalendarIds", json("[]"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Drawn once: the toggle and the click act on the same node, so the second action undoes
        // the first only if it reads the model afresh.
        const ViewNode tree = c.draw();
        ASSERT_TRUE(toggle(tree, {.id = c.id}));
        ASSERT_TRUE(click(tree, {.id = c.id}));
        EXPECT_EQ(sent(), c.sent);
    }
}

TEST_F(SettingsTabsTest, CalendarBoxLayouts)
{
    struct Case {
        const char* name;
        const char* accounts;
        const char* calendars;
        std::vector<std::string> texts; // the box's texts and checkbox titles, in order
    };
    // Each calendar is expected to give two entries of the same text. With a single account the
    // list is flat, with no heading, even for calendars of other accounts. With several accounts,
    // one without calendars is dropped, stray calendars go under "Other" after the accounts, and a
    // repeated account id keeps its first name.
    const std::vector<Case> cases = {
        {"nothing", "[]", "[]", {"No calendars available"}},
        {"one account, calendars of several: flat", R"([{"id":"a1","name":"A"}])",
         R"([{"id":"c1","accountId":"a1","name":"One"},{"id":"c2","accountId":"zz","name":"Stray"}])",
         {"One", "One", "Stray", "Stray"}},
        {"no calendars: one per account", R"([{"id":"a1","name":"A"},{"id":"a2","name":"B"}])", "[]",
         {"A", "A", "A", "B", "B", "B"}},
        {"an account without calendars shows nothing",
         R"([{"id":"a1","name":"A"},{"id":"a2","name":"B"}])", R"([{"id":"c1","accountId":"a2","name":"One"}])",
         {"B", "One", "One"}},
        {"calendars of no listed account go under Other",
         R"([{"id":"a1","name":"A"},{"id":"a2","name":"B"}])",
         R"([{"id":"s","accountId":"zz","name":"Stray"},{"id":"c1","accountId":"a1","name":"One"}])",
         {"A", "One", "One", "Other", "Stray", "Stray"}},
        {"a repeated account id shows its first account once",
         R"([{"id":"a1","name":"A"},{"id":"a1","name":"Again"},{"id":"a2","name":"B"}])",
         R"([{"id":"c1","accountId":"a1","name":"One"},{"id":"d1","accountId":"a2","name":"Two"}])",
         {"A", "One", "One", "B", "Two", "Two"}},
    };
    for (const auto& c : cases) {
        std::vector<rpc::JSONDict> accounts;
        auto parsedAccounts = json(c.accounts);
        for (const auto& value : *parsedAccounts.listValue())
            accounts.push_back(*value.dictValue());
        model.setAccounts(accounts);
        std::vector<rpc::JSONDict> calendars;
        auto parsedCalendars = json(c.calendars);
        for (const auto& value : *parsedCalendars.listValue())
            calendars.push_back(*value.dictValue());
        // The calendars go through `decodeCalendars` to build them as host data would be.
        model.setCalendars(SettingsModel::decodeCalendars(calendars));
        auto box = makeCalendarAlertBox(model);
        std::vector<std::string> texts;
        // Text and toggle nodes are collected in tree order, which is the box's display order.
        for (const auto* node : findAll(box, [](const ViewNode& n) { return n.kind == kind::text || n.kind == kind::toggle; }))
            texts.push_back(node->text);
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

TEST_F(SettingsTabsTest, GroupHeadingsArePaddedByTheirPlaceInTheList)
{
    model.setAccounts({rpc::JSONDict{{"id", "a1"}, {"name", "A"}}, rpc::JSONDict{{"id", "a2"}, {"name", "B"}}});
    // a1 has no calendars and is dropped, so a2's heading is drawn first. It still gets top
    // padding 4, the padding this test name ties to its place in the account list.
    model.setCalendars({{"c1", "a2", "One", "#112233"}});
    auto box = makeCalendarAlertBox(model);
    const auto* heading = find(box, {.id = "accountAlerts.a2"});
    ASSERT_NE(heading, nullptr);
    ASSERT_TRUE(heading->paddingValue);
    EXPECT_EQ(heading->paddingValue->top, 4);
    const auto* row = find(box, {.id = "calendarAlerts.a2|c1"});
    // Calendar rows are indented 16 and their title is held to one line.
    EXPECT_EQ(row->paddingValue->leading, 16);
    EXPECT_EQ(find(*row, {.kind = kind::text})->lineLimitValue, 1);
}

TEST(DefaultHandlerRowTest, SubtitleAndButton)
{
    struct Case {
        bool canClaim, isClaimed;
        const char* handler;
        const char* subtitle;
        bool button;
    };
    // Without `canClaim`, the same subtitle shows whatever the handler or claim is. When claimed,
    // the row names Calvora and has no button. Otherwise it names the current handler, or "No
    // default reader" when there is none, and offers the button.
    const std::vector<Case> cases = {
        {false, false, "Organizer", "Only the installed app can be the default reader", false},
        {false, true, "", "Only the installed app can be the default reader", false},
        {true, true, "Organizer", "Calvora is the default reader", false},
        {true, false, "Organizer", "Organizer is the default reader", true},
        {true, false, "", "No default reader", true},
    };
    for (const auto& c : cases) {
        int claims = 0;
        // The callback counts claims, so a click that reaches no button shows up as zero.
        DefaultHandlerRow row{{"ics", "Calendar files", c.handler, c.isClaimed}, "Calvora", c.canClaim, [&] { ++claims; }};
        auto tree = row.body();
        EXPECT_EQ(texts(tree), (std::vector<std::string>{"Calendar files", c.subtitle})) << c.subtitle;
        // `click` is false when no "Use Calvora" button exists.
        EXPECT_EQ(bool(click(tree, {.kind = kind::button, .text = "Use Calvora"})), c.button) << c.subtitle;
        EXPECT_EQ(claims, c.button ? 1 : 0);
    }
}

TEST(LinksBrowserPickerTest, OptionsAndSelection)
{
    platform::RecordingWorkspace workspace;
    // Only "one" is installed. "gone" has a bundle id that is not installed, and "nobundle" has
    // none.
    workspace.installApplication("org.example.one", "/apps/one.desktop");
    InstalledBrowsers installed(workspace);
    const std::vector<rpc::JSONDict> browsers = {
        {{"id", "one"}, {"name", "One"}, {"bundleId", "org.example.one"}},
        {{"id", "gone"}, {"name", "Gone"}, {"bundleId", "org.example.gone"}},
        {{"id", "nobundle"}, {"name", "No bundle"}},
    };
    struct Case {
        const char* name;
        std::string selection;
        rpc::JSONDict defaultBrowser;
        std::vector<std::pair<std::string, std::string>> options; // title, tag
        std::string shown;
    };
    // When the default browser is listed, "system" shows as its id. An unlisted default is offered
    // first, tagged "system", but only if it has a name. A selected browser stays offered even
    // when uninstalled, and no default id counts as "system".
    const std::vector<Case> cases = {
        {"a listed default shows as selected for system", "system", {{"id", "one"}, {"name", "One"}},
         {{"One (default)", "one"}}, "one"},
        {"an unlisted default comes first, tagged system", "system", {{"id", "other"}, {"name", "Elsewhere"}},
         {{"Elsewhere (default)", "system"}, {"One", "one"}}, "system"},
        {"an unlisted default without a name is not offered", "system", {{"id", "other"}, {"name", ""}},
         {{"One", "one"}}, "other"},
        {"the chosen browser stays though uninstalled", "gone", {{"id", "one"}},
         {{"One (default)", "one"}, {"Gone", "gone"}}, "gone"},
        {"no default id counts as system", "system", {}, {{"One", "one"}}, "system"},
    };
    for (const auto& c : cases) {
        std::string stored = c.selection;
        // Choices come back only through the callback, which writes into `stored`.
        LinksBrowserPicker links{c.selection, [&](const std::string& v) { stored = v; }, browsers, c.defaultBrowser,
                                 installed};
        auto tree = links.body();
        std::vector<std::pair<std::string, std::string>> options;
        for (const auto& option : tree.children)
            options.emplace_back(option.text, option.tag.value_or("?"));
        EXPECT_EQ(options, c.options) << c.name;
        EXPECT_EQ(tree.selection, c.shown) << c.name;
        // Choosing the first option's tag must reach the callback unchanged.
        EXPECT_TRUE(choose(tree, {.id = "openLinksIn"}, c.options.front().second)) << c.name;
        EXPECT_EQ(stored, c.options.front().second) << c.name;
    }
    // One `InstalledBrowsers` serves all five pickers, yet each bundle id is looked up once, so
    // its answers are kept across pickers.
    EXPECT_EQ(workspace.applicationLookups(), (std::vector<std::string>{"org.example.one", "org.example.gone"}))
        << "each bundle identifier is asked once; an empty one never";
}

} // namespace
} // namespace calvora
