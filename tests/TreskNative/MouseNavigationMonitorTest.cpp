// Back and forward gestures on virtual time: side buttons, swipes, phased
// and phase-less scrolls, the debounce on the monotonic clock, the
// window and key-window rules and the owner's veto.
#include "TreskNative/MouseNavigationMonitor.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using platform::Event;
using platform::EventType;
using Direction = MouseNavigationMonitor::Direction;
using Sources = MouseNavigationMonitor::Sources;

// Each test gets its own loop on virtual time, its own monitor registry and a 1200×800 window. The
// fixture's monitor is already installed on that window, so tests start with it listening.
class MouseNavigationMonitorTest : public ::testing::Test {
protected:
    MouseNavigationMonitorTest() { monitor.install(window); }

    platform::TestLoop loop;
    platform::EventMonitors monitors;
    std::shared_ptr<platform::HostWindow> window =
        platform::WindowRegistry::shared().create(platform::Rect{0, 0, 1200, 800}, std::nullopt);
    std::vector<std::string> reports;
    // Declared after the loop, registry, window and reports, so all of them exist before the
    // monitor is built. Each report is recorded as "direction/raw sources value". The tests expect
    // 1 for side buttons, 2 for swipes and phased scrolls, and 4 for wheel travel.
    MouseNavigationMonitor monitor{loop,
                                   [this](Direction d, Sources s) {
                                       reports.push_back(std::string(d == Direction::back ? "back" : "forward") + "/"
                                                         + std::to_string(s.rawValue));
                                   },
                                   monitors};

    // Events are aimed at the fixture's window by default, which satisfies the window rule.
    Event event(EventType type)
    {
        Event e;
        e.type = type;
        e.window = window->handle();
        return e;
    }
    Event button(EventType type, int number)
    {
        auto e = event(type);
        e.buttonNumber = number;
        return e;
    }
    // The phase defaults to changed with no momentum. Passing 0 as the phase gives a phase-less
    // wheel event.
    Event scroll(double dx, double dy, std::uint32_t phase = platform::EventPhase::changed, std::uint32_t momentum = 0)
    {
        auto e = event(EventType::scrollWheel);
        e.scrollingDeltaX = dx;
        e.scrollingDeltaY = dy;
        e.phase = phase;
        e.momentumPhase = momentum;
        return e;
    }
    // "swallowed" or "passed" for each event in turn.
    std::vector<std::string> send(const std::vector<Event>& events)
    {
        std::vector<std::string> outcomes;
        for (const auto& e : events)
            outcomes.push_back(monitors.dispatch(e) ? "passed" : "swallowed");
        return outcomes;
    }
    using Texts = std::vector<std::string>;
};

TEST_F(MouseNavigationMonitorTest, SideButtonsReportOnReleaseAndSwallowBothHalves)
{
    // Button 4 means forward and button 3 means back. Both halves of a click are claimed, but only
    // the up half reports, so one click gives one report. Button 2 is not a navigation button and
    // passes.
    EXPECT_EQ(send({button(EventType::otherMouseDown, 4), button(EventType::otherMouseUp, 4),
                    button(EventType::otherMouseDown, 2), button(EventType::otherMouseUp, 2)}),
              (Texts{"swallowed", "swallowed", "passed", "passed"}));
    EXPECT_EQ(reports, Texts{"forward/1"});
}

TEST_F(MouseNavigationMonitorTest, SystemDefinedButtonEventsReportOnTheirUpHalf)
{
    auto aux = [&](std::int64_t data1, std::int64_t data2, std::int16_t subtype = 7) {
        auto e = event(EventType::systemDefined);
        e.subtype = subtype;
        e.data1 = data1;
        e.data2 = data2;
        return e;
    };
    // Only the subtype-7 events with data1 8 are claimed. Of those, the one with data2 0 is the up
    // half and reports back. data1 32, and anything with subtype 3, pass.
    EXPECT_EQ(send({aux(8, 1), aux(8, 0), aux(32, 0), aux(16, 0, 3)}),
              (Texts{"swallowed", "swallowed", "passed", "passed"}));
    EXPECT_EQ(reports, Texts{"back/1"});
}

TEST_F(MouseNavigationMonitorTest, ButtonAndSwipeReportsWithinTheDebounceAreDropped)
{
    send({button(EventType::otherMouseUp, 3)});
    // The repeat at 0.1 s is dropped, but the forward at 0.2 s is kept. So the debounce is longer
    // than 0.1 s and no longer than 0.2 s.
    loop.advance(0.1);
    send({button(EventType::otherMouseUp, 3)});
    loop.advance(0.1); // 0.2 after the first report
    send({button(EventType::otherMouseUp, 4)});
    EXPECT_EQ(reports, (Texts{"back/1", "forward/1"}));
}

