// The file design itself is tested with the widget extension's logger and
// ExtensionLogFile; here what this logger does differently.
#include "ExtensionFixture.h"

namespace {

using calvora::AppIntentsLogger;
using calvora::testing::ScratchDirectory;

// Every test here uses the fixture's logger, which writes into the group container with the pinned
// clock and whose unified-log records land in the recording sink installed in SetUp.
class AppIntentsLoggerTest : public calvora::testing::ExtensionFixture {};

TEST_F(AppIntentsLoggerTest, InfoAndErrorGoToTheUnifiedLogAndToTheirOwnFile)
{
    // The fixture sets realHomeDir to scratch/home, so the file line shortens the path to "~/x",
    // while the unified-log record at index 0 keeps the full path.
    logger.info("at " + (scratch.path() / "home" / "x").string());
    // In the file the CR LF pair becomes a single space so the entry stays on one line; the
    // unified-log record keeps the raw "\r\n".
    logger.error("two\r\nlines");
    logger.drain();
    EXPECT_EQ(ScratchDirectory::read(container() / "logs" / "app-intents-extension.log"),
              "[2026-12-13 05:54:47.123] [info] (AppIntents) at ~/x\n"
              "[2026-12-13 05:54:47.123] [error] (AppIntents) two lines\n");
    auto records = sink->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].subsystem, "com.duzozozizu.calvora");
    EXPECT_EQ(records[0].category, "AppIntents");
    EXPECT_EQ(records[0].type, platform::LogType::Info);
    EXPECT_EQ(records[0].message, "at " + (scratch.path() / "home" / "x").string());
    EXPECT_EQ(records[1].type, platform::LogType::Error);
    EXPECT_EQ(records[1].message, "two\r\nlines");
}

TEST_F(AppIntentsLoggerTest, RotatesToItsOwnOldFile)
{
    // Builds options whose size bound is `bound`; they use the fixture's container and pinned
    // clock but not its home-directory hooks.
    auto options = [this](std::int64_t bound) {
        calvora::ExtensionLogFile::Options o;
        o.container = [this] { return std::optional(container()); };
        o.maxSizeBytes = bound;
        o.clock = &clock;
        return o;
    };
    // The existing 11 bytes already exceed the 10-byte bound, so the first write moves the whole
    // old content to app-intents-extension.old.log and starts a fresh file holding only the new
    // line.
    writeInContainer("logs/app-intents-extension.log", std::string(11, 'x'));
    AppIntentsLogger small(options(10));
    small.info("new");
    small.drain();
    EXPECT_EQ(ScratchDirectory::read(container() / "logs" / "app-intents-extension.old.log"), std::string(11, 'x'));
    EXPECT_EQ(ScratchDirectory::read(container() / "logs" / "app-intents-extension.log"),
              "[2026-12-13 05:54:47.123] [info] (AppIntents) new\n");
}

TEST_F(AppIntentsLoggerTest, WithoutTheInfoKeyOnlyTheUnifiedLogHearsIt)
{
    calvora::ExtensionLogFile::Options o;
    // With no Info key, groupContainer() yields nothing, so the logger has no file to write.
    o.container = [this] { return locations(std::nullopt).groupContainer(); };
    AppIntentsLogger withoutGroup(std::move(o));
    withoutGroup.info("hello");
    withoutGroup.drain();
    // Not even the data folder is created; the message still reaches the unified log, as the sink
    // shows.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data"));
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(sink->records()[0].message, "hello");
}

} // namespace
