// The application object of a program: its delegate, its activation policy,
// activation with its key and main window, and termination. SIGTERM and
// SIGINT count as the system asking the application to terminate. Main
// thread, except `installTerminationSignals`.
#pragma once

#include "Platform/MainLoop.h"

#include <functional>

namespace platform {

class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    enum class TerminateReply { Now, Cancel };
    virtual TerminateReply applicationShouldTerminate() { return TerminateReply::Now; }
};

enum class ActivationPolicy { Regular, Accessory, Prohibited };

class Application {
public:
    explicit Application(MainLoop& loop) : loop_(loop) {}
    // The program's application, over the shared main loop.
    static Application& shared();

    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationDelegate* delegate() const { return delegate_; }
    void setActivationPolicy(ActivationPolicy policy) { policy_ = policy; }
    ActivationPolicy activationPolicy() const { return policy_; }

    // Asks the delegate, then ends the loop with status 0 unless it cancels.
    void terminate();

    // Blocks SIGTERM and SIGINT in the calling thread (call before starting
    // any other thread so they inherit the mask) and starts one detached
    // thread that turns each of them into `terminate()` on the main loop.
    void installTerminationSignals();

    MainLoop& loop() { return loop_; }

    // Brings the application to the front; `ignoringOtherApps` also when
    // the user is working in another application.
    void activate(bool ignoringOtherApps);
    // Told of every activation as it happens, with its flag (tests watch
    // what comes before and after it).
    std::function<void(bool ignoringOtherApps)> onActivate;
    bool isActive() const { return active_; }
    int activationCount() const { return activations_; }
    // The user switches to another application: no window stays key.
    void deactivate();

    // The window that takes the keyboard, and the window the user works in
    // (the last key window still on screen); none when there is none.
    Window* keyWindow() const { return keyWindow_; }
    Window* mainWindow() const { return mainWindow_; }
    // Called by windows as they come to the front or leave the screen.
    void windowBecameKey(Window& window);
    void windowGone(const Window& window);

private:
    MainLoop& loop_;
    ApplicationDelegate* delegate_ = nullptr;
    ActivationPolicy policy_ = ActivationPolicy::Regular;
    bool active_ = false;
    int activations_ = 0;
    Window* keyWindow_ = nullptr;
    Window* mainWindow_ = nullptr;
};

} // namespace platform
