// The desktop stand-in's objects as automation surfaces: a status item (its
// button with image, title runs and description, clicked as a user would,
// with Control held or with the right button), a menu while it is open (its
// items as nodes; clicking one chooses it) and a popover while it is shown
// (its hosted content). Each surface reads its object through a getter, so
// it follows the object being replaced or going away. Main thread only.
#pragma once

#include "Platform/Desktop/Menu.h"
#include "Platform/Desktop/Popover.h"
#include "Platform/Desktop/StatusBar.h"
#include "Platform/UI/Automation.h"

#include <functional>
#include <memory>

namespace platform {

// The status item's button as one node: kind "button", its accessibility
// description as label, the symbol when it has one; children: an image
// node ("statusItemImage", with "template", "width", "height") and one
// node per title run (a text with its font, or an image with its width).
ui::ViewNode statusItemNode(const StatusItem& item);
// The menu as a "menu" node of "menuItem" nodes (a disabled item disabled,
// "state" on or mixed, "keyEquivalent", the symbol) and dividers; clicking
// an item chooses it in `menu`.
ui::ViewNode menuNode(const std::shared_ptr<Menu>& menu);

// Actions: "click" (with "modifiers":["control"] a Control-click),
// "rightClick" and "secondaryClick" (the right button), on any node of its
// tree, which lists them; other actions it refuses as a tree does.
ui::AutomationSurface statusItemSurface(std::function<std::shared_ptr<StatusItem>()> item);
// Shown while the menu is open; a menu surface (an action on another
// surface closes it). Action "close": the menu is dismissed.
ui::AutomationSurface menuSurface(std::function<std::shared_ptr<Menu>()> menu);
// Shown while the popover is; its content's tree and presentation (a
// context menu goes when the popover closes). Action
// "close": a click outside it.
ui::AutomationSurface popoverSurface(std::function<std::shared_ptr<Popover>()> popover);

} // namespace platform
