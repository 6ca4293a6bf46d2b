/*
 * Keeps the status bar's items and routes presses on their buttons, either to the item's menu or
 * to its action. The bar owns the optional presenter and tells it of items added, changed or
 * removed, but only for items on the bar.
 */
#include "Platform/Desktop/StatusBar.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kMenuBarHeight = 22;
} // namespace

Rect StatusBarButton::bounds() const
{
    double width = 0;
    if (image)
        width += image->size.width;
    else if (symbolName)
        width += 16;
    // Runs without a font are measured in the default Font. For example, a 16-point image plus a
    // title 30 wide gives a width of 46.
    for (const auto& run : attributedTitle.runs)
        width += run.attachment ? run.attachment->bounds.width : run.font.value_or(Font{}).width(run.text);
    return {0, 0, width, kMenuBarHeight};
}

void StatusBarButton::performClick()
{
    if (item_.menu) {
        item_.popUpMenu();
        return;
    }
    if (action_) {
        auto action = action_; // the action may replace itself
        action();
    }
}

void StatusBarButton::mouseDown(EventType type, std::uint64_t modifierFlags)
{
    // An open menu tracks the mouse: a press anywhere but on one of its
    // items closes it and goes no further.
    if (auto open = item_.openMenu()) {
        open->dismiss();
        return;
    }
    // The event stays current while the menu opens or the action runs, so either can read the
    // button and modifiers.
    ScopedCurrentEvent current(Event{type, modifierFlags});
    if (item_.menu) {
        item_.popUpMenu();
        return;
    }
    // By default only a left press sends the action, so a right press on an item without a menu
    // does nothing.
    if (action_ && (actionMask_ & eventMask(type))) {
        auto action = action_;
        action();
    }
}

void StatusItem::popUpMenu()
{
    if (openMenu_ && openMenu_ != menu)
        openMenu_->dismiss(); // one menu tracks at a time
    openMenu_ = menu;
    openMenu_->popUp();
}

StatusBar& StatusBar::system()
{
    // The bar is allocated once and never deleted.
    static StatusBar* bar = new StatusBar();
    return *bar;
}

std::shared_ptr<StatusItem> StatusBar::statusItem(double length)
{
    items_.push_back(std::make_shared<StatusItem>(length));
    if (presenter_)
        presenter_->statusItemAdded(items_.back());
    return items_.back();
}

void StatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item)
{
    auto found = std::find(items_.begin(), items_.end(), item);
    // An item that is not on the bar is left alone, and the presenter is not told.
    if (found == items_.end())
        return;
    items_.erase(found);
    if (auto open = item->openMenu())
        open->dismiss(); // its menu goes with it
    if (presenter_)
        presenter_->statusItemRemoved(item);
}

void StatusBar::statusItemDidChange(const std::shared_ptr<StatusItem>& item)
{
    if (presenter_ && std::find(items_.begin(), items_.end(), item) != items_.end())
        presenter_->statusItemChanged(item);
}

void StatusBar::setPresenter(std::unique_ptr<StatusItemPresenter> presenter)
{
    presenter_ = std::move(presenter);
}

} // namespace platform
