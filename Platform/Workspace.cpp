#include "Platform/Workspace.h"

#include "Platform/NoDestructor.h"
#include "Platform/UserDirectories.h"
#include "Platform/XdgWorkspace.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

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

std::optional<int> spawnDesktopOpener(const std::string& url)
{
    if (url.empty() || url.front() == '-' || url.find('\0') != std::string::npos)
        return std::nullopt;
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return std::nullopt;
    return pid;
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