TEST_F(MouseNavigationMonitorTest, AWallClockSetBackDoesNotHoldGestures)
{
    send({button(EventType::otherMouseUp, 3)});
    // Setting the wall clock back an hour does not block the swipe, because the debounce is
    // measured on monotonic time. A negative deltaX means forward.
    loop.manualClock().set(loop.manualClock().now() - 3600);
    loop.advance(0.2);
    auto swipe = event(EventType::swipe);
    swipe.deltaX = -0.6;
    send({swipe});
    EXPECT_EQ(reports, (Texts{"back/1", "forward/2"}));
}

TEST_F(MouseNavigationMonitorTest, SwipesNeedHalfAPointAndTheTrackpadSource)
{
    auto swipe = [&](double dx) {
        auto e = event(EventType::swipe);
        e.deltaX = dx;
        return e;
    };
    // 0.4 is under the half-point threshold.
    EXPECT_EQ(send({swipe(0.4)}), Texts{"passed"});
    monitor.sources = Sources{Sources::sideButtons | Sources::wheel};
    // Without the trackpad source, swipes pass while side buttons still work.
    EXPECT_EQ(send({swipe(1), button(EventType::otherMouseUp, 3)}), (Texts{"passed", "swallowed"}));
    monitor.sources = Sources{Sources::trackpad};
    loop.advance(1);
    // With only the trackpad source, the side button is still swallowed but gives no report. A
    // swipe of exactly 0.5 counts.
    EXPECT_EQ(send({button(EventType::otherMouseUp, 3), swipe(0.5)}), (Texts{"swallowed", "swallowed"}));
    EXPECT_EQ(reports, (Texts{"back/1", "back/2"}));
}

TEST_F(MouseNavigationMonitorTest, APhasedScrollMostlySidewaysIsClaimedAndReportsWhenItEnds)
{
    using platform::EventPhase::began;
    using platform::EventPhase::ended;
    // The travel is summed from the began event on: 8+12=20 sideways against 2+3=5 up, and 20
    // exceeds 2.5×5=12.5. So the monitor claims the second event and reports back when the scroll
    // ends.
    EXPECT_EQ(send({scroll(8, 2, began), scroll(12, 3), scroll(0, 0, ended), scroll(5, 0, 0, began)}),
              (Texts{"passed", "swallowed", "passed", "passed"}));
    EXPECT_EQ(reports, Texts{"back/2"}) << "momentum after the end passes through";
    reports.clear();
    EXPECT_EQ(send({scroll(8, 4, began), scroll(12, 6), scroll(0, 0, ended)}), (Texts{"passed", "passed", "passed"}));
    EXPECT_TRUE(reports.empty()) << "20 is not more than 2.5 × 10";
}

TEST_F(MouseNavigationMonitorTest, APhaseLessWheelTravelEndsAfterAFifthOfASecond)
{
    // -10 then -6 adds up to 16 sideways, and the monitor claims the gesture from the second
    // event. Nothing is reported until the scrolling has been idle for a fifth of a second.
    EXPECT_EQ(send({scroll(-10, 0, 0), scroll(-6, 1, 0)}), (Texts{"passed", "swallowed"}));
    loop.advance(0.19);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(send({scroll(0, 0, 0, platform::EventPhase::changed)}), Texts{"swallowed"}) << "momentum of an owned gesture";
    loop.advance(0.2);
    EXPECT_EQ(reports, Texts{"forward/4"});
    monitor.sources = Sources{Sources::trackpad};
    send({scroll(-20, 0, 0)});
    loop.advance(0.2);
    EXPECT_EQ(reports.size(), 1u) << "wheel travel needs the wheel source";
}

TEST_F(MouseNavigationMonitorTest, OtherWindowsAndTheOwnersVetoPassUntouched)
{
    auto elsewhere = button(EventType::otherMouseUp, 3);
    // An event in another window passes. An event with no window is claimed only while the
    // fixture's window is key.
    elsewhere.window = window->handle() + 0x10;
    auto nowhere = button(EventType::otherMouseUp, 3);
    nowhere.window.reset();
    EXPECT_EQ(send({elsewhere, nowhere}), (Texts{"passed", "passed"}));
    platform::WindowRegistry::shared().setKeyWindow(window->handle());
    EXPECT_EQ(send({nowhere}), Texts{"swallowed"});
    platform::WindowRegistry::shared().setKeyWindow(std::nullopt);
    // The owner's veto lets vetoed events pass unclaimed and unreported.
    monitor.shouldIgnore = [](const Event& e) { return e.type == EventType::scrollWheel; };
    EXPECT_EQ(send({scroll(30, 0), scroll(0, 0, platform::EventPhase::ended)}), (Texts{"passed", "passed"}));
    EXPECT_EQ(reports, Texts{"back/1"});
}

TEST_F(MouseNavigationMonitorTest, ARemovedMonitorSeesNothing)
{
    monitor.remove();
    EXPECT_EQ(monitors.monitorCount(), 0u);
    EXPECT_EQ(send({button(EventType::otherMouseUp, 3)}), Texts{"passed"});
    // Installing a second time still leaves exactly one monitor registered.
    monitor.install(window);
    monitor.install(window);
    EXPECT_EQ(monitors.monitorCount(), 1u);
}

} // namespace
} // namespace calvora
