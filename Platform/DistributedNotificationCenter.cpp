#include "Platform/DistributedNotificationCenter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Held by shared pointer, so callbacks queued on the main loop can check through a weak pointer
// that the registry still exists.
struct DistributedNotificationCenter::Registry {
    std::mutex mutex;
    std::map<ObserverId, std::pair<std::string, Handler>> observers;
    // Ids start at 1 and only grow, so a removed id is not handed to a later observer.
    ObserverId nextId = 1;
};

DistributedNotificationCenter::DistributedNotificationCenter(MainLoop& loop)
    : loop_(loop), registry_(std::make_shared<Registry>())
{
}

DistributedNotificationCenter::~DistributedNotificationCenter() = default;

bool DistributedNotificationCenter::isValidName(const std::string& name)
{
    // The name becomes a file name, hence a single path component; '@' is refused because the
    // watcher takes the text before the last '@' as the notification name.
    return isSinglePathComponent(name) && name.size() <= 200 && name.find('@') == std::string::npos;
}

DistributedNotificationCenter::ObserverId DistributedNotificationCenter::addObserver(const std::string& name,
                                                                                    Handler handler)
{
    ObserverId id;
    {
        std::lock_guard lock(registry_->mutex);
        id = registry_->nextId++;
        registry_->observers.emplace(id, std::make_pair(name, std::move(handler)));
    }
    // Called after the lock is released, so the subclass hook runs without the registry mutex
    // held.
    startObserving(name);
    return id;
}

void DistributedNotificationCenter::removeObserver(ObserverId id)
{
    std::lock_guard lock(registry_->mutex);
    registry_->observers.erase(id);
}

std::vector<std::string> DistributedNotificationCenter::observedNames() const
{
    std::lock_guard lock(registry_->mutex);
    std::set<std::string> names;
    // A set drops duplicates, so two observers of one name yield that name once, in sorted order.
    for (const auto& [_, observer] : registry_->observers)
        names.insert(observer.first);
    return {names.begin(), names.end()};
}

void DistributedNotificationCenter::deliver(const std::string& name)
{
    // Only ids are gathered here and no handler is called, so `deliver` may run on the watcher
    // thread while the handlers still run on the main loop.
    std::vector<ObserverId> ids;
    {
        std::lock_guard lock(registry_->mutex);
        for (const auto& [id, observer] : registry_->observers)
            if (observer.first == name)
                ids.push_back(id);
    }
    // Each handler is looked up again when its turn comes on the main loop,
    // so an observer removed (or a center destroyed) in between is skipped.
    std::weak_ptr<Registry> weak = registry_;
    for (auto id : ids) {
        loop_.post([weak, id] {
            auto registry = weak.lock();
            if (!registry)
                return;
            Handler handler;
            {
                std::lock_guard lock(registry->mutex);
                auto found = registry->observers.find(id);
                if (found == registry->observers.end())
                    return;
                handler = found->second.second;
            }
            // Called with the lock released, so a handler may add or remove observers without
            // deadlocking on the registry mutex.
            handler();
        });
    }
}

DistributedNotificationCenter& DistributedNotificationCenter::defaultCenter()
{
    // A function-local static built on first use; it is destroyed at exit, and its destructor then
    // joins the watcher thread.
    static FolderNotificationCenter center(MainLoop::shared(),
                                           FolderNotificationCenter::userFolder(UserDirectories::current()));
    return center;
}

// MARK: - Folder center

FolderNotificationCenter::FolderNotificationCenter(MainLoop& loop, std::filesystem::path folder)
    : DistributedNotificationCenter(loop), folder_(std::move(folder))
{
}

FolderNotificationCenter::~FolderNotificationCenter()
{
    if (watcher_.joinable()) {
        // Any write makes the eventfd readable, which the watcher's poll takes as the signal to
        // return, so the join below completes.
        std::uint64_t one = 1;
        (void)::write(wake_, &one, sizeof one);
        watcher_.join();
    }
    if (inotify_ >= 0)
        ::close(inotify_);
    if (wake_ >= 0)
        ::close(wake_);
}

std::filesystem::path FolderNotificationCenter::userFolder(const UserDirectories& directories,
                                                           const ProgramNames& names)
{
    // With a runtime folder such as /run/user/1000 the result is that folder plus
    // `names.notificationFolder`; without one it is /tmp/ followed by the folder name, '-' and the
    // uid, e.g. uid 1000.
    if (directories.runtimeDir)
        return *directories.runtimeDir / names.notificationFolder;
    return std::filesystem::path("/tmp") / (names.notificationFolder + "-" + std::to_string(::getuid()));
}

