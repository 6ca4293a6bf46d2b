/*
 * Tests the stdio RPC transport and the helper log. A TransportHarness supplies a test loop, a
 * transport whose output is collected as lines, and a recording log sink. The fixtures reach the
 * transport three ways: by calling processLine directly, through its reader thread on a real pipe,
 * or by having it write to a real descriptor. They then check which handlers run on the main loop,
 * what is written back, and which "RPC" log messages appear. The end-of-input tests show that the
 * end waits for owed replies up to a grace period. The HelperLog tests capture standard error
 * through a pipe to check line format and escaping, while the unified sink keeps each message
 * unchanged.
 */
#include "HelperRPC/HelperLog.h"
#include "tests/support/TransportHarness.h"

#include "tests/support/ScratchDirectory.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using calvora::testing::json;
using calvora::testing::TransportHarness;

// Every request the transport dispatches has its method recorded here, and any request carrying an
// id is answered with "ok", so a test can see both the dispatch and the reply it produces.
class StdioTransportTest : public ::testing::Test {
protected:
    StdioTransportTest()
    {
        harness.transport->onMessage([this](const rpc::RPCRequest& request) {
            // Dispatch must reach the handler on the loop's main thread, even when the line was
            // read elsewhere; the reader-thread tests rely on this.
            EXPECT_TRUE(harness.loop.isMainThread());
            received.push_back(request.method);
            // Only an engaged optional id gets a reply, so a notification stays unanswered while
            // id 0 is still answered, as the output test below shows.
            if (request.id)
                harness.transport->sendResponse(*request.id, rpc::AnyCodable("ok"));
        });
    }

    TransportHarness harness;
    std::vector<std::string> received;
};

// One input line, whether processLine should report it as taken for dispatch, and the single "RPC"
// log message it should leave.
struct LineCase {
    std::string line;
    bool dispatched;
    const char* log; // the RPC log message, or "" for none
};

// Prints only the line, so a failing parameter is named by its input, with embedded NUL and
// control bytes shown escaped.
void PrintTo(const LineCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.line); }

class ProcessLine : public StdioTransportTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ProcessLine, DecodesLogsAndQueues)
{
    const auto& c = GetParam();
    // The return value says whether the line decoded into a request that was queued; it says
    // nothing about whether a handler ran.
    EXPECT_EQ(harness.transport->processLine(c.line), c.dispatched);
    auto logs = harness.logMessages("RPC");
    // An empty log string means no "RPC" message at all, which is tested by its first character
    // being the terminator.
    if (*c.log) {
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0], c.log);
    } else {
        EXPECT_TRUE(logs.empty());
    }
    // processLine only queues; the handler must not have run until the loop drains below.
    EXPECT_TRUE(received.empty()) << "handlers run on the main loop, not inline";
    harness.loop.runUntilIdle();
    EXPECT_EQ(received.size(), c.dispatched ? 1u : 0u);
}

// An empty line is skipped silently, and a trailing carriage return is stripped before decoding.
// Every other bad input gets exactly one decode-failure log: a string or fractional id, a
// non-string method, a top-level array, ill-formed UTF-8, a number too large for a double, or a
// lone space.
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
        LineCase{" ", false, "Failed to decode RPC request from stdin"},
        // A line is one JSON text: what follows it, behind a NUL too, makes
        // the whole line bad rather than being lost without a word.
        LineCase{std::string(R"({"id":3,"method":"c"})") + '\0' + R"({"id":4,"method":"d"})", false,
                 "Failed to decode RPC request from stdin"},
        LineCase{std::string(R"({"id":1,"method":"x"})") + '\0' + "junk", false,
                 "Failed to decode RPC request from stdin"},
        LineCase{std::string(R"({"id":1,"method":"x"})") + '\0', false, "Failed to decode RPC request from stdin"},
        LineCase{R"({"id":1,"method":"x"} junk)", false, "Failed to decode RPC request from stdin"}));

