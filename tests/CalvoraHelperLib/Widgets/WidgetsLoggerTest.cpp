/*
 * Tests WidgetsLogger, which sends each message to the unified log as given and appends a stamped
 * line to logs/widgets-extension.log in the container, on a queue that drain() waits out. Home
 * paths are redacted and control characters are escaped in that line. The fixture injects a manual
 * clock, a fixed locale and zone, made-up home directories and a recording sink, so each test can
 * compare exact file text. The tests cover levels, the stamp's moment and zone, escaping,
 * redaction, folder creation, a missing container, size-bound rotation into
 * widgets-extension.old.log, refusal of links and non-regular files, and line order across
 * threads.
 */
#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"

#include "Platform/UnifiedLog.h"
#include "tests/support/ScratchDirectory.h"

#include <cstdlib>
#include <ctime>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace {

using calvora::WidgetsLogger;
using calvora::testing::ScratchDirectory;
using platform::LogType;
using ::testing::ElementsAre;

// 2026-12-13T05:54:47.123Z
constexpr double kInstant = 1797141287.123;

class WidgetsLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousSink = platform::unifiedlog::sink();
        platform::unifiedlog::setSink(sink);
    }
    void TearDown() override
    {
        platform::unifiedlog::setSink(previousSink);
    }

    // Each test builds its logger from these options; maxSize sets the rotation bound.
    WidgetsLogger::Options options(std::int64_t maxSize = WidgetsLogger::kMaxSizeBytes)
    {
        WidgetsLogger::Options o;
        o.container = [this] { return std::optional(container.path()); };
        o.maxSizeBytes = maxSize;
        // The real and process homes differ, so redaction of each can be seen on its own.
        o.realHomeDir = "/home/ada";
        o.processHomeDir = [] { return std::string("/var/sandbox/data"); };
        // Every line is stamped with the manual clock's current value.
        o.clock = &clock;
        return o;
    }
    std::filesystem::path logFile() const { return container.path() / "logs" / "widgets-extension.log"; }
    std::filesystem::path oldLogFile() const
    {
        return container.path() / "logs" / "widgets-extension.old.log";
    }
    std::string fileText() const { return ScratchDirectory::read(logFile()); }

    ScratchDirectory container;
    platform::ManualClock clock{kInstant};
    std::shared_ptr<platform::RecordingLogSink> sink = std::make_shared<platform::RecordingLogSink>();
    std::shared_ptr<platform::UnifiedLogSink> previousSink;
    // Held in an optional so that a test can reset it and emplace another locale and zone; the
    // stamp's form is the same under either locale.
    std::optional<platform::ScopedDateEnvironment> dates{std::in_place, "de_DE", "Europe/Berlin"};
};

TEST_F(WidgetsLoggerTest, FirstLineCreatesTheFolderAndFileWithOneStampedLine)
{
    WidgetsLogger logger(options());
    logger.info("Loaded widget cache: 3 event(s), 2 day(s) with dots");
    logger.drain();
    // The Berlin zone turns the UTC instant's hour 05 into 06, and the milliseconds stay .123.
    EXPECT_EQ(fileText(),
              "[2026-12-13 06:54:47.123] [info] (Widgets) Loaded widget cache: 3 event(s), 2 day(s) with dots\n");
}

TEST_F(WidgetsLoggerTest, LevelsGoToTheFileAsWordsAndToTheUnifiedLogAsTypes)
{
    WidgetsLogger logger(options());
    logger.info("a");
    logger.warn("b");
    logger.error("c");
    logger.drain();
    EXPECT_EQ(fileText(), "[2026-12-13 06:54:47.123] [info] (Widgets) a\n"
                          "[2026-12-13 06:54:47.123] [warn] (Widgets) b\n"
                          "[2026-12-13 06:54:47.123] [error] (Widgets) c\n");
    auto records = sink->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, LogType::Info);
    // A warning goes to the unified log as an Error entry, while the file keeps the word "warn".
    EXPECT_EQ(records[1].type, LogType::Error);
    EXPECT_EQ(records[2].type, LogType::Error);
    for (const auto& record : records) {
        EXPECT_EQ(record.subsystem, "com.duzozozizu.calvora");
        EXPECT_EQ(record.category, "Widgets");
    }
}

