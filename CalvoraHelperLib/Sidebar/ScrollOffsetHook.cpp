#include "CalvoraHelperLib/Sidebar/ScrollOffsetHook.h"

#include <algorithm>
#include <cmath>

namespace calvora {

ScrollOffsetHook::ScrollOffsetHook(platform::MainLoop& loop)
    : loop_(loop), self_(std::make_shared<ScrollOffsetHook*>(this))
{
}

ScrollOffsetHook::~ScrollOffsetHook()
{
    *self_ = nullptr;
    if (pending_)
        loop_.cancelTimer(*pending_);
}

void ScrollOffsetHook::attach(ScrollContainer* container)
{
    container_ = container;
    attemptScroll();
}

void ScrollOffsetHook::attemptScroll()
{
    if (!container_)
        return;
    if (!(container_->documentHeight() >= kLaidOutHeight)) {
        if (retryCount_ >= kMaximumRetries)
            return;
        ++retryCount_;
        loop_.addTimer(kRetryDelay, [weak = std::weak_ptr<ScrollOffsetHook*>(self_)] {
            if (auto self = weak.lock(); self && *self)
                (*self)->attemptScroll();
        });
        return;
    }
    retryCount_ = 0;
    const double maxY = std::max(container_->documentHeight() - container_->visibleHeight(), 0.0);
    const double target = std::isfinite(targetY) ? targetY : 0;
    const double y = std::max(std::min(maxY, target), 0.0);
    if (std::abs(container_->offset() - y) <= 0.5)
        return;
    isProgrammatic_ = true;
    container_->scrollTo(y);
    loop_.post([weak = std::weak_ptr<ScrollOffsetHook*>(self_)] {
        if (auto self = weak.lock(); self && *self)
            (*self)->isProgrammatic_ = false;
    });
}

void ScrollOffsetHook::containerDidScroll()
{
    if (isProgrammatic_ || !container_ || !(hourHeight > 10))
        return;
    const double y = container_->offset();
    const double fraction = std::max(std::min(y / hourHeight, 24.0), 0.0);
    const double now = loop_.clock().now();
    if (pending_) {
        loop_.cancelTimer(*pending_);
        pending_.reset();
    }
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
        if (hook.isProgrammatic_)
            return;
        hook.lastUserScrollTime_ = hook.loop_.clock().now();
        hook.report(fraction, y);
    });
}

void ScrollOffsetHook::report(double fraction, double offset)
{
    if (onUserScroll)
        onUserScroll(fraction, offset);
}

} // namespace calvora
