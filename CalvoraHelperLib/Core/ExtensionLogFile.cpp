#include "CalvoraHelperLib/Core/ExtensionLogFile.h"

#include "Platform/Environment.h"
#include "Platform/FileDescriptor.h"
#include "Platform/FileIO.h"
#include "Platform/Text.h"
#include "Platform/UserDirectories.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace calvora {

namespace {

std::atomic<int> mirrorDescriptor{-1};

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Every occurrence of `what` replaced, left to right, in one pass.
std::string replacingAll(std::string_view text, std::string_view what, std::string_view with)
{
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
        result.append(text.substr(from, at - from));
        result.append(with);
        from = at + what.size();
    }
    result.append(text.substr(from));
    return result;
}

bool isRedactableHome(std::string_view home)
{
    return !home.empty() && home != "/";
}

} // namespace

// One wait for the folder's lock, made on a thread of its own: `flock` has
// no timed form, and a thread blocked in it leaves the process's signals
// and timers alone. The thread waits through a duplicate of the writer's
// descriptor, so the lock it takes belongs to the writer's open folder for
// as long as the writer keeps it. A wait the writer gave up on goes on until
// the lock comes free; closing the duplicate, by then the folder's last
// descriptor, lets it go again at once.
struct ExtensionLogFile::LockWait {
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;

    // None when the descriptor cannot be duplicated or no thread started.
    static std::shared_ptr<LockWait> start(int fd)
    {
        const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (duplicate < 0)
            return nullptr;
        auto wait = std::make_shared<LockWait>();
        try {
            std::thread([wait, duplicate] {
                // A lock refused for another reason than a holder ends the
                // wait too: such a folder is written to unlocked.
                while (::flock(duplicate, LOCK_EX) != 0 && errno == EINTR) {
                }
                {
                    std::lock_guard lock(wait->mutex);
                    wait->over = true;
                }
                wait->ended.notify_all();
                ::close(duplicate);
            }).detach();
        } catch (const std::system_error&) {
            ::close(duplicate);
            return nullptr;
        }
        return wait;
    }

    bool isOver()
    {
        std::lock_guard lock(mutex);
        return over;
    }
};

ExtensionLogFile::ExtensionLogFile(Naming naming, Options options)
    : naming_(std::move(naming)),
      options_(std::move(options)),
      dateFormatter_(platform::DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss.SSS", platform::Locale::posix(),
                                                          platform::currentTimeZone())),
      serialQueue_(naming_.queueLabel)
{
    if (!options_.clock)
        options_.clock = &platform::SystemClock::shared();
}

ExtensionLogFile::~ExtensionLogFile()
{
    serialQueue_.drain();
}

void ExtensionLogFile::setMirrorDescriptor(int fd)
{
    mirrorDescriptor.store(fd);
}

std::optional<std::string> ExtensionLogFile::userDatabaseHome()
{
    if (auto home = platform::UserDirectories::realUserHome())
        return home->string();
    return std::nullopt;
}

std::string ExtensionLogFile::processHome()
{
    auto home = platform::Environment::process().value("HOME");
    if (home && !home->empty())
        return *home;
    return userDatabaseHome().value_or(std::string());
}

void ExtensionLogFile::write(std::string_view level, std::string_view message)
{
    serialQueue_.async([this, level = std::string(level), text = std::string(message)] {
        writeLine(level, text);
    });
}

std::string ExtensionLogFile::redactText(std::string_view text) const
{
    std::string result(text);
    if (options_.realHomeDir)
        if (auto home = options_.realHomeDir(); home && isRedactableHome(*home))
            result = replacingAll(result, *home, "~");
    if (options_.processHomeDir) {
        std::string home = options_.processHomeDir();
        if (isRedactableHome(home))
            result = replacingAll(result, home, "~");
    }
    return result;
}

