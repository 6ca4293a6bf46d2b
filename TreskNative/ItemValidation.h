// The process-wide table of toolbar items' enabled flags by identifier,
// filled by the host, and the toolbar item classes that take their enabled
// state from it whenever the toolbar validates them. An identifier without
// a flag counts as enabled. Main thread only.
#pragma once

#include "Platform/Desktop/Toolbar.h"

#include <map>
#include <string>

namespace calvora {

class ItemValidation {
public:
    // Made on first use, never destroyed.
    static ItemValidation& shared();

    void set(const std::string& identifier, bool enabled) { enabled_[identifier] = enabled; }
    // Only when the identifier has no flag yet.
    void setDefault(const std::string& identifier, bool enabled) { enabled_.try_emplace(identifier, enabled); }
    bool isEnabled(const std::string& identifier) const;
    const std::map<std::string, bool>& flags() const { return enabled_; }

private:
    std::map<std::string, bool> enabled_;
};

// Items whose validation reads the table alone.
class ValidatedToolbarItem : public platform::ToolbarItem {
public:
    using ToolbarItem::ToolbarItem;
    std::string className() const override { return "ValidatedToolbarItem"; }
    void validate() override { isEnabled = ItemValidation::shared().isEnabled(itemIdentifier()); }
};

class ValidatedToolbarItemGroup : public platform::ToolbarItem {
public:
    explicit ValidatedToolbarItemGroup(std::string identifier) : ToolbarItem(std::move(identifier)) { isGroup = true; }
    std::string className() const override { return "ValidatedToolbarItemGroup"; }
    void validate() override { isEnabled = ItemValidation::shared().isEnabled(itemIdentifier()); }
};

class ValidatedMenuToolbarItem : public platform::MenuToolbarItem {
public:
    using MenuToolbarItem::MenuToolbarItem;
    std::string className() const override { return "ValidatedMenuToolbarItem"; }
    void validate() override { isEnabled = ItemValidation::shared().isEnabled(itemIdentifier()); }
};

} // namespace calvora
