/*
 * Keeps observers in subscription order under ids counting up from 1. `send` calls each non-empty
 * observer from a copy of the list, so one unsubscribed during a send is still called in it, and
 * one subscribed then is not.
 */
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
