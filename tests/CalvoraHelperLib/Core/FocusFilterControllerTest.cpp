/*
 * Tests a controller that turns a focus-filter choice of accounts and calendars into silencing
 * answers and reports every change it applies. Each apply is checked to send one
 * "focusFilter.changed" event over the transport once set up, log under "Focus", update the
 * settings status text, bump the tray model's filter revision and call onFilterChanged. The
 * fixture reads its file in demo mode from a scratch folder and hands the controller its own tray
 * model, settings model and in-process notification center. Tests drive setup, apply, load, prune
 * and posted notifications, and check silencing rules, status texts and the content and order of
 * what is sent.
 */
#include "CalvoraHelperLib/Core/FocusFilterController.h"
#include "Platform/RecordingWorkspace.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using rpc::AnyCodable;
using testing::json;

// A controller reading its file from a scratch demo folder, over its own
// tray model, settings model and in-process notification center.
class FocusFilterTest : public ::testing::Test {
protected:
    FocusFilterTest()
    {
        // Counted so tests can see one refresh per apply: setup's own load counts as one, so setup
        // followed by one apply gives 2.
        controller.onFilterChanged = [this] { ++titleRefreshes; };
    }

    void writeFile(const std::string& text) { dir.write("focus-filter.json", text); }
    // Host snapshot: accounts a1 (with e-mail), a2 and a3; calendars listed
    // only for a1 and a2, so a3 has none the tray model knows.
    void snapshot()
    {
        // a1 has two calendars, so listing one of them leaves the other silenced; a3 has none
        // listed here, which the silencing rules treat apart.
        tray.update(*json(R"({
            "accounts": [{"id":"a1","email":"me@example.com"},{"id":"a2"},{"id":"a3"}],
            "calendars": [{"id":"primary","accountId":"a1"},{"id":"team","accountId":"a1"},
                          {"id":"c1","accountId":"a2"}]})").dictValue());
    }
    // Collects the params of each "focusFilter.changed" line in the order sent, skipping lines of
    // any other method.
    std::vector<AnyCodable> events() const
    {
        std::vector<AnyCodable> params;
        for (const auto& line : harness.output())
            if (line.dictValue()->at("method") == AnyCodable("focusFilter.changed"))
                params.push_back(line.dictValue()->at("params"));
        return params;
    }

    testing::ScratchDirectory dir;
    testing::TransportHarness harness;
    // "1" turns demo mode on, and with the data folder set to the scratch directory, the file
    // writeFile makes is the one the controller loads.
    platform::FixedEnvironment environment{{"KELVO_TRESK_DEMO", "1"}, {"CALVORA_USER_DATA_DIR", dir.path().string()}};
    platform::ProgramIdentity identity;
    platform::RecordingWorkspace workspace;
    DefaultHandler defaultHandler{workspace, harness.loop, identity};
    SettingsModel settings{defaultHandler};
    TrayModel tray;
    platform::LocalNotificationCenter notifications{harness.loop};
    // Declared after the tray, settings and notification center it is given, so members are built
    // before it and torn down after it.
    FocusFilterController controller{tray, settings, notifications,
                                     {environment, identity, [] { return platform::UserDirectories{}; }}};
    int titleRefreshes = 0;
};

// With no file, setup still applies an empty choice once: one event with isFilterActive false, one
// refresh and revision 1.
TEST_F(FocusFilterTest, NoFileMeansNoFilterReportedEverywhere)
{
    controller.setup(harness.transport);
    EXPECT_FALSE(controller.isFilterActive());
    EXPECT_EQ(harness.logMessages("Focus"), std::vector<std::string>{"No filter; everything stays on"});
    EXPECT_EQ(events(), std::vector<AnyCodable>{json(
                            R"({"activeAccounts":[],"activeCalendars":[],"preventAccess":false,"isFilterActive":false})")});
    EXPECT_EQ(settings.focusFilterStatus(), "Inactive (All calendars active)");
    EXPECT_EQ(titleRefreshes, 1);
    EXPECT_EQ(tray.focusFilterRevision(), 1);
}

