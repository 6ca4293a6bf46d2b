/*
 * Monitors are keyed by tokens that only grow, so map order is the order they were added. dispatch
 * runs the event through each monitor whose mask matches, and each one receives the previous one's
 * output. Whatever survives is recorded.
 */
#include "Platform/Desktop/EventMonitor.h"

namespace platform {

EventMonitors& EventMonitors::shared()
{
    static auto* monitors = new EventMonitors;
    return *monitors;
}

EventMonitors::Token EventMonitors::addLocalMonitor(std::uint64_t mask, Handler handler)
{
    // Tokens start at 1 and are never reused.
    auto token = next_++;
    monitors_.emplace(token, Monitor{mask, std::move(handler)});
    return token;
}

void EventMonitors::removeMonitor(Token token) { monitors_.erase(token); }

std::optional<Event> EventMonitors::dispatch(const Event& event)
{
    std::optional<Event> current = event;
    // A handler may add or remove monitors: walk the tokens of this moment.
    std::vector<Token> tokens;
    for (const auto& [token, monitor] : monitors_)
        tokens.push_back(token);
    for (auto token : tokens) {
        auto found = monitors_.find(token);
        // The mask is tested against the event as changed so far. A monitor that changes the type
        // therefore decides which later monitors see it.
        if (found == monitors_.end() || !(found->second.mask & eventMask(current->type)))
            continue;
        // The handler is copied so it stays callable even if it removes its own monitor during the
        // call.
        auto handler = found->second.handler;
        ScopedCurrentEvent scope(*current);
        current = handler(*current);
        // A swallowed event is not recorded.
        if (!current)
            return std::nullopt;
    }
    delivered_.push_back(*current);
    // Keeps the newest 256 events; the 257th drops the oldest.
    if (delivered_.size() > 256)
        delivered_.erase(delivered_.begin());
    return current;
}

} // namespace platform
