/*
 * Checks the journal sink through a scripted writer in place of a real journal. Each write hands
 * the writer one list of fields: message, priority, subsystem and category. The writer's integer
 * answer tells the sink whether the journal took the record. A negative answer makes the sink fall
 * silent until a retry delay on the manual clock has passed, while a zero answer keeps every
 * record flowing. The last test calls the real socket sender and runs only where no journal socket
 * exists.
 */
#include "Platform/JournalSink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace {

using platform::JournalSink;
using platform::LogType;

// Records every field list it is handed and answers with answer, so a test can switch the journal
// between working (0) and missing (a negative errno) between writes.
struct ScriptedJournal {
    std::vector<JournalSink::Fields> written;
    int answer = 0;
    JournalSink::Writer writer()
    {
        // The lambda captures this, so the ScriptedJournal must outlive any sink that holds the
        // writer.
        return [this](const JournalSink::Fields& fields) {
            written.push_back(fields);
            return answer;
        };
    }
};

TEST(JournalSinkTest, WritesTheMessageAloneWithSubsystemCategoryAndPriorityAsFields)
{
    struct Case {
        LogType type;
        std::string message;
        std::string priority;
        std::string shown; // the MESSAGE field's value
    };
    // Info maps to PRIORITY=6 and Error to PRIORITY=3. A CR LF pair or a lone LF becomes one
    // space, a lone CR and other control bytes are written as backslash, x and two hex digits, and
    // an invalid byte becomes U+FFFD.
    const Case cases[] = {
        {LogType::Info, "Helper started", "PRIORITY=6", "Helper started"},
        {LogType::Error, "Failed to decode RPC request from stdin", "PRIORITY=3",
         "Failed to decode RPC request from stdin"},
        {LogType::Info, "", "PRIORITY=6", ""},
        // One line, as on standard error: line breaks become spaces, every
        // other control character, line or paragraph separator is escaped,
        // so what shows the journal never breaks the line or obeys it.
        {LogType::Info, "one\r\ntwo\nthree\rfour", "PRIORITY=6", "one two three\\x0dfour"},
        {LogType::Error, std::string("Unknown method: x\x1b[2J\x1b]0;t\x07y\0z", 30), "PRIORITY=3",
         "Unknown method: x\\x1b[2J\\x1b]0;t\\x07y\\x00z"},
        {LogType::Info, "a\u2028b\u2029c\u0085d\u009be\xff", "PRIORITY=6",
         "a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9c\\xc2\\x85d\\xc2\\x9be\uFFFD"},
    };
    for (const auto& c : cases) {
        // A fresh clock and journal for each case, so no retry state carries over between cases.
        platform::ManualClock clock;
        ScriptedJournal journal;
        JournalSink sink(journal.writer(), clock);
        sink.write("com.duzozozizu.calvora", "RPC", c.type, c.message);
        ASSERT_EQ(journal.written.size(), 1u) << c.message;
        EXPECT_EQ(journal.written[0], (JournalSink::Fields{"MESSAGE=" + c.shown, c.priority,
                                                           "SUBSYSTEM=com.duzozozizu.calvora", "CATEGORY=RPC"}));
    }
}

// With a 30-second retry delay, the first write tries and fails. The next two writes are dropped
// without calling the writer, even 29.9 s later. At exactly 30 s a single try reaches the writer
// again.
TEST(JournalSinkTest, WithoutAJournalStaysSilentUntilTheRetryIsDue)
{
    platform::ManualClock clock;
    ScriptedJournal journal;
    journal.answer = -ENOENT;
    JournalSink sink(journal.writer(), clock, 30.0);

    sink.write("s", "Lifecycle", LogType::Info, "first");
    sink.write("s", "Lifecycle", LogType::Error, "second");
    clock.advance(29.9);
    sink.write("s", "Lifecycle", LogType::Info, "third");
    EXPECT_EQ(journal.written.size(), 1u) << "one failed attempt, then silence";

    clock.advance(0.1);
    sink.write("s", "Lifecycle", LogType::Info, "fourth");
    ASSERT_EQ(journal.written.size(), 2u);
    EXPECT_EQ(journal.written[1][0], "MESSAGE=fourth");

    // The journal came back: every record is written again.
    journal.answer = 0;
    // The failed try at t=30 set the next retry to t=60, which this advance reaches. Both writes
    // then succeed and reach the writer, so the count is 2 + 2 = 4.
    clock.advance(30.0);
    sink.write("s", "Lifecycle", LogType::Info, "fifth");
    sink.write("s", "Lifecycle", LogType::Info, "sixth");
    EXPECT_EQ(journal.written.size(), 4u);
}

TEST(JournalSinkTest, WithoutAJournalSocketSendingFailsSoTheSinkFallsSilent)
{
    // Only meaningful where the socket path is absent; the real sender then reports the failed
    // connect as -ENOENT, the same answer the scripted journal used above.
    if (::access(JournalSink::kSocketPath, F_OK) == 0)
        GTEST_SKIP() << "this machine has a journal";
    EXPECT_EQ(JournalSink::sendToJournal(JournalSink::fields("s", "c", platform::LogType::Info, "m")), -ENOENT);
}

} // namespace
