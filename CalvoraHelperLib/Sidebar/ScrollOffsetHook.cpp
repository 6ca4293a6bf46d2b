#include "CalvoraHelperLib/Sidebar/ScrollOffsetHook.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace calvora {

namespace {
constexpr double kDeadBand = 0.5;
bool near(double a, double b) { return std::abs(a - b) <= kDeadBand; }

void cancel(platform::MainLoop& loop, std::optional<platform::MainLoop::TimerId>& timer)
{
    if (timer)
        loop.cancelTimer(*std::exchange(timer, std::nullopt));
}
} // namespace

ScrollOffsetHook::ScrollOffsetHook(platform::MainLoop& loop)
    : loop_(loop), self_(std::make_shared<ScrollOffsetHook*>(this))
{
}

ScrollOffsetHook::~ScrollOffsetHook()
{
    *self_ = nullptr;
    cancel(loop_, pending_);
    cancel(loop_, retry_);
}

void ScrollOffsetHook::attach(ScrollContainer* container)
{
    container_ = container;
    attemptScroll();
}

void ScrollOffsetHook::update(ScrollContainer* container, double target)
{
    // A target at the last report is that report coming back (the model's
    // redraw or the host's echo) while the grid is still the user's: the
    // user may have scrolled on meanwhile. Once the hook has moved the grid
    // for the host, that place is the host's again (see attemptScroll).
    const bool echo = lastReportedOffset_ && near(target, *lastReportedOffset_);
    const bool moved = !near(target, targetY) && !echo;
    targetY = target;
    if (container != container_)
        attach(container);
    else if (moved)
        attemptScroll();
}

void ScrollOffsetHook::attemptScroll()
{
    if (!container_)
        return;
    if (!(container_->documentHeight() >= kLaidOutHeight)) {
        // One attempt waits at a time; a redraw meanwhile leaves it be.
        if (retry_ || retryCount_ >= kMaximumRetries)
            return;
        ++retryCount_;
        retry_ = loop_.addTimer(kRetryDelay, [weak = std::weak_ptr<ScrollOffsetHook*>(self_)] {
            auto self = weak.lock();
            if (!self || !*self)
                return;
            (*self)->retry_.reset();
            (*self)->attemptScroll();
        });
        return;
    }
    retryCount_ = 0;
    cancel(loop_, retry_);
    const double maxY = std::max(container_->documentHeight() - container_->visibleHeight(), 0.0);
    const double target = std::isfinite(targetY) ? targetY : 0;
    const double y = std::max(std::min(maxY, target), 0.0);
    stoppedShort_ = target > maxY + kDeadBand;
    if (near(container_->offset(), y))
        return;
    lastReportedOffset_.reset(); // the grid leaves the place the report named
    // A trailing report still waiting names a place the host has just moved
    // the grid away from.
    cancel(loop_, pending_);
    container_->scrollTo(y);
}

void ScrollOffsetHook::containerDidScroll(ScrollSource source)
{
    if (!container_)
        return;
    if (source != ScrollSource::user) {
        // The hook's own scroll, or the container pulling its offset into a
        // shorter document or a taller viewport: the grid moved by itself,
        // which is never the user's, and a trailing report still waiting
        // names a place it has left.
        cancel(loop_, pending_);
        return;
    }
    // The user's place wins over a scroll to the target still waiting for
    // the document (the first one, or the host's).
    cancel(loop_, retry_);
    stoppedShort_ = false;
    if (!(hourHeight > 10))
        return;
    const double y = container_->offset();
    const double fraction = std::max(std::min(y / hourHeight, 24.0), 0.0);
    const double now = loop_.clock().monotonic();
    cancel(loop_, pending_);
    if (now - lastUserScrollTime_ >= kReportInterval) {
        lastUserScrollTime_ = now;
        report(fraction, y);
        return;
    }
    pending_ = loop_.addTimer(kReportInterval, [weak = std::weak_ptr<ScrollOffsetHook*>(self_), fraction, y] {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        ScrollOffsetHook& hook = **self;
        hook.pending_.reset();
        hook.lastUserScrollTime_ = hook.loop_.clock().monotonic();
        hook.report(fraction, y);
    });
}

void ScrollOffsetHook::containerDidLayOut()
{
    if (stoppedShort_)
        attemptScroll();
}

void ScrollOffsetHook::report(double fraction, double offset)
{
    lastReportedOffset_ = offset;
    if (onUserScroll)
        onUserScroll(fraction, offset);
}

} // namespace calvora
