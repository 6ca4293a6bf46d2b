// The input event the application is handling (a mouse button pressed, with
// the modifier keys held), as an action reads it while it runs: the
// stand-in's user-input simulation makes an event current for the length
// of its dispatch. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

enum class EventType : std::uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    systemDefined = 14,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    swipe = 31,
};

// The phases of a scroll gesture on a touch surface, as bit masks; a
// classic wheel's events have none.
namespace EventPhase {
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t began = 1;
inline constexpr std::uint32_t stationary = 2;
inline constexpr std::uint32_t changed = 4;
inline constexpr std::uint32_t ended = 8;
inline constexpr std::uint32_t cancelled = 16;
inline constexpr std::uint32_t mayBegin = 32;
} // namespace EventPhase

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
    // The window the event belongs to (a window handle), none for an event
    // of no window; the location is in that window's coordinates (y up).
    std::optional<std::uint64_t> window;
    double locationX = 0;
    double locationY = 0;
    // System-defined events: the subtype and two data words.
    std::int16_t subtype = 0;
    std::int64_t data1 = 0;
    std::int64_t data2 = 0;
    // Other-mouse events: the button (2 middle, 3 back, 4 forward).
    std::int64_t buttonNumber = 0;
    // Swipes: deltaX; scroll wheels: the scrolling deltas, the gesture and
    // momentum phases, and whether the device's direction is inverted.
    double deltaX = 0;
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    std::uint32_t phase = EventPhase::none;
    std::uint32_t momentumPhase = EventPhase::none;
    bool isDirectionInvertedFromDevice = false;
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
