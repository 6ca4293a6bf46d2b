// Keeps a scroll container at a target offset and reports the user's own
// scrolling: scrolls once the document is laid out (at least 500 points;
// up to 25 retries 0.04 s apart), and reports (fractional hour, offset) at
// most once per 16 ms plus a trailing report, on the main loop's monotonic
// clock. Only the moves the container takes from the user are reported,
// however soon they come after the hook's own (in the same turn, the same
// redraw); the hook's scrolls and the container pulling its offset into a
// changed document are not, and they drop a trailing report still waiting.
// The user's scroll drops a scroll to the target still waiting for the
// document. A scroll the document's end stopped short of its target goes
// on when a new layout makes the document taller. A redraw re-applies the target only when it moved for another
// reason than the hook's last report coming back (until the hook next
// scrolls for the host), so the user's scrolling is never fought and the
// host is always followed. Main thread only.
#pragma once

#include "Platform/MainLoop.h"
#include "Platform/UI/ScrollView.h"

#include <functional>
#include <memory>
#include <optional>

namespace calvora {

// The scroll container the hook drives (the grid's is a ScrollView); its
// owner tells the hook of every move, and who made it, through
// `containerDidScroll`.
using platform::ui::ScrollContainer;
using platform::ui::ScrollSource;

class ScrollOffsetHook {
public:
    static constexpr int kMaximumRetries = 25;
    static constexpr double kRetryDelay = 0.04;
    static constexpr double kReportInterval = 0.016;
    static constexpr double kLaidOutHeight = 500;

    explicit ScrollOffsetHook(platform::MainLoop& loop);
    ~ScrollOffsetHook();
    ScrollOffsetHook(const ScrollOffsetHook&) = delete;
    ScrollOffsetHook& operator=(const ScrollOffsetHook&) = delete;

    double targetY = 0;
    double hourHeight = 48;
    std::function<void(double fractionalHour, double offset)> onUserScroll;

    // The container the hook sits in (null: none yet); attaching tries to
    // scroll. The container must outlive the hook, or be replaced by null first.
    void attach(ScrollContainer* container);
    // A redraw of the grid: `target` becomes the target. The hook scrolls
    // to it when `container` is new (the grid was rebuilt), or when the
    // target moved by more than 0.5 points and is not the offset the hook
    // last reported, as long as the grid has stayed the user's since (the
    // host's position changed, not the user's).
    void update(ScrollContainer* container, double target);
    // Scrolls to the target, or retries later while the document is short.
    void attemptScroll();
    // The container's offset changed: by the user's scrolling, by the
    // hook's own scroll, or by the container itself (a new layout).
    void containerDidScroll(ScrollSource source);
    // The container took a new layout: a scroll to the target that stopped
    // short at the end of the document as it was (the host's new hour
    // height is drawn before it is laid out) goes on to the target.
    void containerDidLayOut();

    int retryCount() const { return retryCount_; }

private:
    void report(double fraction, double offset);

    platform::MainLoop& loop_;
    ScrollContainer* container_ = nullptr;
    int retryCount_ = 0;
    std::optional<platform::MainLoop::TimerId> retry_; // the next attempt while the document is short
    bool stoppedShort_ = false; // the last scroll for the target ended before it, at the document's end
    double lastUserScrollTime_ = -1e300; // on the monotonic clock
    std::optional<double> lastReportedOffset_;
    std::optional<platform::MainLoop::TimerId> pending_;
    std::shared_ptr<ScrollOffsetHook*> self_; // what scheduled work sees of the hook
};

} // namespace calvora
