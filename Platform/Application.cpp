#include "Platform/Application.h"

#include "Platform/NoDestructor.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace platform {

Application& Application::shared()
{
    static NoDestructor<Application> application(MainLoop::shared());
    return *application;
}

void Application::activate(bool ignoringOtherApps)
{
    // One desktop user: activation always succeeds, whatever the flag.
    active_ = true;
    ++activations_;
    if (onActivate)
        onActivate(ignoringOtherApps);
}

void Application::deactivate()
{
    active_ = false;
    keyWindow_ = nullptr;
}

void Application::windowBecameKey(Window& window)
{
    keyWindow_ = &window;
    mainWindow_ = &window;
}

void Application::windowGone(const Window& window)
{
    if (keyWindow_ == &window)
        keyWindow_ = nullptr;
    if (mainWindow_ == &window)
        mainWindow_ = nullptr;
}

void Application::terminate()
{
    if (delegate_ && delegate_->applicationShouldTerminate() == ApplicationDelegate::TerminateReply::Cancel)
        return;
    loop_.quit(0);
}

void Application::installTerminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The thread lives as long as the process; it only posts to the loop,
    // which outlives it because the loop is the program's shared one.
    std::thread([this, set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0)
                loop_.post([this] { terminate(); });
        }
    }).detach();
}

} // namespace platform
