// The system menu bar's status area: items with a button (an image, a
// styled title, an action sent on chosen mouse buttons) and an optional menu
// that a click opens instead of the action. Nothing is drawn; the items keep
// what the bar would show, and a test or the automation interface presses
// the button as the user would. A presenter may show the items on the
// desktop as well (the status area on the session bus). Main thread only.
#pragma once

#include "Platform/Desktop/AttributedString.h"
#include "Platform/Desktop/Event.h"
#include "Platform/Geometry.h"
#include "Platform/Desktop/Menu.h"
#include "Platform/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ImageScaling { proportionallyDown, axesIndependently, none, proportionallyUpOrDown };
enum class ImagePosition { noImage, imageOnly, imageLeft, imageRight, imageBelow, imageAbove, imageOverlaps, imageLeading, imageTrailing };

class StatusItem;

class StatusBarButton {
public:
    // The image, its size in points and template flag (the bar draws a
    // template's shape in its own colour); or a named system symbol.
    std::optional<Image> image;
    std::optional<std::string> symbolName;
    std::string accessibilityDescription;
    ImageScaling imageScaling = ImageScaling::proportionallyDown;
    ImagePosition imagePosition = ImagePosition::noImage;
    AttributedString attributedTitle;
    // Draws `image` afresh at another number of pixels per point, for a
    // status area that wants other pixel sizes; unset: `image` is scaled.
    std::function<std::optional<Image>(double scale)> imageSource;

    // The button's own rectangle: the menu bar's height, the width its image
    // and title take.
    Rect bounds() const;

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // The mouse events that send the action (eventMask bits); left button
    // down by default.
    void sendActionOn(std::uint64_t mask) { actionMask_ = mask; }
    std::uint64_t actionMask() const { return actionMask_; }

    // As a click in code: opens the item's menu when it has one, else sends
    // the action with whatever event is current.
    void performClick();
    // The user presses a mouse button on it: while the item's menu is open
    // the press only closes it; else the menu opens when the item has one;
    // otherwise, when the button acts on that kind of event, the action runs
    // with the event current.
    void mouseDown(EventType type, std::uint64_t modifierFlags = 0);

private:
    friend class StatusItem;
    explicit StatusBarButton(StatusItem& item) : item_(item) {}
    StatusItem& item_;
    std::function<void()> action_;
    std::uint64_t actionMask_ = eventMask(EventType::leftMouseDown);
};

class StatusItem {
public:
    // As wide as its content.
    static constexpr double variableLength = -1;

    explicit StatusItem(double length) : length_(length), button_(*this) {}
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    double length() const { return length_; }
    StatusBarButton* button() { return &button_; }
    const StatusBarButton* button() const { return &button_; }

    // While set, a click on the button opens this menu instead of sending
    // the button's action.
    std::shared_ptr<Menu> menu;
    // The menu that a click opened and that is still open, if any.
    std::shared_ptr<Menu> openMenu() const { return openMenu_ && openMenu_->isOpen() ? openMenu_ : nullptr; }
    // The menu a secondary click shows, for a status area that draws menus
    // itself: kept current by the item's owner.
    std::shared_ptr<Menu> contextMenu;

private:
    friend class StatusBarButton;
    void popUpMenu();

    double length_;
    StatusBarButton button_;
    std::shared_ptr<Menu> openMenu_;
};

// Shows the bar's items somewhere besides memory. Told of every item added,
// changed (image, title, context menu) and removed; main thread.
class StatusItemPresenter {
public:
    virtual ~StatusItemPresenter() = default;
    virtual void statusItemAdded(const std::shared_ptr<StatusItem>& item) = 0;
    virtual void statusItemChanged(const std::shared_ptr<StatusItem>& item) = 0;
    virtual void statusItemRemoved(const std::shared_ptr<StatusItem>& item) = 0;
};

class StatusBar {
public:
    // The menu bar of the program's screen.
    static StatusBar& system();

    std::shared_ptr<StatusItem> statusItem(double length);
    // Takes the item off the bar; a menu it opened closes.
    void removeStatusItem(const std::shared_ptr<StatusItem>& item);
    // The items shown, oldest first.
    const std::vector<std::shared_ptr<StatusItem>>& items() const { return items_; }

    // The owner changed what `item` shows: the presenter, if any, shows it anew.
    void statusItemDidChange(const std::shared_ptr<StatusItem>& item);
    // Items added from now on are also shown by `presenter`; none keeps them
    // in memory only. Replacing a presenter drops the old one (which takes
    // its items off the desktop).
    void setPresenter(std::unique_ptr<StatusItemPresenter> presenter);
    StatusItemPresenter* presenter() const { return presenter_.get(); }

private:
    std::vector<std::shared_ptr<StatusItem>> items_;
    std::unique_ptr<StatusItemPresenter> presenter_;
};

} // namespace platform
