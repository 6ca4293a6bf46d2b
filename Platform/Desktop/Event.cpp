/*
 * Keeps the current event in one function-local static. ScopedCurrentEvent saves it, installs its
 * own and puts the saved one back on destruction, so nested scopes unwind in order.
 */
#include "Platform/Desktop/Event.h"

namespace platform {

namespace {
std::optional<Event>& current()
{
    static std::optional<Event> event;
    return event;
}
} // namespace

std::optional<Event> currentEvent() { return current(); }

ScopedCurrentEvent::ScopedCurrentEvent(std::optional<Event> event) : previous_(current())
{
    current() = event;
}

ScopedCurrentEvent::~ScopedCurrentEvent() { current() = previous_; }

} // namespace platform
