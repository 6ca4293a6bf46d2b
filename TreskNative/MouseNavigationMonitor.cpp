/*
 * Filters one window's events for back and forward gestures. install registers a local monitor
 * whose closure holds only weak handles, so once the monitor or the window is gone it passes
 * events on untouched. handle routes each event by type. Side buttons and swipes go through
 * navigate and its debounce. Scroll events go to handleScroll, which gathers travel until
 * endScrollGesture reports it. Wheel events carry no end phase, so a main-loop timer ends their
 * gestures.
 */
#include "TreskNative/MouseNavigationMonitor.h"

#include <cmath>

namespace calvora {

using platform::Event;
using platform::EventType;

MouseNavigationMonitor::MouseNavigationMonitor(platform::MainLoop& loop, Navigate onNavigate,
                                               platform::EventMonitors& monitors)
    : loop_(loop), monitors_(monitors), onNavigate_(std::move(onNavigate))
{
}

MouseNavigationMonitor::~MouseNavigationMonitor() { remove(); }

void MouseNavigationMonitor::install(const std::shared_ptr<platform::HostWindow>& window)
{
    // Removing first keeps a single monitor installed and drops any pending wheel timer.
    remove();
    std::uint64_t mask = platform::eventMask(EventType::systemDefined) | platform::eventMask(EventType::scrollWheel)
                         | platform::eventMask(EventType::otherMouseDown) | platform::eventMask(EventType::otherMouseUp)
                         | platform::eventMask(EventType::swipe);
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<platform::HostWindow> weakWindow = window;
    monitor_ = monitors_.addLocalMonitor(mask, [this, alive, weakWindow](const Event& event) -> std::optional<Event> {
        auto held = weakWindow.lock();
        if (!alive.lock() || !held)
            return event;
        return handle(event, *held);
    });
}

void MouseNavigationMonitor::remove()
{
    cancelWheelEnd();
    if (monitor_)
        monitors_.removeMonitor(*monitor_);
    monitor_.reset();
}

void MouseNavigationMonitor::cancelWheelEnd()
{
    if (wheelEnd_)
        loop_.cancelTimer(*wheelEnd_);
    wheelEnd_.reset();
}

std::optional<Event> MouseNavigationMonitor::handle(const Event& event, const platform::HostWindow& window)
{
    // Events tied to another window pass on; events with no window count only while this window is
    // key.
    if (event.window) {
        if (*event.window != window.handle())
            return event;
    } else if (platform::WindowRegistry::shared().keyWindow() != window.handle()) {
        return event;
    }
    if (shouldIgnore && shouldIgnore(event))
        return event;

    switch (event.type) {
    case EventType::systemDefined: {
        if (event.subtype != kAuxiliaryMouseButtonsSubtype || (event.data1 != 8 && event.data1 != 16))
            return event;
        // Navigation fires when data2 is 0, with data1 8 going back and 16 going forward. Both
        // button values are swallowed whatever the sources are.
        if (event.data2 == 0 && sources.contains(Sources::sideButtons))
            navigate(event.data1 == 8 ? Direction::back : Direction::forward, Sources::sideButtons);
        return std::nullopt;
    }
    case EventType::otherMouseDown:
        // Downs of buttons 3 and 4 are swallowed so that only the matching up navigates.
        if (event.buttonNumber == 3 || event.buttonNumber == 4)
            return std::nullopt;
        return event;
    case EventType::otherMouseUp:
        if (event.buttonNumber != 3 && event.buttonNumber != 4)
            return event;
        if (sources.contains(Sources::sideButtons))
            navigate(event.buttonNumber == 3 ? Direction::back : Direction::forward, Sources::sideButtons);
        return std::nullopt;
    case EventType::swipe:
        if (sources.contains(Sources::trackpad) && event.deltaX >= 0.5) {
            navigate(Direction::back, Sources::trackpad);
            return std::nullopt;
        }
        if (sources.contains(Sources::trackpad) && event.deltaX <= -0.5) {
            navigate(Direction::forward, Sources::trackpad);
            return std::nullopt;
        }
        return event;
    case EventType::scrollWheel:
        return handleScroll(event);
    default:
        return event;
    }
}

void MouseNavigationMonitor::navigate(Direction direction, std::uint64_t source)
{
    // The monotonic clock: a wall clock set back must not hold every
    // gesture until it catches up.
    double now = loop_.clock().monotonic();
    // A report within kDebounce of the last one is dropped without moving the time mark. Scroll
    // gestures call onNavigate_ directly and skip this check.
    if (lastNavigation_ && now - *lastNavigation_ <= kDebounce)
        return;
    lastNavigation_ = now;
    if (onNavigate_)
        onNavigate_(direction, Sources{source});
}

std::optional<Event> MouseNavigationMonitor::handleScroll(const Event& event)
{
    // Momentum events are swallowed only when this monitor took the gesture.
    if (event.momentumPhase != platform::EventPhase::none)
        return ownsGesture_ ? std::nullopt : std::optional<Event>(event);
    if (std::isfinite(event.scrollingDeltaX))
        travelledX_ += event.scrollingDeltaX;
    if (std::isfinite(event.scrollingDeltaY))
        travelledY_ += event.scrollingDeltaY;
    bool hasPhase = event.phase != platform::EventPhase::none;
    fromTrackpad_ = hasPhase;
    // For example, 20 across and 7 down takes the gesture, since 20 is more than 17.5, but 9 down
    // would not, since that needs more than 22.5. Events before the threshold have already passed
    // on.
    if (!ownsGesture_ && std::abs(travelledX_) >= swipeTravel && std::abs(travelledX_) > 2.5 * std::abs(travelledY_)
        && sources.contains(hasPhase ? Sources::trackpad : Sources::wheel))
        ownsGesture_ = true;
    if (hasPhase) {
        if (event.phase & (platform::EventPhase::ended | platform::EventPhase::cancelled))
            endScrollGesture();
    } else {
        cancelWheelEnd();
        std::weak_ptr<bool> alive = alive_;
        // Each phaseless wheel event restarts the timer, so the gesture ends kWheelGestureEnd
        // after the last one.
        wheelEnd_ = loop_.addTimer(kWheelGestureEnd, [this, alive] {
            if (!alive.lock())
                return;
            wheelEnd_.reset();
            endScrollGesture();
        });
    }
    return ownsGesture_ ? std::nullopt : std::optional<Event>(event);
}

void MouseNavigationMonitor::endScrollGesture()
{
    cancelWheelEnd();
    double travelled = travelledX_;
    bool owned = ownsGesture_;
    bool trackpad = fromTrackpad_;
    // State is cleared before the callback, so a callback that feeds in new events starts a fresh
    // gesture.
    travelledX_ = travelledY_ = 0;
    ownsGesture_ = fromTrackpad_ = false;
    // Positive horizontal travel means back.
    if (owned && onNavigate_)
        onNavigate_(travelled > 0 ? Direction::back : Direction::forward,
                    Sources{trackpad ? Sources::trackpad : Sources::wheel});
}

} // namespace calvora
