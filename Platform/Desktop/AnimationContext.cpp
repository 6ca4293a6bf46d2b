/*
 * Records each animation group, runs its changes at once and, when a completion is given,
 * schedules it as a main-loop timer under a rising id. The ordered map lets finishAll and the
 * destructor reach pending completions oldest first.
 */
#include "Platform/Desktop/AnimationContext.h"

namespace platform {

AnimationContext::~AnimationContext()
{
    for (const auto& [id, pending] : pending_)
        loop_.cancelTimer(pending.timer);
}

void AnimationContext::runAnimationGroup(double duration, std::string timing, const std::function<void()>& changes,
                                         std::function<void()> completion)
{
    groups_.push_back(Group{duration, std::move(timing)});
    if (groups_.size() > 64)
        groups_.erase(groups_.begin()); // a record for tests, not a history
    if (changes)
        changes();
    if (!completion)
        return;
    auto id = next_++;
    auto timer = loop_.addTimer(duration, [this, id] { complete(id); });
    pending_.emplace(id, Pending{timer, std::move(completion)});
}

void AnimationContext::complete(std::uint64_t id)
{
    auto found = pending_.find(id);
    if (found == pending_.end())
        return;
    // The completion is moved out and its entry erased before the call, so the map stays
    // consistent if the completion starts another group or calls finishAll.
    auto completion = std::move(found->second.completion);
    pending_.erase(found);
    completion();
}

void AnimationContext::finishAll()
{
    while (!pending_.empty()) {
        auto first = pending_.begin();
        loop_.cancelTimer(first->second.timer);
        complete(first->first);
    }
}

} // namespace platform
