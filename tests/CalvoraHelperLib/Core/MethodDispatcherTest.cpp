/*
 * Tests routing of requests by exact method name to handlers, the typed accessors of request
 * parameters, and when a handler may move lists out of them. Replies go out only for requests with
 * an id; an unknown method is answered with an error when there is an id and only logged
 * otherwise. The last test checks that terminating the application sends "app.quit" and stops the
 * loop at once.
 */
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
    // Incoming transport messages go to dispatch and replies to the harness lines, so harness.send
    // runs the whole path.
    MethodDispatcherTest() : dispatcher(harness.transport)
    {
        harness.transport->onMessage([this](rpc::RPCRequest&& r) { dispatcher.dispatch(std::move(r)); });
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
    // Without an id, or with id null, the handler runs but no reply is written.
    harness.send(R"({"method":"tray.create"})");
    harness.send(R"({"id":null,"method":"tray.create"})");
    EXPECT_EQ(created, 2);
    EXPECT_TRUE(harness.lines.empty());
    // Parameters of a kind the handler does not read do not stop it.
    harness.send(R"({"id":4,"method":"tray.create","params":"ignored"})");
    EXPECT_EQ(harness.output(), std::vector{json(R"({"id":4,"result":"ok"})")});
}

TEST_F(MethodDispatcherTest, NamesMatchExactly)
{
    // Names differing by case, a trailing space or being empty are all unknown and, having an id,
    // are answered with an error naming the method.
    for (const char* name : {"Tray.create", "tray.create ", "tray.Create", ""})
        harness.send(rpc::toJSONText(rpc::JSONDict{{"id", 1}, {"method", name}}));
    harness.send(R"({"method":"nope"})");
    EXPECT_EQ(created, 0);
    // "nope" has no id, so it is only logged, leaving four lines.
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
    // An accessor gives null or nothing when the member is missing or of another kind; a list
    // counts only when every element is of the asked kind, so "mixed" and "badKeys" give nothing.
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

    // Parameters that are not a dictionary give nothing for all() and for every member.
    for (const char* notADict : {"5", "[]", "\"x\"", "null"}) {
        auto value = json(notADict);
        RPCParams none(value);
        EXPECT_EQ(none.all(), nullptr);
        EXPECT_EQ(none.text("pane"), nullptr);
    }
    EXPECT_EQ(RPCParams(nullptr).all(), nullptr);
}

// A handler may move lists out of parameters taken over; borrowed
// parameters are copied and stay as they were.
TEST(RPCParams, TakeDictListMovesOnlyOutOfParametersTakenOver)
{
    const auto original = json(R"({"accounts":[{"id":"a","name":"Person with a name too long to be short"},{"id":"b"}],
        "mixed":[{"id":"a"},3],"text":"x"})");
    const auto& accounts = *original.dictValue()->at("accounts").listValue();
    const std::vector<rpc::JSONDict> expected{*accounts[0].dictValue(), *accounts[1].dictValue()};

    // Borrowed parameters: the list is copied and the source stays equal to the original.
    auto borrowed = original;
    RPCParams read(borrowed);
    EXPECT_EQ(read.takeDictList("accounts"), expected);
    EXPECT_EQ(borrowed, original);

    std::optional<rpc::AnyCodable> owned = original;
    // A failed take leaves the owned value unchanged; a successful one moves the list out, while
    // other members stay as they were.
    auto taken = RPCParams::takingOver(owned);
    for (const char* notAList : {"mixed", "text", "missing"})
        EXPECT_FALSE(taken.takeDictList(notAList)) << notAList;
    EXPECT_EQ(owned, original);
    EXPECT_EQ(taken.takeDictList("accounts"), expected);
    EXPECT_NE(owned, original); // moved out, not copied
    EXPECT_EQ(owned->dictValue()->at("mixed"), original.dictValue()->at("mixed"));

    std::optional<rpc::AnyCodable> none;
    // An empty optional gives nothing to take.
    EXPECT_FALSE(RPCParams::takingOver(none).takeDictList("accounts"));
}

// The transport hands each request over; a caller that keeps its request
// gets it back unchanged, and both reach the handler with the same values.
TEST_F(MethodDispatcherTest, AHandlerTakesOverOnlyARequestHandedOver)
{
    std::vector<std::vector<rpc::JSONDict>> seen;
    // Takes RPCParams by non-const reference so it may move the list out.
    dispatcher.add("accounts.update", [&seen](RPCParams& params, const RPCReply& reply) {
        seen.push_back(params.takeDictList("accounts").value_or(std::vector<rpc::JSONDict>{}));
        reply.ok();
    });
    const auto line = R"({"id":7,"method":"accounts.update","params":{"accounts":[{"email":"a@example.com"}]}})";
    auto request = *rpc::RPCRequest::decode(json(line));
    // Dispatched as an lvalue the request is borrowed, so it encodes back to the same line;
    // harness.send hands its request over through the transport.
    dispatcher.dispatch(request);
    EXPECT_EQ(request.encode(), json(line));
    harness.send(line);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], std::vector{*json(R"({"email":"a@example.com"})").dictValue()});
    EXPECT_EQ(harness.output(), (std::vector{json(R"({"id":7,"result":"ok"})"), json(R"({"id":7,"result":"ok"})")}));
}

TEST(HelperAppDelegate, SaysAppQuitAndTerminatesAtOnce)
{
    TransportHarness harness;
    platform::Application app(harness.loop);
    // The delegate is given the transport so it can send "app.quit".
    calvora::HelperAppDelegate delegate(harness.transport);
    app.setDelegate(&delegate);
    bool ranAfterQuit = false;
    harness.loop.post([&] { app.terminate(); });
    harness.loop.post([&] { ranAfterQuit = true; }); // the loop has quit before this
    // A pending timer does not keep run going once the application terminates; run still returns
    // 0.
    harness.loop.addTimer(0, [&] {});
    EXPECT_EQ(harness.loop.run(), 0);
    EXPECT_FALSE(ranAfterQuit);
    EXPECT_EQ(harness.output(), std::vector{json(R"({"method":"app.quit"})")});
}

} // namespace
