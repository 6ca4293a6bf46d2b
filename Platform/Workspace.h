// The desktop's register of applications: which applications open a type of
// file, which one opens a URL, an application's display name, and making an
// application the default for a type or a URL scheme. Applications are
// named by path; on this platform that is the path of the application's
// desktop entry. Queries run on the caller's thread. A request to set a
// default answers its completion exactly once, on a thread of the
// workspace's choosing (possibly before the request returns).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starts the program `arguments[0]` (found on PATH) with the rest as its
// arguments, through posix_spawn, never a shell, and with the signal state
// a freshly started program expects: nothing blocked, and SIGPIPE, SIGTERM
// and SIGINT at their default actions, whatever the caller's thread
// blocks or the process ignores. Its standard input and output are
// /dev/null (ours are the channel to the host); standard error is ours.
// Answers the child's process id (the caller reaps it), or nothing when it
// could not be started. Any thread.
std::optional<int> spawnProgram(const std::vector<std::string>& arguments);

// Starts the desktop's opener ("xdg-open") with `url` as its one argument
// (spawnProgram). An empty text or one that starts with "-" (which the
// opener would read as an option) is refused.
std::optional<int> spawnDesktopOpener(const std::string& url);

// The file extension of an application bundle on this platform.
inline constexpr const char* kApplicationBundleExtension = ".desktop";

class Workspace {
public:
    // Nothing on success, or the failure's description.
    using Completion = std::function<void(std::optional<std::string> error)>;

    virtual ~Workspace() = default;

    // Whether the system knows the content type (a MIME type here).
    virtual bool knowsContentType(const std::string& type) const = 0;
    // The applications that open the type, the default first.
    virtual std::vector<std::string> applicationsToOpenContentType(const std::string& type) const = 0;
    // The application that opens the URL (only its scheme counts), if any.
    virtual std::optional<std::string> applicationToOpenURL(const std::string& url) const = 0;
    // The name the desktop shows for the application.
    virtual std::string displayName(const std::string& application) const = 0;
    // The installed application with this bundle identifier, if any. Here
    // the identifier is the application's desktop entry id without its
    // ".desktop"; an identifier that is not a plain file name (empty, or with
    // "/", "..", or NUL) names no application and is not looked up.
    virtual std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const = 0;
    static bool isPlainBundleIdentifier(const std::string& bundleIdentifier);

    virtual void setDefaultApplicationForContentType(const std::string& application, const std::string& type,
                                                     Completion completion) = 0;
    virtual void setDefaultApplicationForURLScheme(const std::string& application, const std::string& scheme,
                                                   Completion completion) = 0;

    // Opens `url` with the desktop's default application for it, without
    // waiting; false when it could not be handed over. The desktop's
    // workspaces start the opener (spawnDesktopOpener, reaped by a detached
    // waiter); recording ones record. Any thread.
    virtual bool open(const std::string& url);

    // The program's workspace: the desktop's own unless the program chose
    // another with `setShared` before the first use.
    static Workspace& shared();
    static void setShared(std::unique_ptr<Workspace> workspace);
};

} // namespace platform
