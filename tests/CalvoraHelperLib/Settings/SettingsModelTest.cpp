/*
 * Exercises SettingsModel on its own: its defaults, its fixed table of setting keys, and host
 * updates that apply only values of the expected JSON kind without writing events. It also covers
 * user setters, each writing one settings.changed event once a transport is set, and the
 * alert-muting rules over composite "account|calendar" entries. The fixture builds the model over
 * a DefaultHandler backed by a RecordingWorkspace, so handler rows and claims follow the
 * workspace's recorded answers and the harness loop. Tests count objectWillChange announcements
 * and read the lines the harness recorded.
 */
#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "Platform/RecordingWorkspace.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using rpc::AnyCodable;
using testing::json;

class SettingsModelTest : public ::testing::Test {
protected:
    SettingsModelTest()
    {
        // A bundle path and a known calendar content type let the handler report recognise this
        // program.
        identity.bundlePath = "/apps/calvora.desktop";
        workspace.addKnownContentType("text/calendar");
        // Counts every change announcement so tests can tell stored-and-announced apart from
        // written.
        model.objectWillChange.subscribe([this] { ++announcements; });
    }

    // The "settings.changed" events written so far, as {key, value} objects.
    std::vector<AnyCodable> changes() const
    {
        // The EXPECT inside the loop flags any written line that is not a settings.changed event.
        std::vector<AnyCodable> params;
        for (const auto& line : harness.output()) {
            EXPECT_EQ(line.dictValue()->at("method"), AnyCodable("settings.changed"));
            params.push_back(line.dictValue()->at("params"));
        }
        return params;
    }
    // Applies the JSON text as a host update.
    void update(const char* settings) { model.update(*json(settings).dictValue()); }
    static AnyCodable change(const char* key, AnyCodable value)
    {
        return rpc::JSONDict{{"key", key}, {"value", std::move(value)}};
    }
    // Uses the calendar id as its name too, with the "#039be5" color that the fallback rows also
    // carry.
    static TrayCalendarItem calendar(const char* account, const char* id) { return {id, account, id, "#039be5"}; }

    testing::TransportHarness harness;
    platform::RecordingWorkspace workspace;
    platform::ProgramIdentity identity;
    DefaultHandler defaultHandler{workspace, harness.loop, identity};
    SettingsModel model{defaultHandler};
    int announcements = 0;
};

TEST_F(SettingsModelTest, StartsWithTheDefaults)
{
    EXPECT_EQ(model.theme(), "system");
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_EQ(model.addEventAccountPicker(), "active");
    EXPECT_EQ(model.inactiveAccountSuspendMinutes(), 5);
    EXPECT_TRUE(model.meetingAlertsEnabled());
    EXPECT_EQ(model.meetingAlertLeadMinutes(), 5);
    EXPECT_TRUE(model.disabledAlertCalendarIds().empty());
    EXPECT_EQ(model.openLinksIn(), "system");
    EXPECT_FALSE(model.alwaysJoinInBrowser());
    EXPECT_TRUE(model.openTodoistLinksInApp());
    EXPECT_TRUE(model.showMenuBarIcon());
    EXPECT_EQ(model.menuBarDisplayMode(), "iconOnly");
    EXPECT_TRUE(model.showMenuBarAccountColor());
    EXPECT_EQ(model.dockBadgeMode(), "allPending");
    EXPECT_TRUE(model.transparentBackground());
    EXPECT_FALSE(model.hideSidebar());
    EXPECT_FALSE(model.hideTasksTab());
    EXPECT_TRUE(model.showCompletedTasks());
    EXPECT_EQ(model.focusFilterStatus(), "Inactive (All calendars active)");
    EXPECT_TRUE(model.handlerRows().empty());
    EXPECT_FALSE(model.canClaimDefaults());
    // The model starts without a transport, so nothing is written until one is set.
    EXPECT_EQ(model.transport, nullptr);
}

