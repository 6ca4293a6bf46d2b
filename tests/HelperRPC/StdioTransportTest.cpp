#include "HelperRPC/HelperLog.h"
#include "tests/support/TransportHarness.h"

#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using calvora::testing::json;
using calvora::testing::TransportHarness;

class StdioTransportTest : public ::testing::Test {
protected:
    StdioTransportTest()
    {
        harness.transport->onMessage([this](const rpc::RPCRequest& request) {
            EXPECT_TRUE(harness.loop.isMainThread());
            received.push_back(request.method);
            if (request.id)
                harness.transport->sendResponse(*request.id, rpc::AnyCodable("ok"));
        });
    }

    TransportHarness harness;
    std::vector<std::string> received;
};

struct LineCase {
    const char* line;
    bool dispatched;
    const char* log; // the RPC log message, or "" for none
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }

class ProcessLine : public StdioTransportTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ProcessLine, DecodesLogsAndQueues)
{
    const auto& c = GetParam();
    EXPECT_EQ(harness.transport->processLine(c.line), c.dispatched);
    auto logs = harness.logMessages("RPC");
    if (*c.log) {
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0], c.log);
    } else {
        EXPECT_TRUE(logs.empty());
    }
    EXPECT_TRUE(received.empty()) << "handlers run on the main loop, not inline";
    harness.loop.runUntilIdle();
    EXPECT_EQ(received.size(), c.dispatched ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Lines, ProcessLine,
    ::testing::Values(LineCase{"", false, ""},
        LineCase{R"({"id":1,"method":"tray.update"})", true, "Dispatching request: tray.update"},
        LineCase{"{\"id\":1,\"method\":\"a\"}\r", true, "Dispatching request: a"},
        LineCase{"plain words", false, "Failed to decode RPC request from stdin"},
        LineCase{R"({"id":"1","method":"a"})", false, "Failed to decode RPC request from stdin"},
        LineCase{R"({"id":1.5,"method":"a"})", false, "Failed to decode RPC request from stdin"},
        LineCase{R"({"id":1,"method":["a"]})", false, "Failed to decode RPC request from stdin"},
        LineCase{R"([1,2])", false, "Failed to decode RPC request from stdin"},
        LineCase{"{\"method\":\"\xc3\x28\"}", false, "Failed to decode RPC request from stdin"},
        LineCase{R"({"method":"a","params":{"n":1e999}})", false, "Failed to decode RPC request from stdin"},
        LineCase{" ", false, "Failed to decode RPC request from stdin"}));

TEST_F(StdioTransportTest, AnswersIdZeroAndWritesOneSortedObjectPerLine)
{
    harness.send(R"({"id":0,"method":"x"})");
    harness.transport->sendEvent("e", rpc::JSONDict{{"b", 1}, {"a", rpc::JSONDict{{"d", 1}, {"c", 2}}}});
    harness.transport->sendEvent("app.quit");
    harness.transport->sendResponse(3, std::nullopt);
    EXPECT_EQ(harness.lines, (std::vector<std::string>{"{\"id\":0,\"result\":\"ok\"}\n",
                                 "{\"method\":\"e\",\"params\":{\"a\":{\"c\":2,\"d\":1},\"b\":1}}\n",
                                 "{\"method\":\"app.quit\"}\n", "{\"id\":3}\n"}));
}

TEST_F(StdioTransportTest, RequestWithoutHandlerIsDroppedAfterLogging)
{
    harness.transport->onMessage(nullptr);
    EXPECT_TRUE(harness.transport->processLine(R"({"id":1,"method":"a"})"));
    harness.loop.runUntilIdle();
    EXPECT_TRUE(harness.lines.empty());
}

// The reader thread on a real pipe.
class ReaderThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds), 0);
        rpc::StdioTransport::Options options;
        options.inputDescriptor = fds[0];
        options.outputWriter = [](std::string_view) {};
        options.onEndOfInput = [this] { ended.set_value(); };
        transport = rpc::StdioTransport::create(harness.loop, options);
        transport->onMessage([this](const rpc::RPCRequest& request) { methods.push_back(request.method); });
    }
    void TearDown() override { ::close(fds[0]); }

    void write(const std::string& bytes) { ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    void finish()
    {
        ::close(fds[1]);
        ASSERT_EQ(ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
        harness.loop.runUntilIdle();
    }

    TransportHarness harness; // for its log sink
    int fds[2];
    std::shared_ptr<rpc::StdioTransport> transport;
    std::promise<void> ended;
    std::vector<std::string> methods;
};

TEST_F(ReaderThread, SplitsLinesAcrossAndWithinReads)
{
    transport->startReading();
    write("{\"method\":\"a\"}\n{\"meth");
    write("od\":\"b\"}\n\n\n{\"method\":\"c\"}\n{\"method\":\"never\"}");
    finish();
    EXPECT_EQ(methods, (std::vector<std::string>{"a", "b", "c"}));
    auto logs = harness.logMessages("RPC");
    EXPECT_EQ(logs.front(), "Started reading from stdin");
    EXPECT_EQ(logs.back(), "stdin closed — exiting helper process");
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Failed to decode RPC request from stdin"), 0);
}

TEST_F(ReaderThread, LinesAfterTheTransportIsGoneAreDiscarded)
{
    transport->startReading();
    transport.reset();
    write("{\"method\":\"a\"}\n");
    finish();
    EXPECT_TRUE(methods.empty());
}

TEST(HelperLog, WritesWholeSingleLinesAndTheUnchangedMessage)
{
    TransportHarness harness; // installs a recording sink
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    rpc::HelperLog::setStandardErrorDescriptor(fds[1]);
    rpc::HelperLog::setSubsystem("com.duzozozizu.calvora");
    rpc::HelperLog::info("Lifecycle", "");
    rpc::HelperLog::warn("RPC", "one\r\ntwo\nthree\rfour");
    rpc::HelperLog::error("Focus", "bad");
    rpc::HelperLog::setStandardErrorDescriptor(2); // before the descriptor is closed and reused
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    EXPECT_EQ(out, "I|Lifecycle|\nW|RPC|one two three\rfour\nE|Focus|bad\n");

    auto records = harness.log->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].message, "one\r\ntwo\nthree\rfour");
    EXPECT_EQ(records[0].type, platform::LogType::Info);
    EXPECT_EQ(records[1].type, platform::LogType::Error);
    EXPECT_EQ(records[2].type, platform::LogType::Error);
    EXPECT_EQ(records[2].subsystem, "com.duzozozizu.calvora");
    EXPECT_EQ(records[2].category, "Focus");
}

} // namespace
