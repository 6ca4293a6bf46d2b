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

private:
    std::vector<std::pair<Subscription, Observer>> observers_;
    Subscription next_ = 1;
};

// The same list of observers, told after a change is stored: they read the
// new value during the call (view state that must follow a model at once,
// not at the view's next evaluation).
using ObjectDidChangePublisher = ObjectWillChangePublisher;

} // namespace platform