// Each written object ends in one newline and has its keys sorted at every depth, for example
// params {"b","a":{"d","c"}} comes out as {"a":{"c","d"},"b"}. An event without params omits
// "params", and a response with no result omits "result".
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

// Clearing the handler does not make the line fail to decode: processLine still reports it, but
// nothing runs and no reply is written.
TEST_F(StdioTransportTest, RequestWithoutHandlerIsDroppedAfterLogging)
{
    harness.transport->onMessage(nullptr);
    EXPECT_TRUE(harness.transport->processLine(R"({"id":1,"method":"a"})"));
    harness.loop.runUntilIdle();
    EXPECT_TRUE(harness.lines.empty());
}

// Runs the loop until `done()` holds, for work that a real thread does;
// gives up after thirty seconds (a guard against a hang, not a speed limit).
template <typename Condition>
bool pumpUntil(platform::TestLoop& loop, Condition done)
{
    // The deadline is on the steady clock, so a change of wall-clock time cannot end the wait
    // early or stretch it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Each pass drains work the reader thread has posted, then yields so that thread gets to
        // run again.
        loop.runUntilIdle();
        std::this_thread::yield();
    }
    return true;
}

// The reader thread on a real pipe.
class ReaderThread : public ::testing::Test {
protected:
    // The reader takes the pipe's read end, output is discarded, and the end-of-input callback
    // only raises `ended`.
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds), 0);
        rpc::StdioTransport::Options options;
        options.inputDescriptor = fds[0];
        options.outputWriter = [](std::string_view) {};
        options.onEndOfInput = [this] { ended = true; };
        transport = rpc::StdioTransport::create(harness.loop, options);
        transport->onMessage([this](const rpc::RPCRequest& request) { methods.push_back(request.method); });
    }
    void TearDown() override
    {
        ::close(fds[0]);
        // finish() sets the write end to -1 once it has closed it, so it is not closed a second
        // time here.
        if (fds[1] >= 0)
            ::close(fds[1]);
    }

    // A short write would leave part of a line unsent and skew the test, so the full byte count is
    // asserted.
    void write(const std::string& bytes) { ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    bool logged(const std::string& message)
    {
        auto logs = harness.logMessages("RPC");
        return std::find(logs.begin(), logs.end(), message) != logs.end();
    }
    // Closing the write end is what makes the reader see end of input.
    void finish()
    {
        ::close(fds[1]);
        fds[1] = -1;
        // With the transport still held, the test waits for the end callback; once the test has
        // dropped it, the closed log line is accepted in its place.
        ASSERT_TRUE(pumpUntil(harness.loop, [&] { return ended || (!transport && logged(kClosed)); }));
        // A final drain runs anything the end posted after the condition became true.
        harness.loop.runUntilIdle();
    }

    // The log line the reader writes when its input reaches end of file.
    static constexpr const char* kClosed = "stdin closed — exiting helper process";
    TransportHarness harness; // for its log sink
    int fds[2];
    std::shared_ptr<rpc::StdioTransport> transport;
    bool ended = false;
    std::vector<std::string> methods;
};

// A line split across two writes is put back together, and the three empty lines between "b" and
// "c" are skipped without any decode failure. The trailing "never" has no newline before end of
// input and is not dispatched.
TEST_F(ReaderThread, SplitsLinesAcrossAndWithinReads)
{
    transport->startReading();
    write("{\"method\":\"a\"}\n{\"meth");
    write("od\":\"b\"}\n\n\n{\"method\":\"c\"}\n{\"method\":\"never\"}");
    finish();
    EXPECT_EQ(methods, (std::vector<std::string>{"a", "b", "c"}));
    auto logs = harness.logMessages("RPC");
    EXPECT_EQ(logs.front(), "Started reading from stdin");
    EXPECT_EQ(logs.back(), kClosed);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Failed to decode RPC request from stdin"), 0);
}