TEST_F(WidgetsLoggerTest, StampIsTheMomentOfWritingInTheDeviceZone)
{
    // Resetting before emplacing means only one date environment is active at a time.
    dates.reset();
    dates.emplace("en_US", "America/New_York");
    // The first line's container lookup holds the queue until the test lets
    // it go, so the second line is called at one time and written at another.
    std::promise<void> holding, letGo;
    std::shared_future<void> released = letGo.get_future().share();
    // Read and written only on the logger's queue thread, so it needs no lock.
    bool first = true; // queue thread only
    auto o = options();
    // The container is looked up as each line is written, so blocking the first lookup holds every
    // later line.
    o.container = [&] {
        if (std::exchange(first, false)) {
            holding.set_value();
            released.wait();
        }
        return std::optional(container.path());
    };
    WidgetsLogger logger(std::move(o));
    logger.info("holds the queue");
    // Waiting here makes sure the first line is being written before the clock moves.
    holding.get_future().wait();
    // kInstant + 0.877 - 60 is 1797141228.000, a whole second 60 s before the time set next.
    clock.set(kInstant + 0.877 - 60); // called at 05:53:48.000Z
    logger.info("x");
    // The clock now reads 1797141288.000 when the held line is let go and "x" is written.
    clock.advance(60); // written at 05:54:48.000Z
    letGo.set_value();
    logger.drain();
    // The stamp shows 00:54:48.000 in New York, the moment of writing, not the 00:53:48 at which
    // info() was called.
    EXPECT_THAT(fileText(), ::testing::EndsWith("\n[2026-12-13 00:54:48.000] [info] (Widgets) x\n"));
}

// A lone carriage return, escape sequences, a bell, a NUL, C1 controls and
// Unicode's line and paragraph separators never reach the file raw: a
// reader of the file (or of standard error, its mirror) sees one line.
TEST_F(WidgetsLoggerTest, LineBreaksBecomeSpacesAndOtherControlCharactersAreEscaped)
{
    WidgetsLogger logger(options());
    // The length is given explicitly because the literal holds a NUL, which would otherwise end
    // the string.
    const std::string message("one\r\ntwo\nthree\rW|RPC|forged\n\x1b]0;t\x07\0\u0085\u009b2J\u2028\u2029\xff", 48);
    logger.info(message);
    logger.drain();
    // A CRLF and a lone LF each become one space, while a lone CR is escaped; multibyte controls
    // and separators are escaped byte by byte, and the invalid 0xff byte becomes U+FFFD.
    EXPECT_EQ(fileText(), "[2026-12-13 06:54:47.123] [info] (Widgets) one two three\\x0dW|RPC|forged "
                          "\\x1b]0;t\\x07\\x00\\xc2\\x85\\xc2\\x9b2J\\xe2\\x80\\xa8\\xe2\\x80\\xa9\uFFFD\n");
    // The unified log gets the message raw.
    EXPECT_EQ(sink->records().at(0).message, message);
}

TEST_F(WidgetsLoggerTest, HomeDirectoriesAreRedactedInTheFileOnly)
{
    WidgetsLogger logger(options());
    logger.warn("widget-cache.json not found at /home/ada/Library/x and /var/sandbox/data/y");
    logger.drain();
    EXPECT_EQ(fileText(), "[2026-12-13 06:54:47.123] [warn] (Widgets) widget-cache.json not found at "
                          "~/Library/x and ~/y\n");
    // Only the file is redacted; the unified log keeps the full paths.
    EXPECT_EQ(sink->records().at(0).message,
              "widget-cache.json not found at /home/ada/Library/x and /var/sandbox/data/y");
}

TEST_F(WidgetsLoggerTest, RedactionReplacesTheRealHomeFirstAndSkipsRootAndEmptyHomes)
{
    auto o = options();
    o.realHomeDir = "/home/ada";
    o.processHomeDir = [] { return std::string("/home/ada/Library/Containers/w/Data"); };
    WidgetsLogger logger(std::move(o));
    // The process home lies under the real home, and replacing the real home first gives
    // "~/Library/Containers/w/Data/f" rather than "~/f".
    EXPECT_EQ(logger.redactText("/home/ada/Library/Containers/w/Data/f"), "~/Library/Containers/w/Data/f");
    // Every occurrence is replaced, so two real homes in a row give "~~".
    EXPECT_EQ(logger.redactText("/home/ada/home/ada"), "~~");

    auto root = options();
    root.realHomeDir = "/";
    root.processHomeDir = [] { return std::string(); };
    WidgetsLogger rootLogger(std::move(root));
    // A home of "/" is not replaced at all.
    EXPECT_EQ(rootLogger.redactText("/etc/x"), "/etc/x");
}

TEST_F(WidgetsLoggerTest, FirstLineInAGroupWithoutItsFolderYetCreatesIt)
{
    // Neither the group folder nor its logs folder exists yet.
    const auto fresh = container.path() / "group-containers" / "team.group.calvora";
    auto o = options();
    o.container = [fresh] { return std::optional(fresh); };
    WidgetsLogger logger(std::move(o));
    logger.info("first");
    logger.drain();
    EXPECT_EQ(ScratchDirectory::read(fresh / "logs" / "widgets-extension.log"),
              "[2026-12-13 06:54:47.123] [info] (Widgets) first\n");
}