TEST_F(FocusFilterTest, SilencingRules)
{
    snapshot();
    struct Case {
        const char* name;
        std::vector<std::string> accounts, calendars;
        const char* calendar;
        const char* account;
        bool silenced;
    };
    // Entries are "account|calendar", and an account's "primary", its id and its e-mail stand for
    // the same calendar. Worked case: with a1 listed and only "a1|team", team stays on but primary
    // is silenced. Calendars with no account listed still make the filter active, so everything is
    // silenced.
    const Case cases[] = {
        {"no active filter", {}, {}, "team", "a1", false},
        {"calendars only: no account stays on", {}, {"a1|team"}, "team", "a1", true},
        {"account not listed", {"a1"}, {"a1|team"}, "c1", "a2", true},
        {"listed account without calendar entries", {"a1", "a2"}, {"a1|team"}, "c1", "a2", true},
        {"listed account the tray knows no calendar of", {"a3"}, {}, "anything", "a3", false},
        {"named calendar", {"a1"}, {"a1|team"}, "team", "a1", false},
        {"other calendar of that account", {"a1"}, {"a1|team"}, "primary", "a1", true},
        {"every known calendar listed: wholly active", {"a1"}, {"a1|team", "a1|primary"}, "unknown", "a1", false},
        {"primary entry covers the account id", {"a1"}, {"a1|primary"}, "a1", "a1", false},
        {"primary entry covers the e-mail", {"a1"}, {"a1|primary"}, "me@example.com", "a1", false},
        {"e-mail entry covers primary", {"a1"}, {"a1|me@example.com"}, "primary", "a1", false},
        {"account-id entry covers the e-mail", {"a1"}, {"a1|a1"}, "me@example.com", "a1", false},
        {"aliases stay within the account", {"a1", "a2"}, {"a1|primary"}, "primary", "a2", true},
        {"comparison is case-sensitive", {"a1"}, {"a1|Primary"}, "primary", "a1", true},
        {"entry without a bar matches nothing", {"a1"}, {"team"}, "team", "a1", true},
        {"other account's e-mail is no alias", {"a2"}, {"a2|primary"}, "me@example.com", "a2", true},
    };
    for (const auto& c : cases) {
        // Each apply replaces the previous choice; no setup ran, so nothing is sent.
        controller.apply(c.accounts, c.calendars, false);
        EXPECT_EQ(controller.isSilenced(c.calendar, c.account), c.silenced) << c.name;
    }
}

TEST_F(FocusFilterTest, AccountSilencing)
{
    snapshot();
    // a1 keeps team on, a2 is not listed, and the tray knows no calendar of a3, which therefore is
    // not silenced.
    controller.apply({"a1", "a3"}, {"a1|team"}, false);
    EXPECT_FALSE(controller.isAccountSilenced("a1")) << "one of its calendars stays on";
    EXPECT_TRUE(controller.isAccountSilenced("a2")) << "not listed";
    EXPECT_FALSE(controller.isAccountSilenced("a3")) << "no known calendars";
    // "a2|zzz" names no calendar the tray knows, so c1, a2's only known calendar, is silenced and
    // so is the account.
    controller.apply({"a2"}, {"a2|zzz"}, false);
    EXPECT_TRUE(controller.isAccountSilenced("a2")) << "every known calendar silenced";
    // Empty lists leave the filter inactive even with preventAccess true, so no account is
    // silenced.
    controller.apply({}, {}, true);
    EXPECT_FALSE(controller.isAccountSilenced("a2"));
}

TEST_F(FocusFilterTest, TheTrayModelAsksTheController)
{
    snapshot();
    // Setup is done before apply so the tray model's isSilencedByFocus answers through this
    // controller.
    controller.setup(harness.transport);
    controller.apply({"a1"}, {"a1|team"}, false);
    EXPECT_TRUE(tray.isSilencedByFocus({"c1", "a2", "Calendar", "#039be5"}));
    EXPECT_FALSE(tray.isSilencedByFocus({"team", "a1", "Calendar", "#039be5"}));
}

TEST_F(FocusFilterTest, StatusTexts)
{
    struct Case {
        std::vector<std::string> accounts, calendars;
        bool preventAccess;
        const char* status;
    };
    // The number counts distinct accounts, so {"a1","a2","a1"} gives 2. preventAccess picks
    // "visible (others hidden)" over "active (others silenced)", and calendars alone still make
    // the filter active with 0 accounts.
    const Case cases[] = {
        {{"a1", "a2", "a1"}, {}, true, "Active: 2 accounts visible (others hidden)"},
        {{"a1"}, {"a1|x"}, false, "Active: 1 accounts active (others silenced)"},
        {{}, {"a1|x"}, false, "Active: 0 accounts active (others silenced)"},
        {{}, {}, true, "Inactive (All calendars active)"},
    };
    for (const auto& c : cases) {
        controller.apply(c.accounts, c.calendars, c.preventAccess);
        EXPECT_EQ(settings.focusFilterStatus(), c.status);
    }
}

