/*
 * Keeps a scroll offset that stays between 0 and document minus visible height, along with those
 * two heights. `bind` stores reported sizes in `pendingLayout_` and posts one `layOut` to the
 * loop. `layOut` applies the sizes and pulls the offset back into range through `move`. Posted
 * tasks and node actions reach the view only through the weak `self_`, so once the view is
 * destroyed they do nothing.
 */
#include "Platform/UI/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

ScrollView::ScrollView(MainLoop& loop) : loop_(loop), self_(std::make_shared<ScrollView*>(this)) {}

ScrollView::~ScrollView()
{
    *self_ = nullptr;
}

void ScrollView::scrollTo(double y)
{
    if (std::isfinite(y))
        move(y, ScrollSource::program);
}

void ScrollView::move(double y, ScrollSource source)
{
    // With a document of 1000 and a viewport of 300, the offset stays within 0…700; a document
    // shorter than the viewport pins it at 0.
    const double maxY = std::max(document_ - visible_, 0.0);
    const double limited = std::clamp(y, 0.0, maxY);
    if (limited == offset_)
        return;
    objectWillChange.send();
    offset_ = limited;
    if (onScroll) {
        auto observer = onScroll;
        observer(source);
    }
}

void ScrollView::bind(ViewNode& node, double documentHeight, double visibleHeight)
{
    const std::pair<double, double> sizes{documentHeight, visibleHeight};
    const bool laidOut = !pendingLayout_ && document_ == documentHeight && visible_ == visibleHeight;
    // Only the first change posts a task; later changes just replace the pending sizes, which the
    // task reads when it runs.
    if (!laidOut && pendingLayout_ != sizes) {
        const bool scheduled = pendingLayout_.has_value();
        pendingLayout_ = sizes;
        if (!scheduled)
            loop_.post([weak = std::weak_ptr<ScrollView*>(self_)] {
                if (auto self = weak.lock(); self && *self)
                    (*self)->layOut();
            });
    }
    node.set("contentHeight", documentHeight).set("visibleHeight", visibleHeight).set("scrollOffset", offset_);
    node.actions.scroll = [weak = std::weak_ptr<ScrollView*>(self_)](double y) {
        if (auto self = weak.lock(); self && *self && std::isfinite(y))
            (*self)->move(y, ScrollSource::user);
    };
}

void ScrollView::layOutNow(double documentHeight, double visibleHeight)
{
    // A task already posted then finds nothing pending and returns.
    pendingLayout_ = std::pair{documentHeight, visibleHeight};
    layOut();
}

void ScrollView::layOut()
{
    if (!pendingLayout_)
        return;
    const bool changed = *pendingLayout_ != std::pair{document_, visible_};
    std::tie(document_, visible_) = *pendingLayout_;
    pendingLayout_.reset();
    // A shorter document or a taller viewport pulls the offset back into range.
    move(offset_, ScrollSource::layout);
    if (changed && onLayout) {
        auto observer = onLayout;
        observer();
    }
}

} // namespace platform::ui
