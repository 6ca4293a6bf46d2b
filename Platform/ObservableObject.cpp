#include "Platform/ObservableObject.h"

#include <algorithm>
#include <utility>

namespace platform {

ObjectWillChangePublisher::Subscription ObjectWillChangePublisher::subscribe(Observer observer)
{
    observers_.emplace_back(next_, std::move(observer));
    return next_++;
}

void ObjectWillChangePublisher::unsubscribe(Subscription subscription)
{
    std::erase_if(observers_, [&](const auto& entry) { return entry.first == subscription; });
}

void ObjectWillChangePublisher::sendClockTick() const
{
    const bool outer = std::exchange(clockTick_, true);
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{clockTick_, outer};
    send();
}

void ObjectWillChangePublisher::send() const
{
    if (observers_.empty())
        return;
    // A copy, so observers can change the list while being told.
    auto observers = observers_;
    for (const auto& [subscription, observer] : observers)
        if (observer)
            observer();
}

} // namespace platform
