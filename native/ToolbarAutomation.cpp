/*
 * Exposes the toolbar to automation in two forms. toolbarState serialises the items, controls,
 * menus, validation flags, saved configuration and manager counts as JSON. toolbarTree builds view
 * nodes whose actions drive the real items: clicking, typing, pressing return, choosing segments
 * and choosing menu entries. Nodes hold weak references, so acting on a tree that outlives its
 * item does nothing. Ids are the item identifier with ".index" appended at each segment or menu
 * level, and toolbarSurface pairs the tree with a perform that validates items and then handles
 * only customisation actions.
 */
#include "native/ToolbarAutomation.h"

#include "Platform/Desktop/DesktopAutomation.h"
#include "Platform/Desktop/SegmentedControl.h"
#include "TreskNative/ItemValidation.h"

#include <charconv>

namespace calvora {

using rpc::AnyCodable;
using rpc::JSONDict;
using rpc::JSONList;

namespace {

AnyCodable imageJSON(const std::optional<platform::ControlImage>& image)
{
    // Without an image the result is an empty AnyCodable. Description and template are always
    // written; the other keys appear only when set.
    if (!image)
        return AnyCodable();
    JSONDict json{{"description", image->accessibilityDescription}, {"template", image->isTemplate}};
    if (!image->symbolName.empty())
        json.emplace("symbol", image->symbolName);
    if (!image->drawing.empty())
        json.emplace("drawing", image->drawing);
    if (image->pointSize > 0)
        json.emplace("pointSize", image->pointSize);
    if (!image->weight.empty())
        json.emplace("weight", image->weight);
    if (!image->paletteColor.empty())
        json.emplace("color", image->paletteColor);
    return json;
}

AnyCodable menuJSON(const std::shared_ptr<platform::Menu>& menu)
{
    // Submenus are serialised recursively; a separator becomes {"separator": true} alone, and the
    // colour comes only from the attributed title's first run.
    if (!menu)
        return AnyCodable();
    JSONList items;
    for (const auto& item : menu->items) {
        if (item.isSeparator) {
            items.emplace_back(JSONDict{{"separator", true}});
            continue;
        }
        JSONDict json{{"title", item.title}, {"enabled", item.isEnabled}};
        if (item.attributedTitle && !item.attributedTitle->runs.empty()
            && item.attributedTitle->runs.front().foregroundColor)
            json.emplace("color", *item.attributedTitle->runs.front().foregroundColor);
        if (item.symbolName)
            json.emplace("symbol", *item.symbolName);
        if (item.submenu)
            json.emplace("submenu", menuJSON(item.submenu));
        items.emplace_back(std::move(json));
    }
    return items;
}

AnyCodable controlJSON(const std::shared_ptr<platform::View>& view)
{
    auto control = std::dynamic_pointer_cast<platform::SegmentedControl>(view);
    // A view that is not a segmented control contributes only its class name.
    if (!control)
        return view ? AnyCodable(JSONDict{{"className", view->className()}}) : AnyCodable();
    JSONList segments;
    for (const auto& segment : control->segments)
        segments.emplace_back(JSONDict{{"label", segment.label},
                                       {"image", imageJSON(segment.image)},
                                       {"toolTip", segment.toolTip},
                                       {"enabled", segment.isEnabled}});
    // The table is indexed by the tracking mode's integer value, so its order follows that of the
    // enum.
    static const char* const kTracking[] = {"selectOne", "selectAny", "momentary"};
    return JSONDict{{"className", control->className()},
                    {"enabled", control->isEnabled},
                    {"selectedSegment", static_cast<std::int64_t>(control->selectedSegment)},
                    {"trackingMode", kTracking[static_cast<int>(control->trackingMode)]},
                    {"segments", std::move(segments)}};
}

AnyCodable itemJSON(const platform::ToolbarItem& item)
{
    JSONDict json{{"id", item.itemIdentifier()},     {"className", item.className()}, {"label", item.label},
                  {"toolTip", item.toolTip},         {"image", imageJSON(item.image)}, {"bordered", item.isBordered},
                  {"enabled", item.isEnabled}};
    if (item.view)
        json.emplace("control", controlJSON(item.view));
    // Menu and search items add their own fields, and subitems are serialised recursively.
    if (const auto* menuItem = dynamic_cast<const platform::MenuToolbarItem*>(&item)) {
        json.emplace("title", menuItem->title);
        json.emplace("showsIndicator", menuItem->showsIndicator);
        json.emplace("menu", menuJSON(menuItem->menu));
    }
    if (const auto* search = dynamic_cast<const platform::SearchToolbarItem*>(&item))
        json.emplace("searchField", JSONDict{{"text", search->searchField->stringValue},
                                             {"placeholder", search->searchField->placeholderString}});
    if (!item.subitems.empty()) {
        JSONList subitems;
        for (const auto& subitem : item.subitems)
            subitems.push_back(itemJSON(*subitem));
        json.emplace("subitems", std::move(subitems));
    }
    return json;
}

namespace ui = platform::ui;

std::string indexText(std::size_t index) { return std::to_string(index); }

// An index from its text; none unless the whole text is a decimal number.
std::optional<std::size_t> indexFrom(const std::string& text)
{
    std::size_t index = 0;
    // For example, "12" gives 12, while "12a", "", "-1" and values past the size_t range give
    // none.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return index;
}

// The item's or segment's image as the node's symbol and accessibility label.
void describeImage(ui::ViewNode& node, const std::optional<platform::ControlImage>& image)
{
    if (!image)
        return;
    node.symbol = image->symbolName;
    node.accessibilityLabel(image->accessibilityDescription);
}

// A pull-down menu's entries as menuNode gives them, with ids by position;
// an entry with a submenu is a nested menu. Clicking an entry opens the
// menus on its way, as the pointer does, chooses it, and closes them all.
ui::ViewNode pullDownNode(const std::shared_ptr<platform::Menu>& menu, const std::string& id,
                          std::vector<std::weak_ptr<platform::Menu>> path)
{
    // The path is a by-value copy, so sibling submenus never see each other's entries.
    path.push_back(menu);
    ui::ViewNode node = platform::menuNode(menu);
    node.withId(id);
    // Both counts bound the loop, so a mismatch between nodes and items never indexes past either.
    for (std::size_t index = 0; index < node.children.size() && index < menu->items.size(); ++index) {
        ui::ViewNode& child = node.children[index];
        const platform::MenuItem& item = menu->items[index];
        std::string childId = id + "." + indexText(index);
        // A submenu replaces the child node entirely, keeping only the symbol from menuNode; its
        // text and enabled state come from the item.
        if (item.submenu && !item.isSeparator) {
            ui::ViewNode submenu = pullDownNode(item.submenu, childId, path);
            submenu.text = item.title;
            submenu.symbol = child.symbol;
            submenu.disabled(!item.isEnabled);
            child = std::move(submenu);
            continue;
        }
        child.withId(childId);
        // Only children that already have a click action are wrapped. Menus open outermost first,
        // and menus that no longer exist are skipped.
        if (auto choose = child.actions.click)
            child.actions.click = [path, choose] {
                for (const auto& open : path)
                    if (auto menu = open.lock())
                        menu->popUp();
                choose();
                for (const auto& open : path)
                    if (auto menu = open.lock())
                        menu->dismiss();
            };
    }
    return node;
}

// A segmented control as a picker of its segments.
ui::ViewNode segmentsNode(const platform::ToolbarItem& item, const std::shared_ptr<platform::SegmentedControl>& control)
{
    std::weak_ptr<platform::SegmentedControl> weak = control;
    const std::string& id = item.itemIdentifier();
    std::vector<ui::ViewNode> segments;
    for (std::size_t index = 0; index < control->segments.size(); ++index) {
        const auto& segment = control->segments[index];
        // Each segment's tag and id suffix is its decimal index, which is what the picker's
        // callback parses back.
        ui::ViewNode node = ui::button(segment.label, [weak, index] {
            if (auto control = weak.lock())
                control->clickSegment(static_cast<int>(index));
        });
        node.withId(id + "." + indexText(index)).withTag(indexText(index));
        describeImage(node, segment.image);
        if (!segment.toolTip.empty())
            node.help(segment.toolTip);
        node.disabled(!segment.isEnabled);
        segments.push_back(std::move(node));
    }
    // A negative selected segment gives an empty selection.
    std::string selection =
        control->selectedSegment >= 0 ? indexText(static_cast<std::size_t>(control->selectedSegment)) : std::string();
    ui::ViewNode node = ui::picker(item.label, selection, std::move(segments), [weak](const std::string& tag) {
        auto index = indexFrom(tag);
        // A tag that is not a number, or that is out of range, is ignored.
        if (auto control = weak.lock(); control && index && *index < control->segments.size())
            control->clickSegment(static_cast<int>(*index));
    });
    node.disabled(!control->isEnabled);
    return node;
}

ui::ViewNode itemNode(const std::shared_ptr<platform::ToolbarItem>& item)
{
    std::weak_ptr<platform::ToolbarItem> weak = item;
    const std::string& id = item->itemIdentifier();
    ui::ViewNode node;
    // The order of checks matters: spaces, then menu items that have a menu, then search items,
    // then segmented views, then groups, then plain buttons. A menu item with no menu falls
    // through to the later cases.
    if (id == platform::Toolbar::kSpace || id == platform::Toolbar::kFlexibleSpace) {
        node = ui::spacer();
    } else if (auto* menuItem = dynamic_cast<platform::MenuToolbarItem*>(item.get()); menuItem && menuItem->menu) {
        node = pullDownNode(menuItem->menu, id, {});
        node.text = menuItem->title;
    } else if (auto search = std::dynamic_pointer_cast<platform::SearchToolbarItem>(item)) {
        std::weak_ptr<platform::SearchField> field = search->searchField;
        node = ui::textField(search->searchField->placeholderString, search->searchField->stringValue,
                             [field](const std::string& text) {
                                 if (auto shown = field.lock())
                                     shown->type(text);
                             });
        node.onSubmit([field] {
            if (auto shown = field.lock())
                shown->pressReturn();
        });
    } else if (auto control = std::dynamic_pointer_cast<platform::SegmentedControl>(item->view)) {
        node = segmentsNode(*item, control);
    } else if (item->isGroup || item->view) {
        node = ui::group();
        for (const auto& subitem : item->subitems)
            node.add(itemNode(subitem));
    } else {
        node = ui::button(item->label, [weak] {
            if (auto shown = weak.lock())
                shown->click();
        });
    }
    // Id, image, tooltip and disabled state are applied on top of whichever node was built.
    node.withId(id);
    describeImage(node, item->image);
    if (!item->toolTip.empty())
        node.help(item->toolTip);
    if (!item->isEnabled)
        node.disabled();
    return node;
}

ui::ActionResult refused(std::string why) { return {std::move(why), std::nullopt}; }

// The customisation palette's actions on the toolbar: the top-level item a
// request's find names, and its place.
std::optional<std::size_t> placeOf(const platform::Toolbar& toolbar, const ui::AutomationRequest& request)
{
    // Returns the first top-level item whose node matches, in toolbar order.
    const auto& items = toolbar.items();
    for (std::size_t index = 0; index < items.size(); ++index)
        if (request.find.matches(itemNode(items[index])))
            return index;
    return std::nullopt;
}

std::optional<ui::ActionResult> customize(ToolbarManager& manager, const ui::AutomationRequest& request)
{
    const auto& action = request.action;
    // Other actions return none, so the caller treats them as not handled here.
    if (action != "insert" && action != "remove" && action != "move" && action != "done")
        return std::nullopt;
    auto& toolbar = *manager.toolbar;
    if (!toolbar.isCustomizing())
        return refused("The toolbar is not being customised");
    if (action == "done") {
        toolbar.endCustomization();
        return ui::ActionResult{};
    }
    bool hasFind = request.find.kind || request.find.text || request.find.label || request.find.symbol || request.find.id;
    // Without a find, the place is the end: for example, with 5 items, an insert lands at index 5.
    auto place = hasFind ? placeOf(toolbar, request) : std::optional<std::size_t>(toolbar.items().size());
    if (!place)
        return refused(ui::noNodeMatches(request.find));
    bool done = false;
    if (action == "insert")
        done = request.value && toolbar.insertItem(*request.value, *place);
    else if (action == "remove")
        done = hasFind && toolbar.removeItem(*place);
    else if (auto to = request.value ? indexFrom(*request.value) : std::nullopt)
        done = hasFind && toolbar.moveItem(*place, *to);
    return done ? ui::ActionResult{} : refused("The palette refused the change");
}

} // namespace

AnyCodable toolbarState(ToolbarManager& manager)
{
    auto window = manager.window.lock();
    JSONList items;
    // With no toolbar, items stay empty, identifier and display mode are empty values, and
    // customizing is false.
    if (manager.toolbar)
        for (const auto& item : manager.toolbar->items())
            items.push_back(itemJSON(*item));
    JSONDict flags;
    for (const auto& [id, flag] : ItemValidation::shared().flags())
        flags.emplace(id, flag);
    JSONList saved;
    // Saved configurations are looked up by the manager's toolbar identifier.
    auto found = platform::Toolbar::savedConfigurations().find(manager.toolbarIdentifier());
    if (found != platform::Toolbar::savedConfigurations().end())
        for (const auto& id : found->second)
            saved.emplace_back(id);
    JSONList invites;
    for (const auto& invite : manager.invites)
        invites.emplace_back(JSONDict{{"key", invite.key}, {"isNew", invite.isNew}});
    return JSONDict{
        {"window", window ? AnyCodable(static_cast<std::int64_t>(window->handle())) : AnyCodable()},
        {"identifier", manager.toolbar ? AnyCodable(manager.toolbar->identifier()) : AnyCodable()},
        {"displayMode", manager.toolbar ? AnyCodable(manager.toolbar->displayMode) : AnyCodable()},
        {"customizing", manager.toolbar && manager.toolbar->isCustomizing()},
        {"items", std::move(items)},
        {"enabledFlags", std::move(flags)},
        {"savedConfiguration", std::move(saved)},
        {"activeAccountId", manager.model.activeAccountId},
        {"accounts", static_cast<std::int64_t>(manager.model.accounts.size())},
        {"invites", std::move(invites)},
        {"labels", static_cast<std::int64_t>(manager.labels.values.size())},
    };
}

std::optional<ui::ViewNode> toolbarTree(ToolbarManager& manager)
{
    if (!manager.toolbar)
        return std::nullopt;
    std::vector<ui::ViewNode> items;
    for (const auto& item : manager.toolbar->items())
        items.push_back(itemNode(item));
    ui::ViewNode tree = ui::hstack(std::move(items));
    tree.withId("toolbar");
    return tree;
}

ui::AutomationSurface toolbarSurface(ToolbarManager& manager)
{
    // The tree handed out stays valid until the next one is built.
    auto shown = std::make_shared<std::optional<ui::ViewNode>>();
    ui::AutomationSurface surface;
    surface.tree = [&manager, shown]() -> const ui::ViewNode* {
        *shown = toolbarTree(manager);
        return *shown ? &**shown : nullptr;
    };
    surface.perform = [&manager](const ui::AutomationRequest& request) -> std::optional<ui::ActionResult> {
        if (!manager.toolbar) // every action, the palette's too
            return refused(ui::surfaceNotShown(request.surface));
        // A user's event: the toolbar validates its items before they act.
        manager.toolbar->validateVisibleItems();
        return customize(manager, request);
    };
    return surface;
}

} // namespace calvora