TEST_F(SettingsModelTest, TheEighteenKeysInTheirOrder)
{
    std::vector<std::string> keys;
    // The table's order is part of the contract: all 18 keys, in this sequence.
    for (const auto& setting : SettingsModel::settingTable())
        keys.emplace_back(setting.key);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "theme", "launchAtLogin", "addEventAccountPicker", "inactiveAccountSuspendMinutes",
                        "meetingAlertsEnabled", "meetingAlertLeadMinutes", "disabledAlertCalendarIds", "openLinksIn",
                        "alwaysJoinInBrowser", "openTodoistLinksInApp", "showMenuBarIcon", "menuBarDisplayMode",
                        "showMenuBarAccountColor", "dockBadgeMode", "transparentBackground", "hideSidebar",
                        "hideTasksTab", "showCompletedTasks"}));
}

TEST_F(SettingsModelTest, HostValuesCountOnlyWithTheirOwnKind)
{
    struct Case {
        const char* settings;
        std::function<bool(const SettingsModel&)> holds;
    };
    // Only the matching kind counts. The string "true", 1 and 0 are not bools. Only whole numbers
    // in range set minute values, so "7", 7.5, true and 1e300 leave 5. Null and arrays leave
    // strings alone, but "neon" is stored as is. A list holding a non-string is rejected whole.
    // Key case matters, and unknown keys are ignored.
    const Case cases[] = {
        {R"({"launchAtLogin":"true"})", [](auto& m) { return !m.launchAtLogin(); }},
        {R"({"launchAtLogin":1})", [](auto& m) { return !m.launchAtLogin(); }},
        {R"({"launchAtLogin":true})", [](auto& m) { return m.launchAtLogin(); }},
        {R"({"showMenuBarIcon":0})", [](auto& m) { return m.showMenuBarIcon(); }},
        {R"({"inactiveAccountSuspendMinutes":0})", [](auto& m) { return m.inactiveAccountSuspendMinutes() == 0; }},
        {R"({"meetingAlertLeadMinutes":7})", [](auto& m) { return m.meetingAlertLeadMinutes() == 7; }},
        {R"({"meetingAlertLeadMinutes":"7"})", [](auto& m) { return m.meetingAlertLeadMinutes() == 5; }},
        {R"({"meetingAlertLeadMinutes":7.5})", [](auto& m) { return m.meetingAlertLeadMinutes() == 5; }},
        {R"({"meetingAlertLeadMinutes":true})", [](auto& m) { return m.meetingAlertLeadMinutes() == 5; }},
        {R"({"meetingAlertLeadMinutes":1e300})", [](auto& m) { return m.meetingAlertLeadMinutes() == 5; }},
        {R"({"theme":null})", [](auto& m) { return m.theme() == "system"; }},
        {R"({"theme":"neon"})", [](auto& m) { return m.theme() == "neon"; }},
        {R"({"Theme":"dark"})", [](auto& m) { return m.theme() == "system"; }},
        {R"({"theme":["dark"]})", [](auto& m) { return m.theme() == "system"; }},
        {R"({"disabledAlertCalendarIds":["a|b",3]})", [](auto& m) { return m.disabledAlertCalendarIds().empty(); }},
        {R"({"disabledAlertCalendarIds":"a|b"})", [](auto& m) { return m.disabledAlertCalendarIds().empty(); }},
        {R"({"disabledAlertCalendarIds":["a|b","c"]})",
         [](auto& m) { return m.disabledAlertCalendarIds() == std::vector<std::string>{"a|b", "c"}; }},
        {R"({"collectDiagnostics":true})", [](auto& m) { return m.theme() == "system"; }},
        {R"({})", [](auto& m) { return m.theme() == "system" && !m.launchAtLogin(); }},
    };
    for (const auto& c : cases) {
        // A fresh model per case keeps one case's values out of the next.
        SettingsModel fresh(defaultHandler);
        // A transport is set so the final check shows host values are not echoed even when they
        // could be.
        fresh.transport = harness.transport;
        fresh.update(*json(c.settings).dictValue());
        EXPECT_TRUE(c.holds(fresh)) << c.settings;
    }
    EXPECT_TRUE(harness.lines.empty()) << "host values are never echoed";
}

