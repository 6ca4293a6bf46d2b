// The application object of a program: its delegate, its activation policy
// and termination. SIGTERM and SIGINT count as the system asking the
// application to terminate. Main thread, except `installTerminationSignals`.
#pragma once

#include "Platform/MainLoop.h"

namespace platform {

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

private:
    MainLoop& loop_;
    ApplicationDelegate* delegate_ = nullptr;
    ActivationPolicy policy_ = ActivationPolicy::Regular;
};

} // namespace platform
