// The input event the application is handling (a mouse button pressed, with
// the modifier keys held), as an action reads it while it runs: the
// stand-in's user-input simulation makes an event current for the length
// of its dispatch. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

enum class EventType : std::uint32_t { leftMouseDown = 1, leftMouseUp = 2, rightMouseDown = 3, rightMouseUp = 4 };

// Bit masks of the modifier keys, as the platform numbers them.
namespace ModifierFlags {
inline constexpr std::uint64_t shift = 1ull << 17;
inline constexpr std::uint64_t control = 1ull << 18;
inline constexpr std::uint64_t option = 1ull << 19;
inline constexpr std::uint64_t command = 1ull << 20;
} // namespace ModifierFlags

// The mask bit of an event type, for the kinds of event a control acts on.
constexpr std::uint64_t eventMask(EventType type) { return 1ull << static_cast<std::uint32_t>(type); }

struct Event {
    EventType type = EventType::leftMouseDown;
    std::uint64_t modifierFlags = 0;
};

// The application's current event: none outside an event's dispatch.
std::optional<Event> currentEvent();

// Makes `event` current until it goes; the previous one comes back then.
class ScopedCurrentEvent {
public:
    explicit ScopedCurrentEvent(std::optional<Event> event);
    ~ScopedCurrentEvent();
    ScopedCurrentEvent(const ScopedCurrentEvent&) = delete;
    ScopedCurrentEvent& operator=(const ScopedCurrentEvent&) = delete;

private:
    std::optional<Event> previous_;
};

} // namespace platform
