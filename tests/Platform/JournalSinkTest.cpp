#include "Platform/JournalSink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace {

using platform::JournalSink;
using platform::LogType;

struct ScriptedJournal {
    std::vector<JournalSink::Fields> written;
    int answer = 0;
    JournalSink::Writer writer()
    {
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
    };
    const Case cases[] = {
        {LogType::Info, "Helper started", "PRIORITY=6"},
        {LogType::Error, "Failed to decode RPC request from stdin", "PRIORITY=3"},
        // Line breaks and a lone carriage return reach the journal unchanged.
        {LogType::Info, "one\r\ntwo\nthree\rfour", "PRIORITY=6"},
        {LogType::Info, "", "PRIORITY=6"},
    };
    for (const auto& c : cases) {
        platform::ManualClock clock;
        ScriptedJournal journal;
        JournalSink sink(journal.writer(), clock);
        sink.write("com.duzozozizu.calvora", "RPC", c.type, c.message);
        ASSERT_EQ(journal.written.size(), 1u) << c.message;
        EXPECT_EQ(journal.written[0], (JournalSink::Fields{"MESSAGE=" + c.message, c.priority,
                                                           "SUBSYSTEM=com.duzozozizu.calvora", "CATEGORY=RPC"}));
    }
}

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
    clock.advance(30.0);
    sink.write("s", "Lifecycle", LogType::Info, "fifth");
    sink.write("s", "Lifecycle", LogType::Info, "sixth");
    EXPECT_EQ(journal.written.size(), 4u);
}

TEST(JournalSinkTest, WithoutAJournalSocketSendingFailsSoTheSinkFallsSilent)
{
    if (::access(JournalSink::kSocketPath, F_OK) == 0)
        GTEST_SKIP() << "this machine has a journal";
    EXPECT_EQ(JournalSink::sendToJournal(JournalSink::fields("s", "c", platform::LogType::Info, "m")), -ENOENT);
}

} // namespace
