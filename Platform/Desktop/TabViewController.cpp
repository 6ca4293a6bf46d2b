/*
 * Keeps a tab view controller's list of tabs and its selected index, and passes its own appearance
 * on to the selected child only. Switching tabs while the controller is shown makes the old child
 * disappear before the new one appears. The controller's preferred size follows whichever child is
 * selected.
 */
#include "Platform/Desktop/TabViewController.h"

namespace platform {

void TabViewController::addTabViewItem(TabViewItem item)
{
    items_.push_back(std::move(item));
    if (selected_ < 0)
        setSelectedTabViewItemIndex(0);
}

void TabViewController::setSelectedTabViewItemIndex(int index)
{
    // Reselecting the current index returns early, so the child never gets a needless disappear
    // and appear pair.
    if (index < 0 || index >= static_cast<int>(items_.size()) || index == selected_)
        return;
    if (auto* old = selectedViewController(); old && isAppeared())
        old->disappear();
    // The index changes between the two hooks, so `selectedViewController()` returns the old child
    // above and the new one below.
    selected_ = index;
    if (auto* now = selectedViewController(); now && isAppeared())
        now->appear();
}

ViewController* TabViewController::selectedViewController() const
{
    if (selected_ < 0)
        return nullptr;
    return items_[static_cast<size_t>(selected_)].viewController.get();
}

ViewController::Size TabViewController::preferredSize() const
{
    if (auto* selected = selectedViewController())
        return selected->preferredContentSize;
    return preferredContentSize;
}

void TabViewController::viewDidAppear()
{
    if (auto* selected = selectedViewController())
        selected->appear();
}

void TabViewController::viewDidDisappear()
{
    if (auto* selected = selectedViewController())
        selected->disappear();
}

} // namespace platform
