// "defaults.query" and "defaults.claim" as the host sees them.
#include "CalvoraHelperLib/Core/DefaultHandler.h"
#include "CalvoraHelperLib/Core/HelperMethods.h"
#include "Platform/RecordingWorkspace.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using rpc::AnyCodable;
using testing::json;

// Connects the real helper methods to a DefaultHandler over a RecordingWorkspace, so requests go
// in as JSON lines and replies are read back from harness.lines. Members initialize in declaration
// order, and that order matters here: handler needs workspace, loop and identity, and dispatcher
// needs the transport, all of which are declared above them.
class DefaultHandlerMethodsTest : public ::testing::Test {
protected:
    DefaultHandlerMethodsTest()
    {
        identity.bundlePath = "/apps/calvora.desktop";
        workspace.addKnownContentType("text/calendar");
        services.defaultHandler = &handler;
        installHelperMethods(dispatcher, services);
        // Every message the transport receives goes straight to the dispatcher, so harness.send
        // runs the method before it returns.
        harness.transport->onMessage([this](const rpc::RPCRequest& request) { dispatcher.dispatch(request); });
    }

    // Built on demand so it reflects the workspace state after a claim, which is what the changed
    // event should carry.
    AnyCodable report() const { return AnyCodable(handler.report()); }

    testing::TransportHarness harness;
    platform::RecordingWorkspace workspace;
    platform::ProgramIdentity identity;
    DefaultHandler handler{workspace, harness.loop, identity};
    HelperServices services;
    MethodDispatcher dispatcher{harness.transport};
};

TEST_F(DefaultHandlerMethodsTest, QueryAnswersTheReportOnlyWhenItHasAnId)
{
    // Without an id the query is a notification: no reply is written, and the test requires that
    // the report is not even built.
    harness.send(R"({"method":"defaults.query"})");
    EXPECT_TRUE(harness.lines.empty());
    EXPECT_EQ(workspace.queryCount(), 0u) << "no report is built without an id";

    harness.send(R"({"id":1,"method":"defaults.query","params":"ignored"})");
    ASSERT_EQ(harness.lines.size(), 1u);
    EXPECT_EQ(harness.output()[0], AnyCodable(rpc::JSONDict{{"id", 1}, {"result", report()}}));
}

TEST_F(DefaultHandlerMethodsTest, UnknownTargetsAreAnsweredWithTheTargetAsReceived)
{
    // Targets are matched exactly by text. A non-text target, a missing target or params that are
    // not an object all report an empty target name.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"target":"ICS"})", "Unknown target ICS"},
        {R"({"target":"ical"})", "Unknown target ical"},
        {R"({"target":7})", "Unknown target "},
        {R"({})", "Unknown target "},
        {R"([1])", "Unknown target "},
    };
    for (const auto& [params, expected] : cases) {
        harness.lines.clear();
        harness.send(std::string(R"({"id":5,"method":"defaults.claim","params":)") + params + "}");
        ASSERT_EQ(harness.lines.size(), 1u) << params;
        EXPECT_EQ(harness.output()[0], AnyCodable(rpc::JSONDict{{"id", 5}, {"error", expected}})) << params;
    }
    harness.lines.clear();
    harness.send(R"({"id":6,"method":"defaults.claim"})");
    EXPECT_EQ(harness.output()[0], json(R"({"id":6,"error":"Unknown target "})"));
    EXPECT_TRUE(workspace.requests().empty());
}

TEST_F(DefaultHandlerMethodsTest, ClaimSendsTheChangedEventBeforeItsReply)
{
    harness.send(R"({"id":2,"method":"defaults.claim","params":{"target":"webcal"}})");
    ASSERT_EQ(harness.lines.size(), 2u);
    auto output = harness.output();
    EXPECT_EQ(output[0], AnyCodable(rpc::JSONDict{{"method", "defaults.changed"}, {"params", report()}}));
    EXPECT_EQ(output[1], json(R"({"id":2,"result":{"ok":true,"error":""}})"));
    // Index 1 of handlers is the feed target, which the successful claim now shows as Calvora.
    EXPECT_EQ(report().dictValue()->at("handlers").listValue()->at(1).dictValue()->at("isCalvora"), AnyCodable(true));
}

TEST_F(DefaultHandlerMethodsTest, FailedClaimAnswersOkFalseWithTheText)
{
    workspace.failRequestsFor("text/calendar", "Access denied");
    harness.send(R"({"id":3,"method":"defaults.claim","params":{"target":"ics"}})");
    auto output = harness.output();
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(*output[0].dictValue()->at("method").stringValue(), "defaults.changed");
    EXPECT_EQ(output[1], json(R"({"id":3,"result":{"ok":false,"error":"Access denied"}})"));
}

TEST_F(DefaultHandlerMethodsTest, ClaimOutsideABundleFailsAtOnce)
{
    // The handler is expected to see this change to identity, made after the handler was
    // constructed.
    identity.bundlePath.reset();
    harness.send(R"({"id":4,"method":"defaults.claim","params":{"target":"ics"}})");
    auto output = harness.output();
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[1],
              json(R"({"id":4,"result":{"ok":false,"error":"Calvora is not running from an app bundle"}})"));
}

TEST_F(DefaultHandlerMethodsTest, ClaimWithoutAnIdStillSendsTheEvent)
{
    harness.send(R"({"method":"defaults.claim","params":{"target":"ics"}})");
    ASSERT_EQ(harness.lines.size(), 1u);
    EXPECT_EQ(*harness.output()[0].dictValue()->at("method").stringValue(), "defaults.changed");
}

TEST_F(DefaultHandlerMethodsTest, SlowClaimIsAnsweredAfterLaterRequests)
{
    // Workspace answers are held until answerNext, so the claim stays pending while ids 11 and 12
    // are answered at once; method names are case-sensitive, so id 12 gets an error.
    workspace.answerWhenTold();
    harness.send(R"({"id":10,"method":"defaults.claim","params":{"target":"webcal"}})");
    harness.send(R"({"id":11,"method":"defaults.query"})");
    harness.send(R"({"id":12,"method":"defaults.Query"})");
    ASSERT_EQ(harness.lines.size(), 2u);
    while (workspace.answerNext()) {
    }
    // Answers are posted to the loop; running it delivers the event and then the claim's reply,
    // after the two earlier replies.
    harness.loop.runUntilIdle();
    auto output = harness.output();
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output[0].dictValue()->at("id"), AnyCodable(11));
    EXPECT_EQ(output[1], json(R"({"id":12,"error":"Unknown method: defaults.Query"})"));
    EXPECT_EQ(*output[2].dictValue()->at("method").stringValue(), "defaults.changed");
    EXPECT_EQ(output[3], json(R"({"id":10,"result":{"ok":true,"error":""}})"));
}

} // namespace
} // namespace calvora