// The reader keeps going after the transport is released, since its close is still logged, but the
// line it reads reaches no handler.
TEST_F(ReaderThread, LinesAfterTheTransportIsGoneAreDiscarded)
{
    transport->startReading();
    transport.reset();
    write("{\"method\":\"a\"}\n");
    finish();
    EXPECT_TRUE(methods.empty());
}

// On a non-blocking descriptor an empty pipe makes read fail with EAGAIN, which must be waited out
// rather than taken as end of input. The first line is written before reading starts so the first
// read finds data.
TEST_F(ReaderThread, NonBlockingInputWithNothingYetIsWaitedForNotTakenForTheEnd)
{
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
    write("{\"method\":\"a\"}\n");
    transport->startReading();
    ASSERT_TRUE(pumpUntil(harness.loop, [&] { return !methods.empty(); }));
    // The pipe is empty now and still open: the reader must wait, not end.
    write("{\"method\":\"b\"}\n");
    finish();
    EXPECT_EQ(methods, (std::vector<std::string>{"a", "b"}));
    auto logs = harness.logMessages("RPC");
    // End of input is logged exactly once, and it is the last message.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), kClosed), 1);
    EXPECT_EQ(logs.back(), kClosed);
}

TEST_F(ReaderThread, ReadErrorIsLoggedAsSuchBeforeTheEnd)
{
    // Reading a directory fails with EISDIR, a read error that is not the end of input.
    calvora::testing::ScratchDirectory scratch;
    // Reading from a directory descriptor fails with a real error, so the error path runs instead
    // of end of file.
    int directory = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    rpc::StdioTransport::Options options;
    options.inputDescriptor = directory;
    options.outputWriter = [](std::string_view) {};
    options.onEndOfInput = [this] { ended = true; };
    transport = rpc::StdioTransport::create(harness.loop, options);
    transport->startReading();
    // The end callback runs after a read error too, not only at end of file.
    ASSERT_TRUE(pumpUntil(harness.loop, [&] { return ended; }));
    ::close(directory);
    auto logs = harness.logMessages("RPC");
    EXPECT_EQ(logs.back(), "Reading stdin failed: Is a directory — exiting helper process");
    // After a read error the closed message is not logged; the error message takes its place.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), kClosed), 0);
}

// The end of input waits for the replies still owed.
class EndOfInput : public ::testing::Test {
protected:
    // Here there is no input descriptor, because lines go in through processLine and endOfInput is
    // called directly. `endedAfter` records how many output lines had been written when the end
    // ran, which shows whether the end came after the replies.
    EndOfInput()
    {
        rpc::StdioTransport::Options options;
        options.outputWriter = [this](std::string_view line) { lines.emplace_back(line); };
        options.onEndOfInput = [this] { endedAfter = lines.size(); };
        transport = rpc::StdioTransport::create(harness.loop, options);
    }
    TransportHarness harness; // for its loop and log sink
    std::shared_ptr<rpc::StdioTransport> transport;
    std::vector<std::string> lines;
    std::optional<size_t> endedAfter; // output lines written when the end ran
};

// The reply to id 7 comes from a one-second timer and is preceded by an event, while the
// notification needs no answer. The end must wait for id 7, and by then two lines have gone out:
// the event and the response.
TEST_F(EndOfInput, WaitsForAReplyThatComesLaterAndItsEvent)
{
    transport->onMessage([this](const rpc::RPCRequest& request) {
        harness.loop.addTimer(1.0, [this, id = *request.id] {
            transport->sendEvent("done");
            transport->sendResponse(id, rpc::AnyCodable("ok"));
        });
    });
    transport->processLine(R"({"id":7,"method":"slow"})");
    transport->processLine(R"({"method":"noReplyWanted"})");
    transport->endOfInput();
    harness.loop.runUntilIdle();
    // While id 7 is unanswered, draining the loop does not end input.
    EXPECT_FALSE(endedAfter);
    harness.loop.advance(1.0);
    EXPECT_EQ(endedAfter, 2u);
}

