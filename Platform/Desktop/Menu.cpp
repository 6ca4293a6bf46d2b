/*
 * Looks items up by title, skipping separators, and plays a user's choice: the menu closes first,
 * then the chosen item's action runs.
 */
#include "Platform/Desktop/Menu.h"

namespace platform {

std::optional<std::size_t> Menu::indexOfItem(std::string_view title) const
{
    for (std::size_t index = 0; index < items.size(); ++index)
        if (!items[index].isSeparator && items[index].title == title)
            return index;
    return std::nullopt;
}

bool Menu::choose(std::size_t index)
{
    if (!isOpen_ || index >= items.size() || !items[index].isChoosable())
        return false;
    isOpen_ = false;
    // A copy, because rebuilding `items` inside the action would otherwise destroy the function
    // while it runs.
    auto action = items[index].action; // the action may rebuild this menu
    action();
    return true;
}

} // namespace platform
