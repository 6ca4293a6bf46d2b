/*
 * Makes toolbar items and routes their clicks. Each button registers its identifier's action with
 * the shared ButtonTarget. Its click closure looks the action up there again at click time, so a
 * later registration for the same identifier changes what the button emits.
 */
#include "TreskNative/ToolbarBuilder.h"

#include "Platform/Desktop/SegmentedControl.h"
#include "TreskNative/ActionBridge.h"
#include "TreskNative/SearchDelegate.h"

namespace calvora {

ButtonTarget& ButtonTarget::shared()
{
    // Allocated once and never freed.
    static auto* target = new ButtonTarget;
    return *target;
}

void ButtonTarget::handleClick(const platform::ToolbarItem& item) const
{
    auto found = actions_.find(item.itemIdentifier());
    if (found != actions_.end())
        ActionBridge::emit(found->second, "");
}

void ControlToolbarItem::validate()
{
    ValidatedToolbarItem::validate();
    // Views that are not segmented controls keep their own enabled state.
    if (auto control = std::dynamic_pointer_cast<platform::SegmentedControl>(view))
        control->isEnabled = isEnabled;
}

namespace ToolbarBuilder {

std::shared_ptr<platform::ToolbarItem> makeButton(const std::string& identifier, const std::string& symbol,
                                                  const std::string& label, const std::string& action,
                                                  bool needsMessage)
{
    auto item = std::make_shared<ValidatedToolbarItem>(identifier);
    item->label = label;
    item->toolTip = label;
    platform::ControlImage image;
    // Without the symbol the button has no image, only its label.
    if (platform::makeSymbolImage(symbol, label, image))
        item->image = image;
    item->isBordered = true;
    item->action = [](platform::ToolbarItem& clicked) { ButtonTarget::shared().handleClick(clicked); };
    // A later button with the same identifier replaces this action.
    ButtonTarget::shared().registerAction(identifier, action);
    if (needsMessage) {
        // setDefault keeps any flag the host already set, so a button that needs a message starts
        // disabled only when no flag exists yet.
        ItemValidation::shared().setDefault(identifier, false);
        item->isEnabled = ItemValidation::shared().isEnabled(identifier);
    }
    return item;
}

std::shared_ptr<platform::ToolbarItem> makeGroup(
    const std::string& identifier, const std::string& label, bool needsMessage,
    const std::vector<std::tuple<std::string, std::string, std::string>>& members)
{
    auto group = std::make_shared<ValidatedToolbarItemGroup>(identifier);
    group->label = label;
    for (const auto& [symbol, memberLabel, action] : members)
        group->subitems.push_back(makeButton(action, symbol, memberLabel, action, needsMessage));
    if (!group->subitems.empty())
        group->image = group->subitems.front()->image;
    return group;
}

std::shared_ptr<platform::SearchToolbarItem> makeSearchItem(const std::string& identifier,
                                                            const std::string& placeholder)
{
    auto item = std::make_shared<platform::SearchToolbarItem>(identifier);
    item->searchField->delegate = [](platform::SearchField& field, const std::string& command) {
        return SearchDelegate::shared().control(field, command);
    };
    item->searchField->placeholderString = placeholder;
    return item;
}

} // namespace ToolbarBuilder
} // namespace calvora
