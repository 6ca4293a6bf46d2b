/*
 * Shows and closes the popover. The content appears on the first show and disappears on close, and
 * the delegate is told before and after the shown flag changes.
 */
#include "Platform/Desktop/Popover.h"

namespace platform {

void Popover::show(Rect rect, const StatusBarButton& view, RectEdge preferredEdge)
{
    anchorRect_ = rect;
    anchorView_ = &view;
    preferredEdge_ = preferredEdge;
    // The anchor is stored even when the popover is already shown, so a repeated show only moves
    // it.
    if (isShown_)
        return;
    isShown_ = true;
    if (content)
        content->appear();
}

void Popover::performClose()
{
    if (!isShown_)
        return;
    if (delegate)
        delegate->popoverWillClose(*this);
    isShown_ = false;
    isKey_ = false;
    if (content)
        content->disappear();
    if (delegate)
        delegate->popoverDidClose(*this);
}

void Popover::clickOutside()
{
    if (behavior != PopoverBehavior::applicationDefined)
        performClose();
}

} // namespace platform
