// A popover of the desktop stand-in: a panel hanging from a control, with
// its hosted content, its content size, its closing behaviour and a
// delegate told before and after every close. Shown and closed in code or
// by the user (a click outside closes a transient popover). Nothing is
// drawn; the content's view tree is what it shows. Main thread only.
#pragma once

#include "Platform/Geometry.h"
#include "Platform/UI/HostingView.h"

#include <memory>
#include <optional>

namespace platform {

class Popover;
class StatusBarButton;

enum class PopoverBehavior {
    applicationDefined, // closes only when told
    transient,          // also closes when the user clicks outside it
    semitransient,      // closes on a click outside it, not outside the program
};

enum class RectEdge { minX, minY, maxX, maxY };

class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    virtual void popoverWillClose(Popover&) {}
    virtual void popoverDidClose(Popover&) {}
};

class Popover {
public:
    PopoverBehavior behavior = PopoverBehavior::applicationDefined;
    bool animates = true;
    PopoverDelegate* delegate = nullptr;
    Size contentSize;
    // What it shows: it appears with every show and disappears with every close.
    std::shared_ptr<ui::HostingView> content;

    // Shows it beside `rect` of `view`, on the preferred edge when there is
    // room. Showing a popover that is shown again only moves it.
    void show(Rect rect, const StatusBarButton& view, RectEdge preferredEdge);
    bool isShown() const { return isShown_; }
    // Closes it when shown, telling the delegate before and after; nothing
    // when it is not shown.
    void performClose();
    // The user clicks somewhere outside the popover.
    void clickOutside();

    // The popover's window takes the keyboard; it loses it on close.
    void makeKey() { isKey_ = isShown_; }
    bool isKey() const { return isKey_; }

    // Where it was last shown from.
    const StatusBarButton* anchorView() const { return anchorView_; }
    std::optional<Rect> anchorRect() const { return anchorRect_; }
    RectEdge preferredEdge() const { return preferredEdge_; }

private:
    bool isShown_ = false;
    bool isKey_ = false;
    const StatusBarButton* anchorView_ = nullptr;
    std::optional<Rect> anchorRect_;
    RectEdge preferredEdge_ = RectEdge::minY;
};

} // namespace platform
