#include "Platform/Workspace.h"

#include "Platform/NoDestructor.h"
#include "Platform/UserDirectories.h"
#include "Platform/XdgWorkspace.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace platform {

namespace {

std::unique_ptr<Workspace>& sharedSlot()
{
    static NoDestructor<std::unique_ptr<Workspace>> workspace;
    return *workspace;
}

} // namespace

std::optional<int> spawnProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return std::nullopt;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // What this program set up for itself (SIGTERM and SIGINT blocked for
    // its signal thread, SIGPIPE ignored) is not the child's business: a
    // browser started with them would not end on SIGTERM.
    sigset_t unblocked, defaults;
    sigemptyset(&unblocked);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGTERM, SIGINT})
        sigaddset(&defaults, signal);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return std::nullopt;
    // Nor are standard input and output, the helper's channel to its host:
    // a child reading them would take requests, a child writing them would
    // corrupt replies. Standard error, the log, stays.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attributes);
        return std::nullopt;
    }
    pid_t pid = 0;
    bool started = posix_spawnattr_setsigmask(&attributes, &unblocked) == 0
                && posix_spawnattr_setsigdefault(&attributes, &defaults) == 0
                && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0
                && posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
                && posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0
                && posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (!started)
        return std::nullopt;
    return pid;
}

std::optional<int> spawnDesktopOpener(const std::string& url)
{
    if (url.empty() || url.front() == '-' || url.find('\0') != std::string::npos)
        return std::nullopt;
    return spawnProgram({"xdg-open", url});
}

bool Workspace::open(const std::string& url)
{
    auto pid = spawnDesktopOpener(url);
    if (!pid)
        return false;
    // The opener hands the URL on and exits; a detached waiter reaps it so
    // no zombie stays behind, whatever the program's threads are doing.
    std::thread([pid = *pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

Workspace& Workspace::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<XdgWorkspace>(UserDirectories::current());
    return *slot;
}

bool Workspace::isPlainBundleIdentifier(const std::string& bundleIdentifier)
{
    return !bundleIdentifier.empty() && bundleIdentifier.find('\0') == std::string::npos
        && bundleIdentifier.find("..") == std::string::npos && isSinglePathComponent(bundleIdentifier);
}

void Workspace::setShared(std::unique_ptr<Workspace> workspace)
{
    sharedSlot() = std::move(workspace);
}

} // namespace platform