TEST_F(SettingsModelTest, WrongKindKeepsTheCurrentValueAndOtherKeysStillApply)
{
    update(R"({"theme":"dark","meetingAlertLeadMinutes":15})");
    // Wrong-kind values keep the previous ones, while hideSidebar in the same update still
    // applies.
    update(R"({"theme":1,"meetingAlertLeadMinutes":"x","hideSidebar":true})");
    EXPECT_EQ(model.theme(), "dark");
    EXPECT_EQ(model.meetingAlertLeadMinutes(), 15);
    EXPECT_TRUE(model.hideSidebar());
    update(R"({"disabledAlertCalendarIds":["a|b"]})");
    // An empty array is a valid list, so it empties the muted entries.
    update(R"({"disabledAlertCalendarIds":[]})");
    EXPECT_TRUE(model.disabledAlertCalendarIds().empty()) << "an empty array empties the list";
}

TEST_F(SettingsModelTest, HostUpdatesAreObservedButNotReported)
{
    model.transport = harness.transport;
    update(R"({"theme":"dark","launchAtLogin":true,"dockBadgeMode":"newInvitations"})");
    // Three keys give three announcements and no written lines.
    EXPECT_EQ(announcements, 3);
    EXPECT_TRUE(harness.lines.empty());
    // Event suppression used during the host update is off again afterwards.
    EXPECT_FALSE(model.suppressEvents());
}

TEST_F(SettingsModelTest, EachUserChangeIsReportedOnceWithItsKeyAndValue)
{
    model.transport = harness.transport;
    model.setMenuBarDisplayMode("nextEvent");
    ASSERT_EQ(harness.lines.size(), 1u);
    // The exact wire text: a compact object followed by a newline.
    EXPECT_EQ(harness.lines[0],
              "{\"method\":\"settings.changed\",\"params\":{\"key\":\"menuBarDisplayMode\",\"value\":\"nextEvent\"}}\n");

    harness.lines.clear();
    model.setHideSidebar(true);
    model.setHideSidebar(false);
    // Setting the same value again still writes an event, so hideSidebar appears three times.
    model.setHideSidebar(false);
    model.setInactiveAccountSuspendMinutes(0);
    model.setDisabledAlertCalendarIds({"a1|c1"});
    EXPECT_EQ(changes(), (std::vector<AnyCodable>{change("hideSidebar", true), change("hideSidebar", false),
                                                  change("hideSidebar", false),
                                                  change("inactiveAccountSuspendMinutes", 0),
                                                  change("disabledAlertCalendarIds", rpc::JSONList{"a1|c1"})}));
}

