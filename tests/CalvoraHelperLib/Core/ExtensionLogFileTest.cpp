// What the extension log file adds beyond the widget logger's own tests:
// the copy on a descriptor, the file's permissions, homes asked per line,
// writers of several processes rotating at once, a lock another process
// holds on and lines cut by a full disk.
#include "CalvoraHelperLib/Core/ExtensionLogFile.h"

#include "Platform/DateEnvironment.h"
#include "tests/support/ScratchDirectory.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sys/file.h>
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
    otherOptions.lockWait = std::chrono::minutes(1); // waits for the held writer, however slow the machine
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

// The folder's lock as another process holds it: through an open folder of
// its own, until released.
class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return held_; }
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool held_ = false;
};

// A process that keeps the folder's lock (stopped, frozen) costs the writer
// one short wait: every line that finds the lock taken is left out, and the
// lines still queued are written or left out without holding up a drain.
// Where the lock is free, the next line is written at once.
TEST_F(ExtensionLogFileTest, ALockHeldOnCostsOneBoundedWaitAndOnlyTheLinesThatFindItTaken)
{
    std::filesystem::create_directories(container.path() / "logs");
    HeldLock holder(container.path() / "logs");
    ASSERT_TRUE(holder.held());
    std::filesystem::path where = container.path();
    int waits = 0;
    auto o = options();
    o.container = [&] { return std::optional(where); };
    o.lockWait = std::chrono::milliseconds(20);
    o.onStep = [&](Step step) { waits += step == Step::waitingForLock; };
    ExtensionLogFile file(naming(), o);

    for (const char* message : {"one", "two", "three"})
        file.write("info", message);
    // Drained on a thread of its own, so a writer stuck on the lock fails
    // the test instead of hanging it.
    std::promise<void> drained;
    std::thread drainer([&] {
        file.drain();
        drained.set_value();
    });
    const bool returned = drained.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned)
        holder.release();
    drainer.join();
    ASSERT_TRUE(returned) << "the lines waited until the lock was let go";
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(std::filesystem::exists(logFile()));

    // The container moved meanwhile: its folder is free.
    ScratchDirectory moved;
    where = moved.path();
    file.write("info", "four");
    file.drain();
    EXPECT_EQ(ScratchDirectory::read(moved.path() / "logs" / "x.log"), line("four"));
    EXPECT_EQ(waits, 1);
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
