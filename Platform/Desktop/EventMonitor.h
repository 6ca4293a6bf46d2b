// Local event monitors of the desktop stand-in: handlers that see the
// application's events of the kinds they asked for before the application
// handles them, in the order they were added; each passes the event on
// (possibly changed) or swallows it. `dispatch` plays an event arriving, as
// a user's input or a test would, and records what reached the application.
// Main thread only.
#pragma once

#include "Platform/Desktop/Event.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform {

class EventMonitors {
public:
    using Handler = std::function<std::optional<Event>(const Event&)>;
    using Token = std::uint64_t;

    // The application's monitors, never destroyed.
    static EventMonitors& shared();

    // `mask`: the bits of eventMask(type) for the kinds it sees.
    Token addLocalMonitor(std::uint64_t mask, Handler handler);
    void removeMonitor(Token token);
    std::size_t monitorCount() const { return monitors_.size(); }

    // Runs the event through the monitors; answers what reached the
    // application (none when a monitor swallowed it) and records it.
    std::optional<Event> dispatch(const Event& event);
    const std::vector<Event>& delivered() const { return delivered_; }
    void clearDelivered() { delivered_.clear(); }

private:
    struct Monitor {
        std::uint64_t mask;
        Handler handler;
    };
    std::map<Token, Monitor> monitors_;
    Token next_ = 1;
    std::vector<Event> delivered_;
};

} // namespace platform
