// What the extension log file adds beyond the widget logger's own tests:
// the copy on a descriptor, the file's permissions, homes asked per line,
// writers of several processes rotating at once and lines cut by a full disk.
#include "CalvoraHelperLib/Core/ExtensionLogFile.h"

#include "Platform/DateEnvironment.h"
#include "tests/support/ScratchDirectory.h"

#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using calvora::ExtensionLogFile;
using Step = calvora::ExtensionLogFile::Step;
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
    std::filesystem::path oldLogFile() const { return container.path() / "logs" / "x.old.log"; }
    static std::string line(std::string_view message)
    {
        return "[2026-12-13 05:54:47.123] [info] (Tag) " + std::string(message) + "\n";
    }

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

// Named events that threads wait for.
class Signals {
public:
    void raise(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        raised_.insert(name);
        changed_.notify_all();
    }
    // Waits until one of `names` is raised; answers it.
    std::string waitFor(std::initializer_list<std::string> names)
    {
        std::unique_lock lock(mutex_);
        std::string found;
        changed_.wait(lock, [&] {
            for (const auto& name : names)
                if (raised_.count(name))
                    return !(found = name).empty();
            return false;
        });
        return found;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> raised_;
};

// Two writers (as two processes would: each opens the folder on its own)
// both find the log past its bound. The first is held between its size
// check and its rotation while the second writes; the previous log must
// survive whole, and each line is in the current log once.
TEST_F(ExtensionLogFileTest, TwoWritersRotatingAtOnceKeepThePreviousLogWhole)
{
    const std::string previous(200, 'p');
    container.write("logs/x.log", previous + "\n");
    Signals signals;
    auto heldOptions = options();
    heldOptions.maxSizeBytes = 100;
    heldOptions.onStep = [&](Step step) {
        if (step == Step::rotating) {
            signals.raise("held");
            signals.waitFor({"release"});
        }
    };
    auto otherOptions = options();
    otherOptions.maxSizeBytes = 100;
    otherOptions.onStep = [&](Step step) {
        if (step == Step::waitingForLock)
            signals.raise("other waits");
    };
    ExtensionLogFile held(naming(), heldOptions), other(naming(), otherOptions);

    held.write("info", "held");
    signals.waitFor({"held"});
    std::thread otherWriter([&] {
        other.write("info", "other");
        other.drain();
        signals.raise("other done");
    });
    // Either the other writer waits for the held one, or it went ahead.
    signals.waitFor({"other waits", "other done"});
    signals.raise("release");
    otherWriter.join();
    held.drain();

    EXPECT_EQ(ScratchDirectory::read(oldLogFile()), previous + "\n");
    EXPECT_EQ(ScratchDirectory::read(logFile()), line("held") + line("other"));
}

// A file-size limit with its signal ignored makes a write stop short, as a
// full disk does, without privileges.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(ExtensionLogFileTest, ALineTheDiskHasNoRoomForIsLeftOutWholeAndTheNextStartsOnItsOwnLine)
{
    struct Case {
        const char* what;
        std::string before; // the log before the line that does not fit
        size_t room;        // bytes the disk still takes
    };
    const Case cases[] = {
        {"room for part of the line", line("one") + line("two"), 20},
        {"no room at all", line("one"), 0},
        {"room for one byte", line("one"), 1},
        {"an empty log", "", 10},
        {"a log already ending in a cut line", line("one") + "[2026-12-13 05:54:47", 20},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(container.path() / "logs");
        container.write("logs/x.log", c.before);
        {
            ExtensionLogFile file(naming(), options());
            FileSizeLimit full(c.before.size() + c.room);
            file.write("info", "perform: 1 account(s) and 1 calendar(s) on, preventAccess: false");
            file.drain();
        }
        EXPECT_EQ(ScratchDirectory::read(logFile()), c.before) << c.what;

        ExtensionLogFile file(naming(), options());
        file.write("info", "next run");
        file.drain();
        const bool cut = !c.before.empty() && !c.before.ends_with('\n');
        EXPECT_EQ(ScratchDirectory::read(logFile()), c.before + (cut ? "\n" : "") + line("next run")) << c.what;
    }
}

} // namespace
