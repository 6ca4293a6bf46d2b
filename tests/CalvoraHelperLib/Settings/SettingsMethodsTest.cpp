// "settings.update", "accounts.update" and "calendars.update" as the host sees them.
#include "CalvoraHelperLib/Core/HelperMethods.h"
#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "Platform/RecordingWorkspace.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using rpc::AnyCodable;
using testing::json;

// Routes every message written on the harness transport through the real helper methods into a
// SettingsModel, so each test sends raw request text and reads the raw replies.
class SettingsMethodsTest : public ::testing::Test {
protected:
    SettingsMethodsTest()
    {
        // With a transport set, user changes would be written, so these tests also show that host
        // updates write no events.
        settings.transport = harness.transport; // as after "settings.show"
        services.settings = &settings;
        // Installs the methods before any message can arrive, so the first dispatch already finds
        // them.
        installHelperMethods(dispatcher, services);
        harness.transport->onMessage([this](const rpc::RPCRequest& request) { dispatcher.dispatch(request); });
    }

    testing::TransportHarness harness;
    platform::RecordingWorkspace workspace;
    platform::ProgramIdentity identity;
    // Members are built in declaration order. The handler takes workspace, loop and identity, the
    // model takes the handler, and the dispatcher takes the transport, so each must stay declared
    // after what it uses.
    DefaultHandler defaultHandler{workspace, harness.loop, identity};
    SettingsModel settings{defaultHandler};
    // Only its settings pointer is set; the installed methods reach the model through it.
    HelperServices services;
    MethodDispatcher dispatcher{harness.transport};
};

// An update applies both its settings and its calendars, writes only the ok reply, and logs once.
TEST_F(SettingsMethodsTest, SettingsUpdateAppliesWithoutEchoAndAnswersOk)
{
    harness.send(R"({"id":1,"method":"settings.update","params":{
        "settings":{"theme":"dark","launchAtLogin":1},
        "calendars":[{"id":"c1","accountId":"a1","name":"Work","colorHex":"#112233"},{}]}})");
    EXPECT_EQ(harness.output(), std::vector<AnyCodable>{json(R"({"id":1,"result":"ok"})")});
    EXPECT_EQ(settings.theme(), "dark");
    // The number 1 is not a bool, so launchAtLogin keeps its false default.
    EXPECT_FALSE(settings.launchAtLogin());
    ASSERT_EQ(settings.calendars().size(), 2u);
    EXPECT_EQ(settings.calendars()[0], (TrayCalendarItem{"c1", "a1", "Work", "#112233"}));
    // An empty calendar object is still kept, named "Calendar".
    EXPECT_EQ(settings.calendars()[1].name, "Calendar");
    EXPECT_EQ(harness.logMessages("Settings"), std::vector<std::string>{"Settings updated"});
}

// Missing, mistyped or non-object params change nothing. A request without an id gets no reply.
TEST_F(SettingsMethodsTest, SettingsUpdateLeavesWhatIsMissingOrMistyped)
{
    settings.setCalendars({{"c1", "a1", "Work", "#112233"}});
    harness.lines.clear();
    // Four params shapes are sent: empty, strings where an object and a list belong, a list
    // holding a number, and an array in place of an object.
    for (const char* params : {R"({})", R"({"settings":"dark","calendars":"none"})", R"({"calendars":[1]})", R"([])"})
        harness.send(std::string(R"({"method":"settings.update","params":)") + params + "}");
    harness.send(R"({"method":"settings.update"})");
    EXPECT_TRUE(harness.lines.empty()) << "no id, no reply; host values are not echoed";
    EXPECT_EQ(settings.calendars().size(), 1u);
    EXPECT_EQ(settings.theme(), "system");
    // Five logs for five requests: each update logs, even when nothing applies.
    EXPECT_EQ(harness.logMessages("Settings").size(), 5u);
}

// accounts.update always replaces the accounts. It replaces browser profiles and calendars only
// when they are present and well formed.
TEST_F(SettingsMethodsTest, AccountsUpdateAlwaysReplacesAccountsAndTheRestOnlyWhenPresent)
{
    harness.send(R"({"id":1,"method":"accounts.update","params":{
        "accounts":[{"id":"a1"},{"id":"a2"}],
        "browserProfiles":{"chrome":[{"directory":"Default","name":"Me","email":"me@example.com"}]},
        "calendars":[{"id":"c1","accountId":"a1"}]}})");
    EXPECT_EQ(harness.output().back(), json(R"({"id":1,"result":"ok"})"));
    EXPECT_EQ(settings.accounts().size(), 2u);
    EXPECT_EQ(settings.browserProfiles().at("chrome").at(0).at("email"), "me@example.com");
    EXPECT_EQ(settings.calendars().size(), 1u);

    // Without params the accounts empty, while calendars and profiles keep their last values.
    harness.send(R"({"id":2,"method":"accounts.update"})");
    EXPECT_TRUE(settings.accounts().empty());
    EXPECT_EQ(settings.calendars().size(), 1u);
    EXPECT_EQ(settings.browserProfiles().size(), 1u);

    // A list holding a non-object counts as missing, so the accounts empty. Profiles with a
    // non-string name are rejected, so the old profiles stay.
    harness.send(R"({"id":3,"method":"accounts.update","params":{"accounts":[{"id":"a1"},"a2"],
        "browserProfiles":{"chrome":[{"name":3}]}}})");
    EXPECT_TRUE(settings.accounts().empty()) << "a list holding a non-object counts as missing";
    EXPECT_EQ(settings.browserProfiles().at("chrome").at(0).at("email"), "me@example.com");
    EXPECT_EQ(harness.logMessages("Accounts"),
              (std::vector<std::string>{"Accounts updated: 2 account(s)", "Accounts updated: 0 account(s)",
                                        "Accounts updated: 0 account(s)"}));
    // Only the three ok replies are written; accounts.update reports nothing back.
    EXPECT_EQ(harness.lines.size(), 3u) << "three replies and no events";
}

// A calendars value that is not a list empties the list rather than keeping it, unlike
// settings.update.
TEST_F(SettingsMethodsTest, CalendarsUpdateEmptiesTheListWhenCalendarsAreNotAList)
{
    settings.setCalendars({{"c1", "a1", "Work", "#112233"}});
    harness.send(R"({"id":4,"method":"calendars.update","params":{"calendars":"c1"}})");
    EXPECT_TRUE(settings.calendars().empty());
    harness.send(R"({"id":5,"method":"calendars.update","params":{"calendars":[{"id":"x"},{"id":"y"},{"id":"z"}]}})");
    EXPECT_EQ(settings.calendars().size(), 3u);
    EXPECT_EQ(harness.logMessages("Calendars"),
              (std::vector<std::string>{"Calendars updated: 0 calendar(s)", "Calendars updated: 3 calendar(s)"}));
    EXPECT_EQ(harness.output(),
              (std::vector<AnyCodable>{json(R"({"id":4,"result":"ok"})"), json(R"({"id":5,"result":"ok"})")}));
}

// Method names match exactly: a capital letter or a trailing space gives an "Unknown method" error
// that quotes the name as sent.
TEST_F(SettingsMethodsTest, NamesAreExact)
{
    harness.send(R"({"id":6,"method":"Settings.update"})");
    harness.send(R"({"id":7,"method":"settings.update "})");
    EXPECT_EQ(harness.output(), (std::vector<AnyCodable>{json(R"({"id":6,"error":"Unknown method: Settings.update"})"),
                                                         json(R"({"id":7,"error":"Unknown method: settings.update "})")}));
}

} // namespace
} // namespace calvora