TEST_F(FocusFilterTest, ApplyPublishesLogsReportsAndRefreshesInOrder)
{
    controller.setup(harness.transport);
    // Drops setup's own event and log lines, so only this apply's output is checked.
    harness.lines.clear();
    int announcements = 0;
    controller.objectWillChange.subscribe([&] { ++announcements; });
    auto revision = tray.focusFilterRevision();
    controller.apply({"a2", "a1", "a2"}, {"a1|x"}, true);
    // One apply announces four coming changes to objectWillChange subscribers.
    EXPECT_EQ(announcements, 4);
    EXPECT_EQ(controller.activeAccounts(), (std::set<std::string>{"a1", "a2"}));
    EXPECT_TRUE(controller.preventAccess());
    // The log and the event keep the lists as given, duplicate and order included (3 accounts),
    // while activeAccounts is a set of 2.
    EXPECT_EQ(harness.logMessages("Focus").back(), "Filter active: 3 account(s) and 1 calendar(s) stay on");
    EXPECT_EQ(events(), std::vector<AnyCodable>{json(
                            R"({"activeAccounts":["a2","a1","a2"],"activeCalendars":["a1|x"],"preventAccess":true,
                                "isFilterActive":true})")});
    EXPECT_EQ(tray.focusFilterRevision(), revision + 1);
    EXPECT_EQ(titleRefreshes, 2);
}

TEST_F(FocusFilterTest, WithoutATransportNothingIsSentButEverythingElseHappens)
{
    // No setup means no transport; the refresh and status text still follow the apply.
    controller.apply({"a1"}, {}, false);
    EXPECT_TRUE(harness.lines.empty());
    EXPECT_EQ(titleRefreshes, 1);
    EXPECT_EQ(settings.focusFilterStatus(), "Active: 1 accounts active (others silenced)");
}

TEST_F(FocusFilterTest, FileKeysOfTheWrongKindFallBackAlone)
{
    // Only the key of the wrong kind falls back: the 7 empties activeAccounts, while the calendars
    // and preventAccess are still taken.
    writeFile(R"({"activeAccounts":["a1",7],"activeCalendars":["a1|team"],"preventAccess":true})");
    controller.setup(harness.transport);
    EXPECT_TRUE(controller.isFilterActive());
    EXPECT_TRUE(controller.activeAccounts().empty());
    EXPECT_EQ(controller.activeCalendars(), std::set<std::string>{"a1|team"});
    EXPECT_TRUE(controller.preventAccess());

    // Empty, cut-off, array, null and non-JSON text give no choice at all, so load leaves the
    // filter inactive and preventAccess false.
    for (const char* broken : {"", "{\"activeAccounts\":[\"a1\"]", "[]", "null", "\xff"}) {
        writeFile(broken);
        controller.load();
        EXPECT_FALSE(controller.isFilterActive()) << broken;
        EXPECT_FALSE(controller.preventAccess()) << broken;
    }
}

TEST_F(FocusFilterTest, PruneWithoutKnownAccountsChangesNothing)
{
    controller.setup(harness.transport);
    controller.apply({"gone"}, {"gone|x"}, false);
    harness.lines.clear();
    // An empty list of known accounts drops nothing: nothing is logged or sent, and the entries
    // for "gone" stay.
    controller.prune({});
    EXPECT_TRUE(harness.lines.empty());
    EXPECT_EQ(controller.activeAccounts(), std::set<std::string>{"gone"});
}

TEST_F(FocusFilterTest, PruneDroppingOnlyCalendarsCountsNoAccountsAndSortsTheLists)
{
    controller.setup(harness.transport);
    // "old|x" names an account that is not known and is dropped; "loose", having no bar, is kept.
    controller.apply({"a2", "a1"}, {"old|x", "a2|c", "loose", "a1|b"}, true);
    harness.lines.clear();
    controller.prune({"a1", "a2"});
    // The drop line comes second to last, followed by the log of the apply that prune makes.
    EXPECT_EQ(harness.logMessages("Focus").at(harness.logMessages("Focus").size() - 2),
              "Dropped filter entries for 0 removed account(s)");
    // No account was dropped, yet the apply that prune makes sends both lists sorted.
    EXPECT_EQ(events(), std::vector<AnyCodable>{json(
                            R"({"activeAccounts":["a1","a2"],"activeCalendars":["a1|b","a2|c","loose"],
                                "preventAccess":true,"isFilterActive":true})")});
    harness.lines.clear();
    // A second prune finds nothing to drop and stays silent.
    controller.prune({"a1", "a2"});
    EXPECT_TRUE(harness.lines.empty()) << "nothing dropped: nothing logged, applied or sent";
}

TEST_F(FocusFilterTest, LoadingAFileWithAnAccountTheHostDroppedReportsTwice)
{
    snapshot();
    // The file lists "gone", which the tray snapshot does not know.
    writeFile(R"({"activeAccounts":["a2","gone","a1"],"activeCalendars":["gone|x","a1|team"]})");
    controller.setup(harness.transport);
    // Setup first applies the file as written, then prunes against the tray's accounts and applies
    // again with sorted lists.
    EXPECT_EQ(events(),
              (std::vector<AnyCodable>{
                  json(R"({"activeAccounts":["a2","gone","a1"],"activeCalendars":["gone|x","a1|team"],
                           "preventAccess":false,"isFilterActive":true})"),
                  json(R"({"activeAccounts":["a1","a2"],"activeCalendars":["a1|team"],
                           "preventAccess":false,"isFilterActive":true})")}));
    EXPECT_EQ(harness.logMessages("Focus"),
              (std::vector<std::string>{"Filter active: 3 account(s) and 2 calendar(s) stay on",
                                        "Dropped filter entries for 1 removed account(s)",
                                        "Filter active: 2 account(s) and 1 calendar(s) stay on"}));
}

TEST_F(FocusFilterTest, DuplicatesCountInTheLogAndEventButOnceInTheStatus)
{
    // Duplicates are kept in the log and event counts but the status counts distinct accounts.
    writeFile(R"({"activeAccounts":["a1","a1"],"activeCalendars":["a1|x","a1|x"]})");
    controller.setup(harness.transport);
    EXPECT_EQ(harness.logMessages("Focus").back(), "Filter active: 2 account(s) and 2 calendar(s) stay on");
    EXPECT_EQ(events().back().dictValue()->at("activeAccounts"), json(R"(["a1","a1"])"));
    EXPECT_EQ(settings.focusFilterStatus(), "Active: 1 accounts active (others silenced)");
}

TEST_F(FocusFilterTest, EachNotificationLoadsTheFileAgain)
{
    controller.setup(harness.transport);
    writeFile(R"({"activeAccounts":["a1"]})");
    // Notifications reach the controller through the loop, so nothing is sent until runUntilIdle;
    // the first event of the three is setup's load.
    notifications.post(FocusFilterController::kChangedNotification);
    notifications.post(FocusFilterController::kChangedNotification);
    notifications.post("some.other.notification");
    harness.loop.runUntilIdle();
    auto sent = events();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], sent[2]);
    EXPECT_EQ(sent[2].dictValue()->at("activeAccounts"), json(R"(["a1"])"));
    // The unrelated notification loads nothing: setup and the two posts give three refreshes.
    EXPECT_EQ(titleRefreshes, 3);
}

TEST_F(FocusFilterTest, ADestroyedControllerNoLongerObserves)
{
    {
        FocusFilterController shortLived(tray, settings, notifications,
                                         {environment, identity, [] { return platform::UserDirectories{}; }});
        shortLived.setup(harness.transport);
        // Posted while the controller exists but delivered only after it is gone.
        notifications.post(FocusFilterController::kChangedNotification);
    }
    harness.loop.runUntilIdle();
    // The tray also reports c1 of a2 as not silenced once the controller is destroyed.
    EXPECT_EQ(events().size(), 1u) << "only the set-up load";
    EXPECT_FALSE(tray.isSilencedByFocus({"c1", "a2", "Calendar", "#039be5"}));
}

} // namespace
} // namespace calvora
