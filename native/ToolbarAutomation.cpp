#include "native/ToolbarAutomation.h"

#include "HelperRPC/LenientJSON.h"
#include "Platform/Desktop/SegmentedControl.h"
#include "TreskNative/ItemValidation.h"

namespace calvora {

using rpc::AnyCodable;
using rpc::JSONDict;
using rpc::JSONList;

namespace {

AnyCodable imageJSON(const std::optional<platform::ControlImage>& image)
{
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
    if (!control)
        return view ? AnyCodable(JSONDict{{"className", view->className()}}) : AnyCodable();
    JSONList segments;
    for (const auto& segment : control->segments)
        segments.emplace_back(JSONDict{{"label", segment.label},
                                       {"image", imageJSON(segment.image)},
                                       {"toolTip", segment.toolTip},
                                       {"enabled", segment.isEnabled}});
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

std::shared_ptr<platform::ToolbarItem> findItem(ToolbarManager& manager, const std::string& id)
{
    for (const auto& item : ToolbarManagerBase::items(manager.toolbar.get()))
        if (item->itemIdentifier() == id)
            return item;
    return nullptr;
}

// Chooses the entry at the end of `path` (menu titles, outermost first).
std::string chooseMenuEntry(const std::shared_ptr<platform::Menu>& root, const JSONList& path)
{
    auto menu = root;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto* title = path[i].stringValue();
        auto index = (menu && title) ? menu->indexOfItem(*title) : std::nullopt;
        if (!index)
            return "No menu entry \"" + (title ? *title : std::string()) + "\"";
        if (i + 1 < path.size()) {
            menu->popUp();
            menu = menu->items[*index].submenu;
            continue;
        }
        menu->popUp();
        return menu->choose(*index) ? "ok" : "Menu entry cannot be chosen";
    }
    return "No menu entry given";
}

} // namespace

AnyCodable toolbarState(ToolbarManager& manager)
{
    auto window = manager.window.lock();
    JSONList items;
    if (manager.toolbar)
        for (const auto& item : manager.toolbar->items())
            items.push_back(itemJSON(*item));
    JSONDict flags;
    for (const auto& [id, flag] : ItemValidation::shared().flags())
        flags.emplace(id, flag);
    JSONList saved;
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

std::optional<std::string> performToolbarAction(ToolbarManager& manager, const JSONDict& request)
{
    namespace lenient = rpc::lenient;
    const auto* action = lenient::string(request, "action");
    if (!action)
        return std::nullopt;
    const auto* id = lenient::string(request, "id");
    if (*action == "clickItem" || *action == "clickSegment" || *action == "chooseMenuItem") {
        auto item = id ? findItem(manager, *id) : nullptr;
        if (!item)
            return "No toolbar item \"" + (id ? *id : std::string()) + "\"";
        if (*action == "clickItem")
            return item->click() ? "ok" : "Item takes no click";
        if (*action == "clickSegment") {
            auto control = std::dynamic_pointer_cast<platform::SegmentedControl>(item->view);
            auto segment = lenient::integer(request, "segment");
            if (!control || !segment)
                return "No segment to click";
            return item->isEnabled && control->clickSegment(static_cast<int>(*segment)) ? "ok" : "Segment is disabled";
        }
        auto* menuItem = dynamic_cast<platform::MenuToolbarItem*>(item.get());
        const auto* path = request.find("path") != request.end() ? request.find("path")->second.listValue() : nullptr;
        if (!menuItem || !path)
            return "No menu to choose from";
        return chooseMenuEntry(menuItem->menu, *path);
    }
    if (*action == "search") {
        auto item = std::dynamic_pointer_cast<platform::SearchToolbarItem>(findItem(manager, "search"));
        if (!item)
            return "No search field";
        if (const auto* text = lenient::string(request, "text"))
            item->searchField->type(*text);
        item->searchField->pressReturn();
        return "ok";
    }
    if (*action == "customize") {
        if (!manager.toolbar || !manager.toolbar->isCustomizing())
            return "The toolbar is not being customised";
        const auto* op = lenient::string(request, "op");
        auto index = lenient::integer(request, "index").value_or(-1);
        auto to = lenient::integer(request, "to").value_or(-1);
        bool done = false;
        if (op && *op == "insert" && id && index >= 0)
            done = manager.toolbar->insertItem(*id, static_cast<std::size_t>(index));
        else if (op && *op == "remove" && index >= 0)
            done = manager.toolbar->removeItem(static_cast<std::size_t>(index));
        else if (op && *op == "move" && index >= 0 && to >= 0)
            done = manager.toolbar->moveItem(static_cast<std::size_t>(index), static_cast<std::size_t>(to));
        else if (op && *op == "done") {
            manager.toolbar->endCustomization();
            done = true;
        }
        return done ? "ok" : "The palette refused the change";
    }
    return std::nullopt;
}

} // namespace calvora