void ExtensionLogFile::writeLine(const std::string& level, const std::string& message)
{
    std::string line(1, '[');
    line += dateFormatter_.format(options_.clock->now());
    line += "] [";
    line += level;
    line += "] (";
    line += naming_.tag;
    line += ") ";
    platform::text::appendOneLineLogText(line, redactText(message));
    line += '\n';
    if (int fd = mirrorDescriptor.load(); fd >= 0)
        (void)platform::writeAll(fd, line);
    appendToFile(line);
}

// Every step works relative to the opened "logs" folder and follows no
// symbolic link there, so a line never lands outside that folder; a log
// that is not a regular file is left alone and the line dropped. The file
// is only ever opened to append (or created so), so two processes logging
// at once never replace each other's lines.
void ExtensionLogFile::appendToFile(const std::string& line)
{
    if (!options_.container)
        return;
    std::optional<std::filesystem::path> container = options_.container();
    if (!container)
        return;
    // The container lookup makes the folder; a lookup that does not (a
    // test's) still gets it made as the lookup would, for the user alone.
    int opened = ::open(container->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT && platform::makeDirectories(*container))
        opened = ::open(container->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Descriptor containerFd(opened);
    if (containerFd.fd < 0)
        return;
    const std::string logs(kLogsFolder);
    struct stat info {};
    if (::fstatat(containerFd.fd, logs.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        (void)::mkdirat(containerFd.fd, logs.c_str(), 0777); // failure: the open below tells
    // Closing it releases the lock.
    Descriptor logsFd(
        ::openat(containerFd.fd, logs.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (logsFd.fd < 0)
        return;

    // Every process of both extensions checks and rotates its log and then
    // appends under this one lock, so no two rotate on one size check and
    // a cut line can be taken back before another process appends. A
    // folder that cannot be locked is still written to. A line that does
    // not get the lock in time is left out rather than appended unlocked: an
    // unlocked append could land in a log being rotated away or behind a
    // cut line about to be taken back.
    if (::flock(logsFd.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && !waitForLock(logsFd.fd))
        return;

    // Rotation looks at the size before this line, so the file passes the
    // bound by at most one line. The rename alone replaces the previous
    // log: there is never a moment without one.
    const std::string& name = naming_.logFileName;
    const std::string& oldName = naming_.oldLogFileName;
    if (::fstatat(logsFd.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        static_cast<std::int64_t>(info.st_size) > options_.maxSizeBytes) {
        step(Step::rotating);
        (void)::renameat(logsFd.fd, name.c_str(), logsFd.fd, oldName.c_str());
    }

    Descriptor file(::openat(logsFd.fd, name.c_str(),
                             O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                             0600));
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // A line is there whole or not at all: a write cut short (a full disk)
    // is taken back. A file that already ends in a cut line (left by a
    // writer that could not take it back) gets the new line on a line of
    // its own.
    const off_t sizeBefore = info.st_size;
    char last = '\n';
    if (sizeBefore > 0 && ::pread(file.fd, &last, 1, sizeBefore - 1) != 1)
        last = '\n';
    const bool written = last == '\n' ? platform::writeAll(file.fd, line)
                                       : platform::writeAll(file.fd, "\n" + line);
    if (!written)
        (void)::ftruncate(file.fd, sizeBefore);
}

// False when the line is to be left out. While a wait that ran out still
// goes on, the holder has not let go: a lock held on costs the process one
// bounded wait, not one per line, and the programs' last drain stays short.
bool ExtensionLogFile::waitForLock(int logsFolder)
{
    if (lockWaitStillOut_ && !lockWaitStillOut_->isOver())
        return false;
    lockWaitStillOut_.reset();
    step(Step::waitingForLock);
    std::shared_ptr<LockWait> wait = LockWait::start(logsFolder);
    if (!wait)
        return false;
    {
        std::unique_lock lock(wait->mutex);
        if (wait->ended.wait_for(lock, options_.lockWait, [&] { return wait->over; }))
            return true;
    }
    lockWaitStillOut_ = std::move(wait);
    return false;
}

void ExtensionLogFile::step(Step reached)
{
    if (options_.onStep)
        options_.onStep(reached);
}

} // namespace calvora
