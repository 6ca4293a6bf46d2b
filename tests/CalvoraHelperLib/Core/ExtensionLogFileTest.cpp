// What the extension log file adds beyond the widget logger's own tests:
// the copy on a descriptor, the file's permissions and homes asked per line.
#include "CalvoraHelperLib/Core/ExtensionLogFile.h"

#include "Platform/DateEnvironment.h"
#include "tests/support/ScratchDirectory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using calvora::ExtensionLogFile;
using calvora::testing::ScratchDirectory;

// 2026-12-13T05:54:47.123Z
constexpr double kInstant = 1797141287.123;

class ExtensionLogFileTest : public ::testing::Test {
protected:
    ExtensionLogFile::Options options()
    {
        ExtensionLogFile::Options o;
        o.container = [this] { return std::optional(container.path()); };
        o.realHomeDir = [this] { return realHome; };
        o.processHomeDir = [] { return std::string(); };
        o.clock = &clock;
        return o;
    }
    static ExtensionLogFile::Naming naming() { return {"x.log", "x.old.log", "Tag", "test.queue"}; }
    std::filesystem::path logFile() const { return container.path() / "logs" / "x.log"; }

    ScratchDirectory container;
    std::optional<std::string> realHome = "/home/ada";
    platform::ManualClock clock{kInstant};
    platform::ScopedDateEnvironment dates{"en_US", "UTC"};
};

TEST_F(ExtensionLogFileTest, MirrorsEveryLineAsWrittenAlsoWithoutAContainer)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ExtensionLogFile::setMirrorDescriptor(pipeFds[1]);
    {
        ExtensionLogFile file(naming(), options());
        file.write("info", "at /home/ada/x\nnext");
        file.drain();
        auto none = options();
        none.container = [] { return std::optional<std::filesystem::path>(); };
        ExtensionLogFile withoutGroup(naming(), std::move(none));
        withoutGroup.write("error", "no group");
    } // destroyed: drained
    ExtensionLogFile::setMirrorDescriptor(-1);
    ::close(pipeFds[1]);
    std::string copied;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        copied.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);

    EXPECT_EQ(copied, "[2026-12-13 05:54:47.123] [info] (Tag) at ~/x next\n"
                      "[2026-12-13 05:54:47.123] [error] (Tag) no group\n");
    EXPECT_EQ(ScratchDirectory::read(logFile()), "[2026-12-13 05:54:47.123] [info] (Tag) at ~/x next\n");
}

TEST_F(ExtensionLogFileTest, TheFileIsCreatedForTheUserOnly)
{
    const mode_t previous = ::umask(0);
    ExtensionLogFile file(naming(), options());
    file.write("info", "first");
    file.drain();
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(logFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ExtensionLogFileTest, TheRealHomeIsAskedForEveryLine)
{
    ExtensionLogFile file(naming(), options());
    EXPECT_EQ(file.redactText("/home/ada/a /home/bob/b"), "~/a /home/bob/b");
    realHome = "/home/bob";
    EXPECT_EQ(file.redactText("/home/ada/a /home/bob/b"), "/home/ada/a ~/b");
    realHome.reset();
    EXPECT_EQ(file.redactText("/home/ada/a /home/bob/b"), "/home/ada/a /home/bob/b");
}

} // namespace