// When the only request was answered inline, the end runs during the first drain, after one line.
// A transport whose request is never answered ends on its own after a grace period of ten seconds:
// nothing at 9.9 seconds, the end at 10.0. It then logs how many requests were left unanswered.
TEST_F(EndOfInput, EndsAtOnceWhenEverythingWasAnsweredAndAfterTheGraceWhenNot)
{
    transport->onMessage([this](const rpc::RPCRequest& request) {
        if (request.method == "answered")
            transport->sendResponse(*request.id, rpc::AnyCodable("ok"));
    });
    transport->processLine(R"({"id":1,"method":"answered"})");
    transport->endOfInput();
    harness.loop.runUntilIdle();
    EXPECT_EQ(endedAfter, 1u);

    rpc::StdioTransport::Options options;
    options.outputWriter = [](std::string_view) {};
    options.onEndOfInput = [this] { endedAfter = 99; };
    // Both transports share the harness loop, so advancing it drives the second transport's grace
    // timer while the first stays ended.
    auto second = rpc::StdioTransport::create(harness.loop, options);
    second->onMessage([](const rpc::RPCRequest&) {}); // never answers
    second->processLine(R"({"id":2,"method":"forgotten"})");
    second->endOfInput();
    harness.loop.advance(9.9);
    EXPECT_EQ(endedAfter, 1u);
    harness.loop.advance(0.1);
    EXPECT_EQ(endedAfter, 99u);
    EXPECT_EQ(harness.logMessages("RPC").back(), "Requests still unanswered at the end of input: 1");
}

// Output written to a real descriptor, as the program does.
class GatheredOutput : public ::testing::Test {
protected:
    // Output goes to the pipe's write end, so what is written can be read back from the read end
    // as raw bytes.
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds), 0);
        rpc::StdioTransport::Options options;
        options.outputDescriptor = fds[1];
        options.onEndOfInput = [] {};
        transport = rpc::StdioTransport::create(harness.loop, options);
    }
    void TearDown() override
    {
        if (fds[0] >= 0)
            ::close(fds[0]);
        if (fds[1] >= 0)
            ::close(fds[1]);
    }
    // Whatever is in the pipe now, without waiting.
    std::string available()
    {
        // The read end is made non-blocking only for this drain, and its flags are put back
        // afterwards; the loop stops when read returns 0 or fails because the pipe is empty.
        int flags = ::fcntl(fds[0], F_GETFL);
        ::fcntl(fds[0], F_SETFL, flags | O_NONBLOCK);
        std::string out;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<size_t>(n));
        ::fcntl(fds[0], F_SETFL, flags);
        return out;
    }

    TransportHarness harness;
    int fds[2] = {-1, -1};
    std::shared_ptr<rpc::StdioTransport> transport;
};

