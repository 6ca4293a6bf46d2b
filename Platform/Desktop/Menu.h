// Menus of the desktop stand-in: a list of items (title or styled title,
// key equivalent, tick state, image, enabled flag, separators, a value the
// owner attaches) that pops up, tracks the user until an item is chosen or
// the menu is dismissed, and runs the chosen item's action. Nothing is drawn:
// a test or the automation interface acts as the user. Main thread only.
#pragma once

#include "Platform/Desktop/AttributedString.h"
#include "Platform/Desktop/Event.h"
#include "Platform/Image.h"

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Menu;

enum class ControlState { off, on, mixed };

struct MenuItem {
    // Names the item's role in its menu ("quit"), the same in every menu the
    // owner builds for it; empty for none.
    std::string identifier;
    std::string title;
    // Drawn instead of the title when set.
    std::optional<AttributedString> attributedTitle;
    // The key that chooses the item with the modifiers of the mask held
    // ("," with Command); empty for none.
    std::string keyEquivalent;
    std::uint64_t keyEquivalentModifierMask = ModifierFlags::command;
    ControlState state = ControlState::off;
    // The item switches a setting on and off: its tick has a place also
    // while the state is off.
    bool isToggle = false;
    // A named system symbol ("video.fill") or a drawn image.
    std::optional<std::string> symbolName;
    std::optional<Image> image;
    bool isEnabled = true;
    bool isSeparator = false;
    std::any representedObject;
    std::function<void()> action;
    std::shared_ptr<Menu> submenu;

    static MenuItem separator()
    {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
    // Whether the user can choose it: enabled, not a separator, with an action.
    bool isChoosable() const { return isEnabled && !isSeparator && action != nullptr; }
};

class Menu {
public:
    // On: the menu enables and disables items itself before it shows. The
    // stand-in has no responder chain to ask, so it leaves them as set.
    bool autoenablesItems = true;
    std::vector<MenuItem> items;

    void addItem(MenuItem item) { items.push_back(std::move(item)); }
    // The first item with this title, none when there is none.
    std::optional<std::size_t> indexOfItem(std::string_view title) const;

    // The menu opens and tracks the user.
    void popUp() { isOpen_ = true; }
    bool isOpen() const { return isOpen_; }
    // The user chooses the item at `index`: the menu closes, then the item's
    // action runs. False, and the menu stays open, when the item cannot be
    // chosen (disabled, a separator, no action, no such index).
    bool choose(std::size_t index);
    // The user closes the menu without choosing (Escape, a click elsewhere).
    void dismiss() { isOpen_ = false; }

private:
    bool isOpen_ = false;
};

} // namespace platform
