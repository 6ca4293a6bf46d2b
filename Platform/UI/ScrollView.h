// A scroll view of the view layer: a viewport of some visible height over a
// document, and the offset of the document shown at the viewport's top. The
// view function that shows it reports the laid-out sizes at each evaluation
// (`bind`); they take effect on the loop's next turn, as a toolkit lays out
// after its update, so a new scroll view is 0 points tall until then. The
// offset moves by `scrollTo` (the program), by its node's "scroll" action
// (the user) or by a new layout pulling it into range, always within
// 0…document − visible; `onScroll` hears of every move and of who made it,
// and the hosting view evaluates again to show it. A HostingView keeps one
// per id (`HostingView::scrollView`). Main thread only.
#pragma once

#include "Platform/MainLoop.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/ViewNode.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {

// Who moved a scroll container's offset.
enum class ScrollSource {
    program, // `scrollTo`
    user,    // the user's scrolling
    layout,  // a shorter document or a taller viewport pulled the offset into range
};

// What a program needs of a scroll container to keep it at an offset.
class ScrollContainer {
public:
    virtual ~ScrollContainer() = default;
    virtual double documentHeight() const = 0; // 0 while not laid out
    virtual double visibleHeight() const = 0;
    virtual double offset() const = 0;
    virtual void scrollTo(double y) = 0; // observers hear of it as the program's move
};

class ScrollView final : public StateObject, public ScrollContainer {
public:
    explicit ScrollView(MainLoop& loop);
    ~ScrollView() override;
    ScrollView(const ScrollView&) = delete;
    ScrollView& operator=(const ScrollView&) = delete;

    double documentHeight() const override { return document_; }
    double visibleHeight() const override { return visible_; }
    double offset() const override { return offset_; }
    // The program's scroll; a y that is not a finite number moves nothing.
    void scrollTo(double y) override;

    // Called after every move of the offset, with who made it.
    std::function<void(ScrollSource)> onScroll;
    // Called once a layout of other sizes took effect, after the move it
    // made, if any: a taller document may now reach further.
    std::function<void()> onLayout;

    // Makes `node` show this scroll view: its document and viewport heights
    // (laid out on the loop's next turn when they changed), the attributes
    // "contentHeight", "visibleHeight" and "scrollOffset", and the "scroll"
    // action that stands for the user's scrolling.
    void bind(ViewNode& node, double documentHeight, double visibleHeight);
    // Takes the sizes at once, for content that lays itself out while it is
    // built (a lazy stack, LazyVStack.h); the offset is pulled into range.
    void layOutNow(double documentHeight, double visibleHeight);

private:
    void layOut();
    void move(double y, ScrollSource source);

    MainLoop& loop_;
    double document_ = 0;
    double visible_ = 0;
    double offset_ = 0;
    std::optional<std::pair<double, double>> pendingLayout_;
    std::shared_ptr<ScrollView*> self_; // what scheduled work and node actions see of the view
};

} // namespace platform::ui