// Replies sent while the queue of requests is being handled are held back: each handler finds the
// pipe still empty. All three replies appear together, in order, once the loop has run.
TEST_F(GatheredOutput, RepliesToQueuedRequestsLeaveTogetherOnceTheQueueHasRun)
{
    std::vector<std::string> seenWhileHandling;
    transport->onMessage([&](const rpc::RPCRequest& request) {
        seenWhileHandling.push_back(available());
        transport->sendResponse(*request.id, rpc::AnyCodable("ok"));
    });
    for (int id = 1; id <= 3; ++id)
        transport->processLine("{\"id\":" + std::to_string(id) + ",\"method\":\"m\"}");
    harness.loop.runUntilIdle();
    EXPECT_EQ(seenWhileHandling, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(available(), "{\"id\":1,\"result\":\"ok\"}\n{\"id\":2,\"result\":\"ok\"}\n{\"id\":3,\"result\":\"ok\"}\n");

    // A lone event is written as soon as the loop has run, without more input.
    transport->sendEvent("e");
    harness.loop.runUntilIdle();
    EXPECT_EQ(available(), "{\"method\":\"e\"}\n");
}

// 200 responses of about 10,020 bytes each make about 2 MB, far more than a pipe buffer holds.
// With the write end non-blocking, writes hit a full pipe while the reader thread drains it in
// 4096-byte pieces, and every byte must still arrive in order.
TEST_F(GatheredOutput, NonBlockingOutputThatFillsUpLosesNothing)
{
    ASSERT_EQ(::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
    std::string received;
    std::thread host([&] {
        char buffer[4096]; // a host that reads slowly, in small pieces
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<size_t>(n));
    });
    std::string expected;
    const std::string text(10000, 'x');
    for (int id = 0; id < 200; ++id) {
        transport->sendResponse(id, rpc::AnyCodable(text));
        expected += "{\"id\":" + std::to_string(id) + ",\"result\":\"" + text + "\"}\n";
    }
    // Everything must be written by the time the loop is idle, because the write end is closed
    // next and the reader stops at end of file.
    harness.loop.runUntilIdle();
    ::close(fds[1]);
    fds[1] = -1;
    host.join();
    EXPECT_EQ(received.size(), expected.size());
    // Comparing with a bare boolean keeps a failure from printing two megabytes.
    EXPECT_TRUE(received == expected);
}

// Every write to /dev/full fails with ENOSPC. Both the response and the event are lost, but the
// failure is logged only once.
TEST(StdioTransportOutput, OutputThatCannotBeWrittenIsLostWithOneLogLine)
{
    TransportHarness harness;
    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    rpc::StdioTransport::Options options;
    options.outputDescriptor = full;
    options.onEndOfInput = [] {};
    auto transport = rpc::StdioTransport::create(harness.loop, options);
    transport->sendResponse(1, rpc::AnyCodable("ok"));
    harness.loop.runUntilIdle();
    transport->sendEvent("tray.openApp");
    harness.loop.runUntilIdle();
    ::close(full);
    EXPECT_EQ(harness.logMessages("RPC"),
              std::vector<std::string>{"Writing to stdout failed: No space left on device — replies and events are lost"});
}

// What the helper log writes on standard error while `log` runs.
std::string standardErrorOf(const std::function<void()>& log)
{
    // Standard error for the helper log is pointed at a pipe for the duration of `log`, then read
    // back once the write end is closed.
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe)";
    rpc::HelperLog::setStandardErrorDescriptor(fds[1]);
    log();
    rpc::HelperLog::setStandardErrorDescriptor(2); // before the descriptor is closed and reused
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    // The write end is closed by this point, so the loop ends at end of file once everything
    // written has been read.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    return out;
}

// Each standard-error line is a type letter, the category and the message, separated by bars. A CR
// LF pair and a lone LF each become one space, while a lone CR is escaped, so
// "one\r\ntwo\nthree\rfour" gives "one two three\x0dfour". An empty message still writes its line.
// The recording sink keeps the raw text, and in it both the warning and the error are Error
// records.
TEST(HelperLog, WritesWholeSingleLinesAndTheUnchangedMessage)
{
    TransportHarness harness; // installs a recording sink
    std::string out = standardErrorOf([] {
        rpc::HelperLog::setSubsystem("com.duzozozizu.calvora");
        rpc::HelperLog::info("Lifecycle", "");
        rpc::HelperLog::warn("RPC", "one\r\ntwo\nthree\rfour");
        rpc::HelperLog::error("Focus", "bad");
    });
    EXPECT_EQ(out, "I|Lifecycle|\nW|RPC|one two three\\x0dfour\nE|Focus|bad\n");

    auto records = harness.log->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].message, "one\r\ntwo\nthree\rfour");
    EXPECT_EQ(records[0].type, platform::LogType::Info);
    EXPECT_EQ(records[1].type, platform::LogType::Error);
    EXPECT_EQ(records[2].type, platform::LogType::Error);
    EXPECT_EQ(records[2].subsystem, "com.duzozozizu.calvora");
    EXPECT_EQ(records[2].category, "Focus");
}