TEST_F(SettingsModelTest, EverySettingReportsUnderItsOwnKey)
{
    model.transport = harness.transport;
    model.setTheme("dark");
    model.setLaunchAtLogin(true);
    model.setAddEventAccountPicker("ask");
    model.setInactiveAccountSuspendMinutes(60);
    model.setMeetingAlertsEnabled(false);
    model.setMeetingAlertLeadMinutes(10);
    model.setDisabledAlertCalendarIds({});
    model.setOpenLinksIn("firefox");
    model.setAlwaysJoinInBrowser(true);
    model.setOpenTodoistLinksInApp(false);
    model.setShowMenuBarIcon(false);
    model.setMenuBarDisplayMode("dayOfMonth");
    model.setShowMenuBarAccountColor(false);
    model.setDockBadgeMode("newInvitations");
    model.setTransparentBackground(false);
    model.setHideSidebar(true);
    model.setHideTasksTab(true);
    model.setShowCompletedTasks(false);
    auto reported = changes();
    // All 18 setters report, one event each.
    ASSERT_EQ(reported.size(), 18u);

    // The same values sent back by the host land in the same fields.
    rpc::JSONDict settings;
    // Rebuilds a host-style settings dict from the reported key/value pairs.
    for (const auto& item : reported)
        settings[*item.dictValue()->at("key").stringValue()] = item.dictValue()->at("value");
    // The mirror has no transport. Reading back the same values shows each setter reports under
    // the key that update reads.
    SettingsModel mirror(defaultHandler);
    mirror.update(settings);
    EXPECT_EQ(mirror.theme(), "dark");
    EXPECT_TRUE(mirror.launchAtLogin());
    EXPECT_EQ(mirror.addEventAccountPicker(), "ask");
    EXPECT_EQ(mirror.inactiveAccountSuspendMinutes(), 60);
    EXPECT_FALSE(mirror.meetingAlertsEnabled());
    EXPECT_EQ(mirror.meetingAlertLeadMinutes(), 10);
    EXPECT_EQ(mirror.openLinksIn(), "firefox");
    EXPECT_TRUE(mirror.alwaysJoinInBrowser());
    EXPECT_FALSE(mirror.openTodoistLinksInApp());
    EXPECT_FALSE(mirror.showMenuBarIcon());
    EXPECT_EQ(mirror.menuBarDisplayMode(), "dayOfMonth");
    EXPECT_FALSE(mirror.showMenuBarAccountColor());
    EXPECT_EQ(mirror.dockBadgeMode(), "newInvitations");
    EXPECT_FALSE(mirror.transparentBackground());
    EXPECT_TRUE(mirror.hideSidebar());
    EXPECT_TRUE(mirror.hideTasksTab());
    EXPECT_FALSE(mirror.showCompletedTasks());
}

TEST_F(SettingsModelTest, ChangesBeforeATransportAreStoredOnly)
{
    model.setTheme("light");
    EXPECT_EQ(model.theme(), "light");
    // Without a transport a change is stored and announced once, but nothing is written.
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(harness.lines.empty());
}

TEST_F(SettingsModelTest, HostListsAreStoredWithoutReports)
{
    model.transport = harness.transport;
    model.setAccounts({*json(R"({"id":"a1"})").dictValue()});
    model.setAppVersion("2.0");
    model.setFocusFilterStatus("Active: 1 accounts active (others silenced)");
    // Accounts, app version and focus status each announce, and none is written.
    EXPECT_EQ(announcements, 3);
    EXPECT_TRUE(harness.lines.empty());
}

TEST_F(SettingsModelTest, BrowserProfilesMustHaveTheirKindAtEveryLevel)
{
    auto decode = [](const char* text) { return SettingsModel::decodeBrowserProfiles(json(text)); };
    // A valid value is an object of arrays of objects whose values are all strings. An empty array
    // is allowed.
    EXPECT_EQ(decode(R"({"chrome":[{"directory":"Default","name":"Me"}],"edge":[]})"),
              (SettingsModel::BrowserProfiles{{"chrome", {{{"directory", "Default"}, {"name", "Me"}}}}, {"edge", {}}}));
    // A wrong kind at any level rejects the whole value as nullopt.
    for (const char* bad : {R"([])", R"({"chrome":{}})", R"({"chrome":["x"]})", R"({"chrome":[{"name":1}]})"})
        EXPECT_EQ(decode(bad), std::nullopt) << bad;
}

