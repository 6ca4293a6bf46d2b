/*
 * Builds toolbar items through the delegate and keeps them in display order. While the
 * customisation palette is open, the user may insert, remove and move items. When autosaving is
 * on, the resulting identifier list goes into a process-wide map keyed by the toolbar's
 * identifier. `loadItems` reads that map back, so a later toolbar with the same identifier
 * restores the arrangement. Spacer identifiers are built here rather than by the delegate.
 */
#include "Platform/Desktop/Toolbar.h"

#include <algorithm>

namespace platform {

bool ToolbarItem::click()
{
    validate();
    if (!isEnabled || !action)
        return false;
    action(*this);
    return true;
}

std::map<std::string, std::vector<std::string>>& Toolbar::savedConfigurations()
{
    // Allocated once and never deleted, so the map is never destroyed and outlives every toolbar.
    static auto* saved = new std::map<std::string, std::vector<std::string>>;
    return *saved;
}

std::shared_ptr<ToolbarItem> Toolbar::makeItem(const std::string& identifier, bool willBeInserted)
{
    if (identifier == kSpace || identifier == kFlexibleSpace)
        return std::make_shared<ToolbarItem>(identifier);
    // Without a delegate, any non-spacer identifier yields null, which callers treat as an item to
    // drop or refuse.
    return delegate ? delegate->itemForIdentifier(*this, identifier, willBeInserted) : nullptr;
}

void Toolbar::loadItems()
{
    items_.clear();
    if (!delegate)
        return;
    std::vector<std::string> identifiers;
    auto saved = savedConfigurations().find(identifier_);
    // A saved arrangement is used only while autosaving is on; otherwise the delegate's default
    // list is used even if one was saved.
    if (autosavesConfiguration && saved != savedConfigurations().end())
        identifiers = saved->second;
    else
        identifiers = delegate->defaultItemIdentifiers(*this);
    for (const auto& identifier : identifiers)
        if (auto item = makeItem(identifier, true))
            items_.push_back(std::move(item));
    validateVisibleItems();
}

void Toolbar::validateVisibleItems()
{
    // Counted before the items are walked, so an empty toolbar still counts a validation.
    ++validations_;
    for (const auto& item : items_) {
        item->validate();
        for (const auto& subitem : item->subitems)
            subitem->validate();
    }
}

bool Toolbar::isImmovable(const std::string& identifier)
{
    if (!delegate)
        return false;
    auto immovable = delegate->immovableItemIdentifiers(*this);
    return std::find(immovable.begin(), immovable.end(), identifier) != immovable.end();
}

bool Toolbar::insertItem(const std::string& identifier, std::size_t index)
{
    if (!customizing_ || !delegate || index > items_.size())
        return false;
    auto allowed = delegate->allowedItemIdentifiers(*this);
    if (std::find(allowed.begin(), allowed.end(), identifier) == allowed.end())
        return false;
    bool spacer = identifier == kSpace || identifier == kFlexibleSpace;
    // Spacers may repeat; any other identifier already present is refused before the delegate is
    // asked to build it.
    bool present = std::any_of(items_.begin(), items_.end(),
                               [&](const auto& item) { return item->itemIdentifier() == identifier; });
    if (present && !spacer)
        return false; // an item appears once
    auto item = makeItem(identifier, true);
    if (!item)
        return false;
    // An index equal to `items_.size()` appends; larger indexes were refused above.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    save();
    validateVisibleItems();
    return true;
}

bool Toolbar::removeItem(std::size_t index)
{
    // Immovability goes by the identifier of the item at the index, so removal by index may still
    // refuse it.
    if (!customizing_ || index >= items_.size() || isImmovable(items_[index]->itemIdentifier()))
        return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    save();
    return true;
}

bool Toolbar::moveItem(std::size_t from, std::size_t to)
{
    if (!customizing_ || from >= items_.size() || to >= items_.size() || isImmovable(items_[from]->itemIdentifier()))
        return false;
    // Erasing first and then inserting at `to` makes `to` the item's final index: moving 0 to 2 in
    // [a,b,c] gives [b,c] and then [b,c,a].
    auto item = items_[from];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
    save();
    return true;
}

void Toolbar::save()
{
    // Without autosaving the arrangement changes in memory only, and the next `loadItems` falls
    // back to the delegate's default.
    if (!autosavesConfiguration)
        return;
    std::vector<std::string> identifiers;
    for (const auto& item : items_)
        identifiers.push_back(item->itemIdentifier());
    savedConfigurations()[identifier_] = std::move(identifiers);
}

} // namespace platform