// A terminal showing the log must never be made to start a line, clear
// the screen, set its title or ring: line breaks become spaces, every other
// control character (C0, DEL, C1), line and paragraph separator is escaped,
// and ill-formed UTF-8 is U+FFFD; the unified log's sink gets the message.
TEST(HelperLog, NoControlCharacterReachesStandardErrorRaw)
{
    struct Case {
        std::string message;
        std::string line;
    } cases[] = {
        {std::string("Unknown method: x\x1b[2J\x1b]0;t\x07y\0z", 30),
         "W|RPC|Unknown method: x\\x1b[2J\\x1b]0;t\\x07y\\x00z\n"},
        {"Unknown method: a\rW|RPC|forged", "W|RPC|Unknown method: a\\x0dW|RPC|forged\n"},
        {"a\u2028b\u2029c\u0085d\u009b2Je", "W|RPC|a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9c\\xc2\\x85d\\xc2\\x9b2Je\n"},
        {"tab\tdel\x7f bad\xc3", "W|RPC|tab\\x09del\\x7f bad\uFFFD\n"},
        {"crlf\r\nlf\n", "W|RPC|crlf lf \n"},
    };
    // A fresh harness for each case means its sink holds only that case's one record.
    for (const auto& c : cases) {
        TransportHarness harness;
        EXPECT_EQ(standardErrorOf([&c] { rpc::HelperLog::warn("RPC", c.message); }), c.line);
        auto records = harness.log->records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, c.message);
    }
}

} // namespace

namespace {

// Gatherings nest, and lines logged inside them reach standard error only when the outermost one
// ends, in the order they were logged. The unified sink receives each record at once.
TEST(HelperLog, GatheredLinesAreWrittenTogetherWhenTheOutermostGatheringEnds)
{
    TransportHarness harness; // installs a recording sink
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The read end is non-blocking so `available` returns at once with whatever the pipe holds,
    // including nothing.
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    rpc::HelperLog::setStandardErrorDescriptor(fds[1]);
    auto available = [&] {
        std::string out;
        char buffer[256];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        return out;
    };
    {
        rpc::HelperLog::Gathering outer;
        rpc::HelperLog::info("A", "one");
        {
            rpc::HelperLog::Gathering inner;
            rpc::HelperLog::warn("B", "two\nlines");
        }
        EXPECT_EQ(available(), "");
        EXPECT_EQ(harness.log->records().size(), 2u) << "the unified log is not held";
    }
    EXPECT_EQ(available(), "I|A|one\nW|B|two lines\n");
    // With no gathering open, a line is written as soon as it is logged.
    rpc::HelperLog::info("C", "three");
    EXPECT_EQ(available(), "I|C|three\n");
    rpc::HelperLog::setStandardErrorDescriptor(2);
    ::close(fds[0]);
    ::close(fds[1]);
}

// Records carry the subsystem in force when they are made, on every thread.
TEST(HelperLog, RecordsFollowAChangeOfSubsystemOnEveryThread)
{
    // Standard error goes to /dev/null to keep the test quiet, and the subsystem is restored
    // afterwards because it is shared by every thread for the rest of the run. A record made on a
    // new thread carries the subsystem in force at that moment.
    TransportHarness harness; // installs a recording sink
    const std::string previous = rpc::HelperLog::subsystem();
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    rpc::HelperLog::setStandardErrorDescriptor(devNull);
    for (const char* subsystem : {"com.example.first", "com.example.second"}) {
        rpc::HelperLog::setSubsystem(subsystem);
        rpc::HelperLog::info("Test", "main thread");
        std::thread([] { rpc::HelperLog::info("Test", "other thread"); }).join();
    }
    rpc::HelperLog::setStandardErrorDescriptor(2);
    ::close(devNull);
    rpc::HelperLog::setSubsystem(previous);

    std::vector<std::string> subsystems;
    for (const auto& record : harness.log->records())
        subsystems.push_back(record.subsystem);
    EXPECT_EQ(subsystems, (std::vector<std::string>{"com.example.first", "com.example.first", "com.example.second",
                                                    "com.example.second"}));
}

} // namespace
