#include "CalvoraHelperLib/Core/HelperAppDelegate.h"
#include "CalvoraHelperLib/Core/MethodDispatcher.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

namespace {

using calvora::MethodDispatcher;
using calvora::RPCParams;
using calvora::RPCReply;
using calvora::testing::json;
using calvora::testing::TransportHarness;

class MethodDispatcherTest : public ::testing::Test {
protected:
    MethodDispatcherTest() : dispatcher(harness.transport)
    {
        harness.transport->onMessage([this](const rpc::RPCRequest& r) { dispatcher.dispatch(r); });
        dispatcher.add("tray.create", [this](const RPCParams&, const RPCReply& reply) {
            ++created;
            reply.ok();
        });
    }

    TransportHarness harness;
    MethodDispatcher dispatcher;
    int created = 0;
};

TEST_F(MethodDispatcherTest, KnownMethodRunsAndIsAnsweredOnlyWithAnId)
{
    harness.send(R"({"method":"tray.create"})");
    harness.send(R"({"id":null,"method":"tray.create"})");
    EXPECT_EQ(created, 2);
    EXPECT_TRUE(harness.lines.empty());
    harness.send(R"({"id":4,"method":"tray.create","params":"ignored"})");
    EXPECT_EQ(harness.output(), std::vector{json(R"({"id":4,"result":"ok"})")});
}

TEST_F(MethodDispatcherTest, NamesMatchExactly)
{
    for (const char* name : {"Tray.create", "tray.create ", "tray.Create", ""})
        harness.send(rpc::toJSONText(rpc::JSONDict{{"id", 1}, {"method", name}}));
    harness.send(R"({"method":"nope"})");
    EXPECT_EQ(created, 0);
    ASSERT_EQ(harness.lines.size(), 4u);
    EXPECT_EQ(harness.output()[0], json(R"({"id":1,"error":"Unknown method: Tray.create"})"));
    EXPECT_EQ(harness.output()[3], json(R"({"id":1,"error":"Unknown method: "})"));
    auto warnings = harness.logMessages("RPC");
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Unknown method: nope"), warnings.end());
}

TEST(RPCParams, TakeMembersOnlyOfTheAskedKind)
{
    auto params = json(R"({"pane":"general","n":5,"settings":{"a":1},"accounts":[{"id":"a"},{"id":"b"}],
        "mixed":[{"id":"a"},3],"keys":["k1","k2"],"badKeys":["k",1],"text":"x"})");
    RPCParams read(params);
    EXPECT_EQ(*read.text("pane"), "general");
    EXPECT_EQ(read.text("n"), nullptr);
    EXPECT_EQ(read.text("missing"), nullptr);
    EXPECT_NE(read.dict("settings"), nullptr);
    EXPECT_EQ(read.dict("text"), nullptr);
    EXPECT_EQ(read.dictList("accounts")->size(), 2u);
    EXPECT_FALSE(read.dictList("mixed"));
    EXPECT_FALSE(read.dictList("text"));
    EXPECT_EQ(*read.textList("keys"), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_FALSE(read.textList("badKeys"));

    for (const char* notADict : {"5", "[]", "\"x\"", "null"}) {
        auto value = json(notADict);
        RPCParams none(value);
        EXPECT_EQ(none.all(), nullptr);
        EXPECT_EQ(none.text("pane"), nullptr);
    }
    EXPECT_EQ(RPCParams(nullptr).all(), nullptr);
}

TEST(HelperAppDelegate, SaysAppQuitAndTerminatesAtOnce)
{
    TransportHarness harness;
    platform::Application app(harness.loop);
    calvora::HelperAppDelegate delegate(harness.transport);
    app.setDelegate(&delegate);
    bool ranAfterQuit = false;
    harness.loop.post([&] { app.terminate(); });
    harness.loop.post([&] { ranAfterQuit = true; }); // the loop has quit before this
    harness.loop.addTimer(0, [&] {});
    EXPECT_EQ(harness.loop.run(), 0);
    EXPECT_FALSE(ranAfterQuit);
    EXPECT_EQ(harness.output(), std::vector{json(R"({"method":"app.quit"})")});
}

} // namespace
