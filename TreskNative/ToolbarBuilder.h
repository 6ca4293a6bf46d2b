// How the toolbar's plain items are made and how their clicks reach the
// host: buttons whose clicks emit their recorded action, item groups of
// such buttons, the search item with its delegate, and the item that
// hosts a control (whose control follows the item's enabled state).
// Main thread only.
#pragma once

#include "Platform/Desktop/Toolbar.h"
#include "TreskNative/ItemValidation.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace calvora {

// The click target of every button item: identifier to action name.
class ButtonTarget {
public:
    static ButtonTarget& shared();
    void registerAction(const std::string& identifier, const std::string& actionName)
    {
        actions_[identifier] = actionName;
    }
    // Emits the item's recorded action with an empty payload; nothing when none.
    void handleClick(const platform::ToolbarItem& item) const;
    const std::map<std::string, std::string>& actions() const { return actions_; }

private:
    std::map<std::string, std::string> actions_;
};

// An item whose view is a control: validation also enables or disables it.
class ControlToolbarItem : public ValidatedToolbarItem {
public:
    using ValidatedToolbarItem::ValidatedToolbarItem;
    std::string className() const override { return "ControlToolbarItem"; }
    void validate() override;
};

namespace ToolbarBuilder {

std::shared_ptr<platform::ToolbarItem> makeButton(const std::string& identifier, const std::string& symbol,
                                                  const std::string& label, const std::string& action,
                                                  bool needsMessage);
// Members: (symbol, label, action); each member's identifier is its action.
std::shared_ptr<platform::ToolbarItem> makeGroup(
    const std::string& identifier, const std::string& label, bool needsMessage,
    const std::vector<std::tuple<std::string, std::string, std::string>>& members);
std::shared_ptr<platform::SearchToolbarItem> makeSearchItem(const std::string& identifier,
                                                            const std::string& placeholder);

} // namespace ToolbarBuilder
} // namespace calvora
