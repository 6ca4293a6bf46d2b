// Notifications by name between the user's processes: any process posts a
// name, and every observer of that name, in any process of the same user,
// has its handler run once on its main loop. Nothing travels with the name.
// The default center works through a private per-user folder (below);
// LocalNotificationCenter keeps everything in the process for tests.
// addObserver/removeObserver on the main thread; post from any thread.
#pragma once

#include "Platform/MainLoop.h"
#include "Platform/ProgramNames.h"
#include "Platform/UserDirectories.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class DistributedNotificationCenter {
public:
    using ObserverId = std::uint64_t;
    using Handler = std::function<void()>;

    explicit DistributedNotificationCenter(MainLoop& loop);
    virtual ~DistributedNotificationCenter();
    DistributedNotificationCenter(const DistributedNotificationCenter&) = delete;
    DistributedNotificationCenter& operator=(const DistributedNotificationCenter&) = delete;

    // The handler runs on the loop once for every posting of `name` from
    // now on, until the observer is removed.
    ObserverId addObserver(const std::string& name, Handler handler);
    void removeObserver(ObserverId id);
    // Answers whether the posting went out.
    virtual bool post(const std::string& name) = 0;

    // The program's center: the per-user folder center on the shared loop.
    static DistributedNotificationCenter& defaultCenter();

    // A name that can be posted: one plain file name without "@", at most
    // 200 bytes.
    static bool isValidName(const std::string& name);

    // Where the center reports why it cannot post or observe (the program
    // passes its log); set it before other threads use the center. Called
    // on any thread.
    using WarningHandler = std::function<void(const std::string& message)>;
    void setWarningHandler(WarningHandler handler) { warningHandler_ = std::move(handler); }

protected:
    void warn(const std::string& message) const
    {
        if (warningHandler_)
            warningHandler_(message);
    }
    // Queues the handlers of every current observer of `name`. Any thread.
    void deliver(const std::string& name);
    std::vector<std::string> observedNames() const;
    // Called after every observer is added.
    virtual void startObserving(const std::string&) {}

private:
    struct Registry;
    WarningHandler warningHandler_;
    MainLoop& loop_;
    std::shared_ptr<Registry> registry_;
};

// The folder center: posting creates (and at once removes) a file named
// "<name>@<unique>" in the folder; observers watch the folder with inotify
// on one thread of their own, which the center stops and joins when it is
// destroyed. The folder must be a real directory owned by the user with
// mode 0700, or nothing is posted or delivered: each failed attempt is
// warned about, naming the folder, and watching is tried again on the next
// posting or observer.
class FolderNotificationCenter final : public DistributedNotificationCenter {
public:
    FolderNotificationCenter(MainLoop& loop, std::filesystem::path folder);
    ~FolderNotificationCenter() override;

    bool post(const std::string& name) override;

    // The program's notification folder in $XDG_RUNTIME_DIR, else
    // /tmp/<folder>-<uid> (ProgramNames::notificationFolder).
    static std::filesystem::path userFolder(const UserDirectories& directories,
                                            const ProgramNames& names = ProgramNames::current());

private:
    void startObserving(const std::string& name) override;
    // Nothing when the folder is usable, else why not (after a warning).
    std::optional<std::string> prepareFolder() const;
    void ensureWatching();
    void watch();

    std::filesystem::path folder_;
    std::mutex watchMutex_;
    int inotify_ = -1;
    int wake_ = -1;
    std::thread watcher_;
};

// In-process double: posting delivers to this center's observers only, and
// the names posted are recorded.
class LocalNotificationCenter final : public DistributedNotificationCenter {
public:
    explicit LocalNotificationCenter(MainLoop& loop) : DistributedNotificationCenter(loop) {}
    bool post(const std::string& name) override;
    std::vector<std::string> posted() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> posted_;
};

} // namespace platform