TEST_F(WidgetsLoggerTest, WithoutAContainerNoFileIsWrittenButTheUnifiedLogHearsEverything)
{
    auto o = options();
    o.container = [] { return std::optional<std::filesystem::path>(); };
    WidgetsLogger logger(std::move(o));
    logger.error("No App Group container; this build is not entitled for any group");
    logger.drain();
    // No logs folder is created anywhere.
    EXPECT_FALSE(std::filesystem::exists(container.path() / "logs"));
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(sink->records()[0].message, "No App Group container; this build is not entitled for any group");
}

TEST_F(WidgetsLoggerTest, RotatesOnlyWhenTheFileIsLargerThanTheBound)
{
    const std::string stamp = "[2026-12-13 06:54:47.123] [info] (Widgets) ";
    std::filesystem::create_directories(logFile().parent_path());
    container.write("logs/widgets-extension.old.log", "older\n");

    // Exactly at the bound: appended to.
    const std::int64_t bound = 200;
    // 199 bytes plus the newline make the file exactly the 200-byte bound.
    container.write("logs/widgets-extension.log", std::string(bound - 1, 'a') + "\n");
    WidgetsLogger logger(options(bound));
    logger.info("next");
    logger.drain();
    EXPECT_EQ(fileText(), std::string(bound - 1, 'a') + "\n" + stamp + "next\n");
    // Not rotated at the bound, so the old file is untouched.
    EXPECT_EQ(ScratchDirectory::read(oldLogFile()), "older\n");

    // Now past it: moved over the old file, a new file holds the new line only.
    std::string previous = fileText();
    logger.info("after");
    logger.drain();
    // The file now exceeds the bound, so it replaces the old file and a new file starts with the
    // new line.
    EXPECT_EQ(fileText(), stamp + "after\n");
    EXPECT_EQ(ScratchDirectory::read(oldLogFile()), previous);
}

TEST_F(WidgetsLoggerTest, NeverGrowsPastTheBoundByMoreThanOneLine)
{
    const std::int64_t bound = 1000;
    WidgetsLogger logger(options(bound));
    size_t longest = 0;
    for (int i = 0; i < 300; ++i) {
        // Messages are 0 to 36 bytes long; 44 is the 43-byte stamp, level and tag prefix plus the
        // newline.
        std::string message(static_cast<size_t>(i % 37), 'x');
        longest = std::max(longest, message.size() + 44);
        logger.info(message);
    }
    logger.drain();
    EXPECT_LE(std::filesystem::file_size(logFile()), bound + longest);
    EXPECT_LE(std::filesystem::file_size(oldLogFile()), bound + longest);
    // Rotation only ever leaves the current and the old file in the logs folder.
    EXPECT_THAT(std::distance(std::filesystem::directory_iterator(logFile().parent_path()),
                              std::filesystem::directory_iterator()),
                2);
}

TEST_F(WidgetsLoggerTest, NeverFollowsALinkOutOfTheLogsFolder)
{
    ScratchDirectory elsewhere;
    const auto target = elsewhere.write("target", "untouched");
    std::filesystem::create_directories(logFile().parent_path());
    // The log file is a link to a file outside the container.
    std::filesystem::create_symlink(target, logFile());

    WidgetsLogger logger(options());
    logger.info("line");
    logger.drain();
    // The linked file is never written through.
    EXPECT_EQ(ScratchDirectory::read(target), "untouched");

    // A linked logs folder is not used either.
    std::filesystem::remove_all(container.path() / "logs");
    // This time the logs folder itself is a link.
    std::filesystem::create_directory_symlink(elsewhere.path(), container.path() / "logs");
    logger.info("line");
    logger.drain();
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "widgets-extension.log"));
}

TEST_F(WidgetsLoggerTest, NeverBlocksOnALogThatIsNotARegularFile)
{
    std::filesystem::create_directories(logFile().parent_path());
    // A fifo stands where the log file belongs.
    ASSERT_EQ(::mkfifo(logFile().c_str(), 0600), 0);
    WidgetsLogger logger(options());
    logger.info("line");
    logger.drain(); // returns: the fifo is neither waited on nor written
    EXPECT_TRUE(std::filesystem::is_fifo(logFile()));
}

TEST_F(WidgetsLoggerTest, LinesFromManyThreadsStayWholeAndInEachThreadsOrder)
{
    WidgetsLogger logger(options());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                logger.info("t" + std::to_string(t) + " " + std::to_string(i));
        });
    for (auto& thread : threads)
        thread.join();
    logger.drain();

    std::istringstream lines(fileText());
    std::string line;
    std::vector<int> next(4, 0);
    int count = 0;
    while (std::getline(lines, line)) {
        int t = 0, i = 0;
        // Each line must parse whole, with its thread and index.
        ASSERT_EQ(std::sscanf(line.c_str(), "[2026-12-13 06:54:47.123] [info] (Widgets) t%d %d", &t, &i), 2)
            << line;
        // next[t] holds the index that thread t's next line must carry, so any reordering within a
        // thread fails.
        EXPECT_EQ(i, next.at(static_cast<size_t>(t))++);
        ++count;
    }
    EXPECT_EQ(count, 200);
}

} // namespace