TEST_F(SettingsModelTest, AvailableCalendarsFallBackToOneRowPerAccount)
{
    // With no calendars, availableCalendars gives one row per distinct account id. The second "a1"
    // is dropped, and the account with no id gives an empty-id row with the default color.
    // accountsList still keeps all three.
    model.setAccounts({*json(R"({"id":"a1","name":"Work","color":"#ff0000"})").dictValue(),
                       *json(R"({"id":"a1","name":"Again"})").dictValue(), *json(R"({"name":"No id"})").dictValue()});
    auto accounts = model.accountsList();
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[2].id, "");
    EXPECT_EQ(model.availableCalendars(),
              (std::vector<TrayCalendarItem>{{"a1", "a1", "Work", "#ff0000"}, {"", "", "No id", "#039be5"}}));

    // Once calendars are set they are used as given, and the account fallback ends.
    model.setCalendars({calendar("a2", "c1")});
    EXPECT_EQ(model.availableCalendars(), std::vector<TrayCalendarItem>{calendar("a2", "c1")});
    // An account with no calendars reads as enabled, and muting it changes nothing and writes
    // nothing.
    EXPECT_TRUE(model.isAlertsEnabled(std::string("a1"))) << "an account without calendars reads as enabled";
    model.transport = harness.transport;
    model.setAlertsEnabled(false, std::string("a1"));
    EXPECT_TRUE(harness.lines.empty()) << "and muting it does nothing";
}

TEST_F(SettingsModelTest, MutingACalendarWritesItsCompositeEntryOnce)
{
    model.transport = harness.transport;
    auto c1 = calendar("a1", "c1");
    // The second mute finds "a1|c1" already listed, so it adds nothing and reports once.
    model.setAlertsEnabled(false, c1);
    model.setAlertsEnabled(false, c1);
    EXPECT_EQ(model.disabledAlertCalendarIds(), std::vector<std::string>{"a1|c1"});
    EXPECT_EQ(changes().size(), 1u);
    EXPECT_FALSE(model.isAlertsEnabled(c1));

    model.setAlertsEnabled(true, c1);
    model.setAlertsEnabled(true, c1);
    EXPECT_TRUE(model.disabledAlertCalendarIds().empty());
    // Each unmute reports the whole list, even when nothing changed, giving 1 + 2 = 3 events.
    EXPECT_EQ(changes().size(), 3u) << "unmuting always reports the whole list";
}

TEST_F(SettingsModelTest, BareIdentifiersMuteAndAreRemovedOnUnmute)
{
    auto c1 = calendar("a1", "c1");
    // A bare calendar id also counts as muted. Unmuting removes both the bare "c1" and "a1|c1",
    // and keeps the unrelated "other".
    update(R"({"disabledAlertCalendarIds":["c1","other","a1|c1"]})");
    EXPECT_FALSE(model.isAlertsEnabled(c1));
    model.setAlertsEnabled(true, c1);
    EXPECT_EQ(model.disabledAlertCalendarIds(), std::vector<std::string>{"other"});

    update(R"({"disabledAlertCalendarIds":["c1"]})");
    EXPECT_FALSE(model.isAlertsEnabled(c1));
    // Muting appends the composite entry and leaves the bare one in place.
    model.setAlertsEnabled(false, c1);
    EXPECT_EQ(model.disabledAlertCalendarIds(), (std::vector<std::string>{"c1", "a1|c1"}))
        << "muting keeps the bare entry";

    auto odd = calendar("", "c9");
    // An empty account id still gives a composite entry with an empty account part.
    model.setAlertsEnabled(false, odd);
    EXPECT_EQ(model.disabledAlertCalendarIds().back(), "|c9");
}

TEST_F(SettingsModelTest, MutingAnAccountReplacesItsEntriesWithSortedCompositeOnes)
{
    model.transport = harness.transport;
    model.setCalendars({calendar("a1", "c2"), calendar("a1", "c1"), calendar("a2", "d1")});
    // Muting a1 removes its entries, bare "c1" and "a1|c2". It keeps "a2|d1" and appends a1's
    // composite ids sorted, so "a1|c1" comes before "a1|c2".
    update(R"({"disabledAlertCalendarIds":["c1","a2|d1","a1|c2"]})");
    model.setAlertsEnabled(false, std::string("a1"));
    EXPECT_EQ(model.disabledAlertCalendarIds(), (std::vector<std::string>{"a2|d1", "a1|c1", "a1|c2"}));
    model.setAlertsEnabled(true, std::string("a1"));
    EXPECT_EQ(model.disabledAlertCalendarIds(), std::vector<std::string>{"a2|d1"});
    model.setAlertsEnabled(true, std::string("a1"));
    // Three account calls give three events, including the unmute that changed nothing.
    EXPECT_EQ(changes().size(), 3u) << "one event per account change, also without a difference";
}

