// The "will change" announcement of an observable model: the model calls
// `send()` before it stores a change, observers re-read the model after the
// call that changed it returns. Observers may subscribe or unsubscribe from
// inside a notification. Used on the model's thread only (the main thread).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class ObjectWillChangePublisher {
public:
    using Observer = std::function<void()>;
    using Subscription = std::uint64_t;

    Subscription subscribe(Observer observer);
    void unsubscribe(Subscription subscription);
    void send() const;
    // Announces a change that only the passing of time makes (the model's
    // data are the same, what it derives from the clock moves on): what a
    // user opened from a view of it, such as a context menu, stays valid.
    void sendClockTick() const;
    // While observers are told: whether the change is a clock tick.
    bool isClockTick() const { return clockTick_; }

private:
    std::vector<std::pair<Subscription, Observer>> observers_;
    Subscription next_ = 1;
    mutable bool clockTick_ = false;
};

} // namespace platform