std::optional<std::string> FolderNotificationCenter::prepareFolder() const
{
    std::optional<std::string> problem;
    struct stat status {};
    // EEXIST is accepted so an existing folder goes on to the checks; `lstat` reports a symlink in
    // its place as not a folder.
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
        problem = std::string("cannot be created: ") + std::strerror(errno);
    else if (::lstat(folder_.c_str(), &status) != 0)
        problem = std::string("cannot be examined: ") + std::strerror(errno);
    else if (!S_ISDIR(status.st_mode))
        problem = "is not a folder";
    else if (status.st_uid != ::getuid())
        problem = "belongs to another user";
    else if ((status.st_mode & 0777) != 0700) {
        char mode[8];
        // A folder of mode 0755 gives "has mode 0755 instead of 0700"; only the 0777 bits were
        // compared, but all 07777 bits are printed.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        problem = std::string("has mode ") + mode + " instead of 0700";
    }
    if (problem)
        warn("Distributed notifications are off: " + folder_.string() + " " + *problem);
    return problem;
}

bool FolderNotificationCenter::post(const std::string& name)
{
    if (!isValidName(name) || prepareFolder())
        return false;
    if (!observedNames().empty())
        ensureWatching(); // an earlier attempt may have failed
    static std::atomic<std::uint64_t> counter{0};
    // O_EXCL makes creation fail instead of reusing a file; each retry takes a fresh counter
    // value, and eight collisions in a row report failure.
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto file = folder_ / (name + "@" + std::to_string(::getpid()) + "." + std::to_string(++counter));
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue; // a leftover of an earlier process with the same id
        // Any other open error fails the posting; on success the file is closed and unlinked at
        // once, since observers react to its creation alone and the folder does not fill up.
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(file.c_str());
        return true;
    }
    return false;
}

void FolderNotificationCenter::startObserving(const std::string&)
{
    ensureWatching();
}

void FolderNotificationCenter::ensureWatching()
{
    // The mutex makes concurrent calls from `post` and `addObserver` start at most one watcher
    // thread.
    std::lock_guard lock(watchMutex_);
    if (watcher_.joinable() || prepareFolder())
        return;
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // IN_ONLYDIR and IN_DONT_FOLLOW make the watch fail unless the path itself is a directory;
    // IN_MOVED_TO also catches files renamed into the folder.
    if (inotify_ < 0 || wake_ < 0
        || ::inotify_add_watch(inotify_, folder_.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
        warn("Distributed notifications are off: cannot watch " + folder_.string() + ": " + std::strerror(errno));
        // Close what this attempt opened; the next posting or observer tries again.
        for (int* fd : {&inotify_, &wake_}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        return;
    }
    // The thread reads `inotify_` and `wake_` without the mutex; both are set before it starts and
    // are closed only after it has been joined.
    watcher_ = std::thread([this] { watch(); });
}

void FolderNotificationCenter::watch()
{
    // Room for 64 events with maximal names, aligned so each event header can be read in place.
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // Waits without a timeout; a signal interruption restarts the wait, and any other poll
        // error ends the thread.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake descriptor is checked first, so shutdown wins even when file events are
        // pending.
        if (fds[1].revents)
            return;
        for (;;) {
            // The descriptor is non-blocking, so reads repeat until the queue is drained and
            // `read` fails, and then the loop polls again.
            ssize_t count = ::read(inotify_, buffer, sizeof buffer);
            if (count <= 0)
                break;
            for (ssize_t offset = 0; offset < count;) {
                auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // Each record is a header plus `len` bytes of padded name, so the offset advances
                // by both before the event is examined.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    // Postings were lost: every observed name counts as posted once.
                    for (const auto& name : observedNames())
                        deliver(name);
                    continue;
                }
                // Events without a name carry no notification and are skipped.
                if (event->len == 0)
                    continue;
                std::string file(event->name);
                auto at = file.rfind('@');
                if (at != std::string::npos && at > 0)
                    deliver(file.substr(0, at));
            }
        }
    }
}

// MARK: - Local double

bool LocalNotificationCenter::post(const std::string& name)
{
    {
        // Recorded under its own mutex before delivery, so `posted()` lists the name even when no
        // observer is registered.
        std::lock_guard lock(mutex_);
        posted_.push_back(name);
    }
    deliver(name);
    return true;
}

std::vector<std::string> LocalNotificationCenter::posted() const
{
    std::lock_guard lock(mutex_);
    return posted_;
}

} // namespace platform