TEST_F(SettingsModelTest, AnAccountReadsEnabledOnlyWhenAllItsCalendarsAre)
{
    auto c1 = calendar("a1", "c1"), c2 = calendar("a1", "c2");
    model.setCalendars({c1, c2});
    // Muting the account mutes both calendars; unmuting one of them is not enough for the account
    // to read enabled.
    model.setAlertsEnabled(false, std::string("a1"));
    EXPECT_FALSE(model.isAlertsEnabled(std::string("a1")));
    model.setAlertsEnabled(true, c2);
    EXPECT_FALSE(model.isAlertsEnabled(std::string("a1")));
    EXPECT_TRUE(model.isAlertsEnabled(c2));
    model.setAlertsEnabled(true, c1);
    EXPECT_TRUE(model.isAlertsEnabled(std::string("a1")));
}

TEST_F(SettingsModelTest, HandlerRowsComeFromTheReport)
{
    // The workspace lists this program's bundle path for text/calendar, so the ics row names it
    // and marks it as this program's. The webcal row has no handler.
    workspace.setApplications("text/calendar", {"/apps/calvora.desktop"});
    model.refreshHandlers();
    EXPECT_TRUE(model.canClaimDefaults());
    EXPECT_EQ(model.handlerRows(),
              (std::vector<SettingsModel::HandlerRow>{{"ics", "Calendar files (.ics)", "calvora", true},
                                                      {"webcal", "Calendar feeds (webcal://, ical://)", "", false}}));
    // Without a bundle path the model cannot claim defaults; refreshing writes no events.
    identity.bundlePath.reset();
    model.refreshHandlers();
    EXPECT_FALSE(model.canClaimDefaults());
    EXPECT_TRUE(harness.lines.empty());
}

TEST_F(SettingsModelTest, ClaimingRefreshesTheRowsWhenTheClaimCompletes)
{
    // Only exact known targets reach the workspace: "ical" and "WEBCAL" are not among them.
    model.claimHandler("ical");
    model.claimHandler("WEBCAL");
    EXPECT_TRUE(workspace.requests().empty()) << "unknown targets call no service";

    // Answers are held until answerNext, so the rows stay empty while the claim is pending.
    workspace.answerWhenTold();
    model.claimHandler("webcal");
    EXPECT_TRUE(model.handlerRows().empty());
    // Releases every held answer, then drains the loop so the refresh the claim triggers can run.
    while (workspace.answerNext()) {
    }
    harness.loop.runUntilIdle();
    ASSERT_EQ(model.handlerRows().size(), 2u);
    // After the claim, the webcal row names this program.
    EXPECT_TRUE(model.handlerRows()[1].isCalvora);
}

TEST_F(SettingsModelTest, AClaimThatCompletesAfterTheModelIsGoneIsHarmless)
{
    workspace.answerWhenTold();
    {
        SettingsModel shortLived(defaultHandler);
        shortLived.claimHandler("ics");
    }
    ASSERT_TRUE(workspace.answerNext()) << "the claim reached the workspace";
    // Snapshot the query count so a refresh after the answer would show as a rise.
    auto queries = workspace.queryCount();
    harness.loop.runUntilIdle();
    EXPECT_EQ(workspace.queryCount(), queries) << "a model that is gone refreshes no rows";
    // The living model's rows stay empty, because the late completion refreshed nothing.
    EXPECT_TRUE(model.handlerRows().empty());
}

} // namespace
} // namespace calvora
