// A window toolbar of the desktop stand-in: its items come from a delegate
// (which items exist, the default and allowed arrangements, the items the
// user may not move); the user's arrangement, changed in the customisation
// palette, is saved under the toolbar's identifier and restored when a
// toolbar of that identifier is shown again. Items have a label, tool tip,
// image, enabled flag, an action or a view; item groups, menu items and
// search items add their parts. Validation asks each visible item to
// update its enabled state; it runs when the toolbar loads its items, when
// the user inserts one, when asked, and an item validates itself before it
// acts on a click, so its owner's flags apply whenever they were set.
// Main thread only.
#pragma once

#include "Platform/Desktop/ControlImage.h"
#include "Platform/Desktop/Menu.h"
#include "Platform/Desktop/SearchField.h"
#include "Platform/Desktop/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ToolbarItem {
public:
    explicit ToolbarItem(std::string identifier) : identifier_(std::move(identifier)) {}
    virtual ~ToolbarItem() = default;
    virtual std::string className() const { return "ToolbarItem"; }

    const std::string& itemIdentifier() const { return identifier_; }

    std::string label;
    std::string toolTip;
    std::optional<ControlImage> image;
    bool isBordered = false;
    bool isEnabled = true;
    // Target and action in one; a click runs it with the item.
    std::function<void(ToolbarItem&)> action;
    std::shared_ptr<View> view;
    // The members of an item group, shown as controls of their own.
    std::vector<std::shared_ptr<ToolbarItem>> subitems;
    bool isGroup = false;

    // The toolbar's validation: the stand-in's items keep their state.
    virtual void validate() {}
    // A user's click: validates the item, then refused (false) when it is
    // disabled or has no action.
    bool click();

private:
    std::string identifier_;
};

class MenuToolbarItem : public ToolbarItem {
public:
    using ToolbarItem::ToolbarItem;
    std::string className() const override { return "MenuToolbarItem"; }
    std::string title;
    bool showsIndicator = false;
    std::shared_ptr<Menu> menu;
};

class SearchToolbarItem : public ToolbarItem {
public:
    explicit SearchToolbarItem(std::string identifier)
        : ToolbarItem(std::move(identifier)), searchField(std::make_shared<SearchField>())
    {
    }
    std::string className() const override { return "SearchToolbarItem"; }
    std::shared_ptr<SearchField> searchField;
};

class Toolbar;

class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    virtual std::shared_ptr<ToolbarItem> itemForIdentifier(Toolbar& toolbar, const std::string& identifier,
                                                           bool willBeInserted) = 0;
    virtual std::vector<std::string> defaultItemIdentifiers(Toolbar& toolbar) = 0;
    virtual std::vector<std::string> allowedItemIdentifiers(Toolbar& toolbar) = 0;
    virtual std::vector<std::string> immovableItemIdentifiers(Toolbar& toolbar) = 0;
};

class Toolbar {
public:
    // The toolkit's own spacer items, which no delegate builds.
    static constexpr const char* kSpace = "space";
    static constexpr const char* kFlexibleSpace = "flexibleSpace";

    explicit Toolbar(std::string identifier) : identifier_(std::move(identifier)) {}

    const std::string& identifier() const { return identifier_; }
    // Held weakly, as the toolkit holds its delegate.
    ToolbarDelegate* delegate = nullptr;
    std::string displayMode = "default"; // "iconOnly", "iconAndLabel", "labelOnly"
    bool allowsUserCustomization = false;
    bool autosavesConfiguration = false;

    const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return items_; }
    // Builds the items of the saved arrangement (when autosaving and one was
    // saved) or of the delegate's default one; identifiers the delegate
    // does not build are dropped; then validates them. The window does this
    // when it shows the toolbar.
    void loadItems();
    // Asks every item to validate itself.
    void validateVisibleItems();
    int validationCount() const { return validations_; }

    // The customisation palette: open while customising; the user adds an
    // allowed item, removes an item or moves one; immovable items stay.
    void runCustomizationPalette() { customizing_ = true; }
    bool isCustomizing() const { return customizing_; }
    void endCustomization() { customizing_ = false; }
    bool insertItem(const std::string& identifier, std::size_t index);
    bool removeItem(std::size_t index);
    bool moveItem(std::size_t from, std::size_t to);

    // The saved arrangements by toolbar identifier (the host's defaults).
    static std::map<std::string, std::vector<std::string>>& savedConfigurations();

private:
    std::shared_ptr<ToolbarItem> makeItem(const std::string& identifier, bool willBeInserted);
    bool isImmovable(const std::string& identifier);
    void save();

    std::string identifier_;
    std::vector<std::shared_ptr<ToolbarItem>> items_;
    int validations_ = 0;
    bool customizing_ = false;
};

} // namespace platform
