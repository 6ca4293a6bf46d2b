// "tray.create", "tray.destroy" and "tray.update" through the helper's
// method table, with snapshots a careless or hostile host might send.
#include "CalvoraHelperLib/Core/HelperMethods.h"
#include "tests/CalvoraHelperLib/MenuBar/MenuBarTestSupport.h"

#include <gmock/gmock.h>

namespace calvora::testing {
namespace {

using ::testing::ElementsAre;

class TrayMethods : public MenuBarFixture {
protected:
    TrayMethods()
    {
        services.menuBar = &controller;
        installHelperMethods(dispatcher, services);
        harness.transport->onMessage([this](const rpc::RPCRequest& request) { dispatcher.dispatch(request); });
    }
    rpc::AnyCodable reply(const std::string& line)
    {
        harness.lines.clear();
        harness.send(line);
        return harness.lines.empty() ? rpc::AnyCodable() : json(harness.lines.back());
    }

    HelperServices services;
    MethodDispatcher dispatcher{harness.transport};
};

TEST_F(TrayMethods, CreateDestroyAndUpdateAnswerOkAndOnlyWithAnId)
{
    harness.send(R"({"method":"tray.create"})");
    EXPECT_TRUE(harness.lines.empty());
    EXPECT_EQ(bar.items().size(), 1u);
    EXPECT_EQ(reply(R"({"id":1,"method":"tray.create"})"), json(R"({"id":1,"result":"ok"})"));
    EXPECT_EQ(bar.items().size(), 1u);
    EXPECT_EQ(reply(R"({"id":2,"method":"tray.destroy"})"), json(R"({"id":2,"result":"ok"})"));
    EXPECT_TRUE(bar.items().empty());
    EXPECT_EQ(reply(R"({"id":3,"method":"tray.Update","params":{}})"),
              json(R"({"id":3,"error":"Unknown method: tray.Update"})"));
}

TEST_F(TrayMethods, SnapshotsOfTheWrongShapeAreOkAndChangeNothing)
{
    harness.send(R"({"method":"tray.create"})");
    EXPECT_EQ(reply(R"({"id":1,"method":"tray.update","params":{"menuBarDisplayMode":"dayOfMonth","accounts":[{"id":"a"}]}})"),
              json(R"({"id":1,"result":"ok"})"));
    for (const char* params : {"[1,2]", "\"text\"", "null", "42", "true"}) {
        EXPECT_EQ(reply(std::string(R"({"id":2,"method":"tray.update","params":)") + params + "}"),
                  json(R"({"id":2,"result":"ok"})"))
            << params;
        EXPECT_EQ(titleText(), " 10") << params;
    }
    EXPECT_EQ(prunes.size(), 1u); // only the object was applied
}

TEST_F(TrayMethods, WrongKindsAndDuplicatedIdsFollowTheDecodersRules)
{
    harness.send(R"({"method":"tray.create"})");
    // A list with one element that is no object is no event list at all.
    std::string events = R"([{"id":7,"summary":12,"startTime":"soon"},
        {"id":"dup","startTime":1773133200000,"endTime":1773136800000},
        {"id":"dup","startTime":1773136800000,"endTime":1773140400000}])";
    EXPECT_EQ(reply(R"({"id":1,"method":"tray.update","params":{"menuBarDisplayMode":"nextEvent",
        "events":[{"id":"x"},"not an event"]}})"),
              json(R"({"id":1,"result":"ok"})"));
    EXPECT_TRUE(tray.events().empty());
    EXPECT_EQ(titleText(), "");
    // Members of the wrong kind fall back to their defaults: an event with no
    // readable start begins now and lasts an hour, "Untitled Event".
    EXPECT_EQ(reply(R"({"id":2,"method":"tray.update","params":{"showMenuBarAccountColor":"yes","accounts":"none",
        "events":)" + events + "}}"),
              json(R"({"id":2,"result":"ok"})"));
    EXPECT_THAT(titleText(), ::testing::StartsWith(" \uFFFC Now: Untitled Event"));
    // Ids are compared, not events: a duplicated id moving from upcoming to
    // active logs the transition once per side.
    advance(3600 + 1);
    auto lines = trayLog();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Active meeting transition: eventId=dup "); }),
              1);
}

// Far more events than any calendar holds, in one request line: all taken.
TEST_F(TrayMethods, AHundredThousandEventsAreTakenInOneSnapshot)
{
    constexpr int kCount = 100'000;
    harness.send(R"({"method":"tray.create"})");
    std::string events;
    events.reserve(3 * kCount);
    for (int i = 0; i < kCount; ++i)
        events += i ? ",{}" : "{}";
    EXPECT_EQ(reply(R"({"id":1,"method":"tray.update","params":{"menuBarDisplayMode":"nextEvent","events":[)" + events
                    + "]}}"),
              json(R"({"id":1,"result":"ok"})"));
    EXPECT_EQ(tray.events().size(), static_cast<std::size_t>(kCount));
    EXPECT_THAT(titleText(), ::testing::StartsWith(" \uFFFC Now: Untitled Event"));
    EXPECT_EQ(controller.transitionTimerFireDate(), now() + 3600 + 0.05);
}

} // namespace
} // namespace calvora::testing
