// Back and forward gestures made anywhere in one window, reported once
// each with their direction and the device that made them: a mouse's side
// buttons, a trackpad swipe, and a clear horizontal travel of the scroll
// wheel or of a two-finger scroll. The events that make a gesture are
// swallowed so the page underneath does not act on them too. Button and
// swipe reports closer than 0.15 s to the last one are dropped, measured on
// the monotonic clock. Main thread only.
#pragma once

#include "Platform/Desktop/EventMonitor.h"
#include "Platform/Desktop/HostWindow.h"
#include "Platform/MainLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace calvora {

class MouseNavigationMonitor {
public:
    enum class Direction { back, forward };
    struct Sources {
        std::uint64_t rawValue = 7;
        static constexpr std::uint64_t sideButtons = 1, trackpad = 2, wheel = 4, all = 7;
        bool contains(std::uint64_t option) const { return (rawValue & option) == option; }
        bool operator==(const Sources&) const = default;
    };
    using Navigate = std::function<void(Direction, Sources)>;

    static constexpr std::int16_t kAuxiliaryMouseButtonsSubtype = 7;
    static constexpr double swipeTravel = 16;
    static constexpr double kDebounce = 0.15;
    static constexpr double kWheelGestureEnd = 0.2;

    MouseNavigationMonitor(platform::MainLoop& loop, Navigate onNavigate,
                           platform::EventMonitors& monitors = platform::EventMonitors::shared());
    ~MouseNavigationMonitor();
    MouseNavigationMonitor(const MouseNavigationMonitor&) = delete;
    MouseNavigationMonitor& operator=(const MouseNavigationMonitor&) = delete;

    Sources sources;
    // The owner's veto: an event it answers true for is passed on untouched.
    std::function<bool(const platform::Event&)> shouldIgnore;

    void install(const std::shared_ptr<platform::HostWindow>& window);
    void remove();
    bool isInstalled() const { return monitor_.has_value(); }

    // The event filter: the event to pass on, or none to swallow it.
    std::optional<platform::Event> handle(const platform::Event& event, const platform::HostWindow& window);

private:
    void navigate(Direction direction, std::uint64_t source);
    std::optional<platform::Event> handleScroll(const platform::Event& event);
    void endScrollGesture();
    void cancelWheelEnd();

    platform::MainLoop& loop_;
    platform::EventMonitors& monitors_;
    Navigate onNavigate_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<platform::EventMonitors::Token> monitor_;
    std::optional<double> lastNavigation_; // monotonic seconds
    double travelledX_ = 0;
    double travelledY_ = 0;
    bool ownsGesture_ = false;
    bool fromTrackpad_ = false;
    std::optional<platform::MainLoop::TimerId> wheelEnd_;
};

} // namespace calvora
