/*
 * Tests the socket that sends log records to a local log daemon, and the syslog sink built on it.
 * A FakeDaemon binds a Unix socket at a scratch path and reads what arrived without blocking.
 * LogSocket connects on the first send and keeps that connection for later records. It reconnects
 * at once when the peer has gone, but after a failed connect it stays quiet until a retry delay on
 * the manual clock has passed. The syslog sink formats each record with priority, identity,
 * process id, subsystem and category, then sends it through its socket.
 */
#include "Platform/LogSocket.h"
#include "Platform/UnifiedLog.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using platform::LogSocket;
using platform::ManualClock;

// A log daemon stand-in: a Unix socket bound at a path; tests read what
// arrived without waiting (local datagrams are delivered at once).
class FakeDaemon {
public:
    // The socket type is a parameter, so the same fake serves both datagram and stream clients.
    FakeDaemon(const std::filesystem::path& path, int type = SOCK_DGRAM) : path_(path)
    {
        fd_ = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (type == SOCK_STREAM) {
            EXPECT_EQ(::listen(fd_, 4), 0);
        }
    }
    ~FakeDaemon()
    {
        if (peer_ >= 0)
            ::close(peer_);
        ::close(fd_);
        // Removing the socket file lets a later FakeDaemon bind the same path, which the restart
        // test relies on.
        std::filesystem::remove(path_);
    }
    // Every datagram waiting, in order.
    std::vector<std::string> received()
    {
        std::vector<std::string> out;
        char buffer[4096];
        // MSG_DONTWAIT makes recv fail once the queue is empty, which ends the loop instead of
        // blocking; each successful recv yields one datagram.
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;)
            out.emplace_back(buffer, static_cast<size_t>(n));
        return out;
    }
    // The bytes waiting on the one accepted stream connection.
    std::string streamBytes()
    {
        // The connection is accepted on first use and kept, so later calls read from the same
        // peer.
        if (peer_ < 0)
            peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        std::string out;
        char buffer[4096];
        // Unlike received, this also stops on a zero-byte read, which on a stream means the peer
        // closed.
        for (ssize_t n; (n = ::recv(peer_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            out.append(buffer, static_cast<size_t>(n));
        return out;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    int peer_ = -1;
};

struct LogSocketTest : ::testing::Test {
    calvora::testing::ScratchDirectory scratch;
    std::filesystem::path path = scratch / "log";
    ManualClock clock;
};

// One failed connect, then 99 sends answer false without trying again. With a delay of 30, a
// daemon that appears at 29 s is still not tried. At 30 s the second attempt connects and
// delivers.
TEST_F(LogSocketTest, AbsentDaemonIsTriedOnceAndAgainOnlyAfterTheRetryDelay)
{
    LogSocket socket(path, clock, 30);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(socket.send("lost"));
    EXPECT_EQ(socket.connectAttempts(), 1);

    FakeDaemon daemon(path);
    clock.advance(29);
    EXPECT_FALSE(socket.send("still waiting"));
    EXPECT_EQ(socket.connectAttempts(), 1);

    clock.advance(1);
    EXPECT_TRUE(socket.send("arrives"));
    EXPECT_EQ(daemon.received(), std::vector<std::string>{"arrives"});
    EXPECT_EQ(socket.connectAttempts(), 2);
}

TEST_F(LogSocketTest, ConnectsOnceForManyRecordsAndKeepsTheirOrder)
{
    FakeDaemon daemon(path);
    LogSocket socket(path, clock);
    std::vector<std::string> sent, received;
    // Draining every fifth record keeps the receive queue from filling up, so no send is refused.
    for (int i = 0; i < 50; ++i) {
        sent.push_back("record " + std::to_string(i));
        EXPECT_TRUE(socket.send(sent.back()));
        if (i % 5 == 4) // the kernel queues only a few datagrams
            for (auto& record : daemon.received())
                received.push_back(record);
    }
    EXPECT_EQ(received, sent);
    EXPECT_EQ(socket.connectAttempts(), 1);
}

TEST_F(LogSocketTest, RestartedDaemonIsReconnectedAtOnce)
{
    LogSocket socket(path, clock);
    {
        FakeDaemon first(path);
        EXPECT_TRUE(socket.send("one"));
    }
    // The first daemon closed and removed its socket file at the end of the block. The next send
    // finds the old connection dead and reaches the second daemon within the same call, without
    // waiting for a retry delay.
    FakeDaemon second(path);
    EXPECT_TRUE(socket.send("two"));
    EXPECT_EQ(second.received(), std::vector<std::string>{"two"});
}

TEST_F(LogSocketTest, StreamDaemonGetsRecordsEndedByNul)
{
    FakeDaemon daemon(path, SOCK_STREAM);
    LogSocket socket(path, clock);
    EXPECT_TRUE(socket.send("one"));
    EXPECT_TRUE(socket.send("two"));
    // Stream records have no boundaries, so each one is followed by a NUL byte; the explicit
    // length 8 keeps both NULs.
    EXPECT_EQ(daemon.streamBytes(), std::string("one\0two\0", 8));
}

TEST_F(LogSocketTest, UnusablePathsAnswerFalse)
{
    // An empty path, a path longer than a Unix socket address holds, and a path in missing
    // directories all fail to connect.
    for (std::string bad : {std::string(), std::string(200, 'x'), (scratch / "missing/dir/log").string()}) {
        LogSocket socket(bad, clock);
        EXPECT_FALSE(socket.send("x")) << bad;
    }
}

TEST(SyslogSink, FormatsPriorityIdentityAndTheSubsystemPrefix)
{
    struct Case {
        platform::LogType type;
        const char* priority;
    };
    // Syslog priority is facility times 8 plus severity: user facility 1 gives 8 + 6 = 14 for Info
    // and 8 + 3 = 11 for Error.
    for (auto [type, priority] : {Case{platform::LogType::Info, "<14>"}, Case{platform::LogType::Error, "<11>"}}) {
        std::string record = platform::SyslogSink::format("CalvoraHelper", 42, 1'767'225'600.0, "com.example",
                                                          "RPC", type, "hello\nworld\x1b[2J");
        EXPECT_EQ(record.rfind(priority, 0), 0u) << record;
        // The message on one line, as on standard error.
        EXPECT_NE(record.find(" CalvoraHelper[42]: [com.example:RPC] hello world\\x1b[2J"), std::string::npos)
            << record;
    }
}

TEST(SyslogSink, WritesEachRecordToTheSocket)
{
    calvora::testing::ScratchDirectory scratch;
    ManualClock clock;
    FakeDaemon daemon(scratch / "log");
    platform::SyslogSink sink((scratch / "log").string(), clock);
    sink.write("sub", "cat", platform::LogType::Info, "one");
    sink.write("sub", "cat", platform::LogType::Error, "two");
    auto records = daemon.received();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[1].find("[sub:cat] two"), std::string::npos);
    // Both records went over a single connection.
    EXPECT_EQ(sink.socket().connectAttempts(), 1);
}

} // namespace
