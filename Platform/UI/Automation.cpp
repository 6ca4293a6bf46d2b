/*
 * Implements the registry of named automation surfaces and the path a request takes. JSON params
 * are decoded into an AutomationRequest; perform then runs the modal gate, refreshes or drops the
 * open context menu, routes the request into that menu, dismisses a tracking menu when the action
 * lands elsewhere, offers it to the surface's own handler, and finally runs the generic tree
 * action on the shown tree. The open context menu and the shared pointer are registry state that
 * lasts across requests. contextMenu() must run before contextMenu_ is read, since that call drops
 * a stale menu and rebuilds the items of a standing one.
 */
#include "Platform/UI/Automation.h"

#include "Platform/NoDestructor.h"
#include "Platform/UI/ViewDump.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace platform::ui {

namespace {

// The two actions that only move the pointer; while a menu is open elsewhere they are refused
// instead of dismissing it.
bool isPointerMove(const std::string& action) { return action == "hover" || action == "unhover"; }

// A scroll's offset: the whole value as a decimal number, else NaN (refused).
double offsetValue(const std::string& value)
{
    // from_chars must consume the whole text: "12.5" gives 12.5, while "12px" or an empty text
    // gives NaN.
    double y = std::numeric_limits<double>::quiet_NaN();
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, y);
    return ec == std::errc() && ptr == end ? y : std::numeric_limits<double>::quiet_NaN();
}

// A move's rows: {"from":i,"to":j} with whole numbers that fit an int;
// else nothing, with what is wrong in `error`.
std::optional<std::pair<int, int>> moveValue(const std::string& value, std::string& error)
{
    // Parses without exceptions; malformed text yields a discarded value, which is not an object.
    auto json = nlohmann::json::parse(value, nullptr, false);
    if (!json.is_object()) {
        error = "Invalid move: the value is not an object {\"from\":i,\"to\":j}";
        return std::nullopt;
    }
    auto row = [&](const char* key) -> std::optional<int> {
        auto found = json.find(key);
        if (found == json.end()) {
            error = std::string("Invalid move: \"") + key + "\" is missing";
            return std::nullopt;
        }
        // Integers only, checked against int's range: 1.5, "3" or 3000000000 fall through to the
        // error, which quotes the value as JSON.
        if (found->is_number_integer()) {
            auto number = found->get<std::int64_t>();
            if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
                return static_cast<int>(number);
        }
        error = std::string("Invalid move: \"") + key + "\" is " +
                found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ", not a row number";
        return std::nullopt;
    };
    auto from = row("from");
    if (!from)
        return std::nullopt;
    auto to = row("to");
    if (!to)
        return std::nullopt;
    return std::pair{*from, *to};
}

ActionResult runTreeAction(const ViewNode& tree, const AutomationRequest& request)
{
    // Maps an action name to its ViewActions function. `value` is dereferenced without a check, so
    // callers must already have confirmed it for actions that need one, as perform does with
    // hasValue.
    const auto& a = request.action;
    const auto& match = request.find;
    if (a == "click") return click(tree, match);
    if (a == "secondaryClick") return secondaryClick(tree, match);
    if (a == "hover") return hover(tree, match, true);
    if (a == "unhover") return hover(tree, match, false);
    if (a == "toggle") return toggle(tree, match);
    if (a == "choose") return choose(tree, match, *request.value);
    if (a == "type") return type(tree, match, *request.value);
    if (a == "submit") return submit(tree, match);
    if (a == "scroll") return scroll(tree, match, offsetValue(*request.value));
    if (a == "key") return pressKey(tree, match, *request.value);
    if (a == "move") {
        std::string error;
        auto rows = moveValue(*request.value, error);
        if (!rows)
            return {error, std::nullopt};
        return move(tree, match, rows->first, rows->second);
    }
    return {"Unknown action " + quotedText(a), std::nullopt};
}

} // namespace

std::string unknownSurface(const std::string& name)
{
    return "Unknown surface " + quotedText(name);
}

std::string surfaceNotShown(const std::string& name)
{
    return "Surface " + quotedText(name) + " is not shown";
}

AutomationSurface hostedSurface(HostingView& view, std::function<bool()> isShown)
{
    AutomationSurface surface;
    surface.tree = [&view, isShown = std::move(isShown)]() -> const ViewNode* {
        if (isShown && !isShown())
            return nullptr;
        return &view.tree();
    };
    surface.presentation = [&view] { return view.presentation(); };
    return surface;
}

AutomationRegistry& AutomationRegistry::shared()
{
    // Built on the first call and shared by every later one.
    static NoDestructor<AutomationRegistry> registry;
    return *registry;
}

void AutomationRegistry::add(const std::string& name, AutomationSurface surface)
{
    // A replaced surface takes its context menu with it, because the menu was opened on the old
    // tree.
    if (contextMenu_ && contextMenu_->surface == name)
        contextMenu_.reset();
    surfaces_[name] = std::move(surface);
}

void AutomationRegistry::remove(const std::string& name)
{
    if (contextMenu_ && contextMenu_->surface == name)
        contextMenu_.reset();
    surfaces_.erase(name);
}

const AutomationRegistry::ContextMenu* AutomationRegistry::contextMenu() const
{
    // Const, yet it may drop a stale menu through the mutable member; stillOpen also swaps in
    // freshly built items.
    if (contextMenu_ && !stillOpen(*contextMenu_))
        contextMenu_.reset();
    return contextMenu_ ? &*contextMenu_ : nullptr;
}

bool AutomationRegistry::stillOpen(ContextMenu& open) const
{
    // A bound menu goes once its presentation token has expired, even if the surface is shown
    // again.
    if (open.bound && open.presentation.expired())
        return false;
    auto found = surfaces_.find(open.surface);
    const ViewNode* tree = found != surfaces_.end() && found->second.tree ? found->second.tree() : nullptr;
    const ViewNode* opener = tree ? contextMenuAt(*tree, open.place) : nullptr;
    if (!opener)
        return false;
    const auto& subject = opener->actions.menuSubject;
    // Subjects must be both present and equal, or both absent; without a subject, the opener's
    // JSON must match what it showed when the menu opened.
    if (bool(subject) != bool(open.subject) || (subject && !subject->equals(*open.subject)))
        return false;
    if (!subject && toJSON(*opener) != open.shows)
        return false;
    auto builder = opener->actions.contextMenu;
    // Rebuilds the menu from the opener's current builder. A different JSON means a different
    // menu; otherwise the fresh build replaces the kept one, so its items act on the current data.
    ViewNode menu = builder();
    if (toJSON(menu) != open.items)
        return false;
    open.menu = std::move(menu);
    return true;
}

const std::string* AutomationRegistry::openMenuSurface(const std::string& except) const
{
    // The first open menu surface in name order, since the map is sorted.
    for (const auto& [name, surface] : surfaces_)
        if (surface.isMenu && name != except && surface.tree && surface.tree())
            return &name;
    return nullptr;
}

bool AutomationRegistry::contains(const std::string& name) const
{
    return surfaces_.count(name) > 0;
}

std::vector<std::string> AutomationRegistry::names() const
{
    std::vector<std::string> out;
    for (const auto& [name, surface] : surfaces_)
        out.push_back(name);
    return out;
}

namespace {

// Adds the surface's own node actions to every node of its tree's JSON.
void listSurfaceActions(nlohmann::json& node, const std::vector<std::string>& names)
{
    if (!node.is_object())
        return;
    // Merges the surface's actions into the node's own list without duplicates, then recurses into
    // every layer.
    nlohmann::json listed = node.value("actions", nlohmann::json::array());
    for (const auto& name : names)
        if (std::find(listed.begin(), listed.end(), name) == listed.end())
            listed.push_back(name);
    node["actions"] = std::move(listed);
    for (const char* layers : {"children", "backgrounds", "overlays"})
        if (auto found = node.find(layers); found != node.end() && found->is_array())
            for (auto& child : *found)
                listSurfaceActions(child, names);
}

} // namespace

nlohmann::json AutomationRegistry::tree(const std::string& surface, std::string* error) const
{
    auto found = surfaces_.find(surface);
    if (found == surfaces_.end()) {
        if (error)
            *error = unknownSurface(surface);
        return nullptr;
    }
    // A registered surface with no tree function gives null without an error, unlike an unknown
    // one.
    if (!found->second.tree)
        return nullptr;
    const ViewNode* tree = found->second.tree();
    if (!tree)
        return nullptr;
    nlohmann::json json = toJSON(*tree);
    if (!found->second.nodeActions.empty())
        listSurfaceActions(json, found->second.nodeActions);
    // contextMenu() runs here so that a stale menu is dropped before it is shown.
    if (const ContextMenu* open = contextMenu(); json.is_object() && open && open->surface == surface)
        json["contextMenu"] = toJSON(open->menu);
    return json;
}

std::optional<AutomationRequest> AutomationRegistry::decode(const nlohmann::json& params, std::string& error)
{
    AutomationRequest request;
    // A key counts only when it holds a string; params that are not an object leave surface and
    // action empty, and perform then looks up the empty name like any other.
    auto text = [&](const char* key) -> std::optional<std::string> {
        if (!params.is_object())
            return std::nullopt;
        auto found = params.find(key);
        if (found == params.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    request.surface = text("surface").value_or("");
    request.action = text("action").value_or("");
    if (params.is_object()) {
        // An absent or null find leaves every Match field empty.
        if (auto find = params.find("find"); find != params.end() && !find->is_null()) {
            if (!find->is_object()) {
                error = "Invalid match";
                return std::nullopt;
            }
            for (const auto& [key, value] : find->items()) {
                // Points at the Match field that a known key fills; when a key appears twice, its
                // last value wins.
                std::optional<std::string>* member = key == "kind"     ? &request.find.kind
                                                     : key == "text"   ? &request.find.text
                                                     : key == "label"  ? &request.find.label
                                                     : key == "symbol" ? &request.find.symbol
                                                     : key == "id"     ? &request.find.id
                                                                       : nullptr;
                if (!member)
                    continue; // other keys name nothing a match compares
                if (!value.is_string()) {
                    error = "Invalid match";
                    return std::nullopt;
                }
                *member = value.get<std::string>();
            }
        }
        // Numbers and objects keep their JSON text (3 gives "3"; a move's object gives its
        // serialization); booleans, arrays and null leave the value empty, so an action that needs
        // one reports "Missing value".
        if (auto value = params.find("value"); value != params.end()) {
            if (value->is_string())
                request.value = value->get<std::string>();
            else if (value->is_number() || value->is_object())
                request.value = value->dump();
        }
        // Modifiers that are not strings are skipped rather than refused.
        if (auto modifiers = params.find("modifiers"); modifiers != params.end() && modifiers->is_array())
            for (const auto& modifier : *modifiers)
                if (modifier.is_string())
                    request.modifiers.push_back(modifier.get<std::string>());
    }
    return request;
}

ActionResult AutomationRegistry::perform(const nlohmann::json& params)
{
    std::string error;
    auto request = decode(params, error);
    if (!request)
        return {error, std::nullopt};
    return perform(*request);
}

ActionResult AutomationRegistry::perform(const AutomationRequest& request)
{
    // Checks run in this order: surface, modal gate, open context menu, tracking menu, the
    // surface's own handler, then the generic tree action.
    auto found = surfaces_.find(request.surface);
    if (found == surfaces_.end())
        return {unknownSurface(request.surface), std::nullopt};
    // Copies: the surface's actions may add or remove surfaces.
    AutomationSurface surface = found->second;
    // Surfaces marked actsWhileModal bypass the gate; a surface without a window function asks the
    // gate with null.
    if (gate_ && !surface.actsWhileModal)
        if (auto refused = gate_(surface.window ? surface.window() : nullptr))
            return {*refused, std::nullopt};

    // A context menu whose surface hid, or whose subject is gone or changed, is gone.
    contextMenu();
    // treeAction means the name is one of the generic node actions. hasValue holds for unknown
    // actions and for those that need no value, so only a known action missing its value is held
    // back.
    const NodeAction* action = nodeAction(request.action);
    const bool treeAction = action != nullptr;
    const bool hasValue = !action || !action->needsValue || request.value;

    // The open context menu is in front: a find that reaches into it acts there.
    if (contextMenu_ && contextMenu_->surface == request.surface && treeAction && hasValue
        && find(contextMenu_->menu, request.find)) {
        // Moves the menu out and clears the slot before acting, so an action that opens another
        // menu can fill it; the old menu comes back only if nothing refilled the slot and its
        // surface is still registered.
        ContextMenu open = std::move(*contextMenu_);
        contextMenu_.reset();
        ActionResult outcome = runTreeAction(open.menu, request);
        // Only a click that reached an item closes the menu.
        if ((!outcome || request.action != "click") && !contextMenu_ && surfaces_.count(open.surface))
            contextMenu_ = std::move(open);
        return outcome;
    }

    // A menu tracks: a user's action anywhere else (a shown surface, a place
    // on it) closes it and goes no further; the pointer stays with it.
    const std::string* menuSurface = openMenuSurface(request.surface);
    // Only a tree action with its value, "close" or "rightClick" counts as a user's action here;
    // other surface-specific actions pass through.
    if ((contextMenu_ || menuSurface) && hasValue
        && (treeAction || request.action == "close" || request.action == "rightClick")) {
        const ViewNode* tree = surface.tree ? surface.tree() : nullptr;
        // A tree action must find its node on this surface; "close" and "rightClick" need only the
        // surface to be shown.
        if (tree && (!treeAction || find(*tree, request.find))) {
            if (isPointerMove(request.action))
                return {kMenuTracksPointer, std::nullopt};
            contextMenu_.reset();
            if (menuSurface) {
                std::string name = *menuSurface;
                // Copies the menu surface before calling its close handler, which may change the
                // registry's map.
                AutomationSurface menu = surfaces_.at(name);
                // The fields follow AutomationRequest's order: surface, an empty find, the action
                // "close", no value, no modifiers.
                if (menu.perform)
                    menu.perform(AutomationRequest{name, {}, "close", std::nullopt, {}});
            }
            return {kMenuDismissed, std::nullopt};
        }
    }

    // The surface's own actions on its nodes: the node must be there.
    auto shownTree = [&surface] { return surface.tree ? surface.tree() : nullptr; };
    // Checked before `perform`, so the surface's handler only receives node actions aimed at a
    // node that is shown.
    if (std::find(surface.nodeActions.begin(), surface.nodeActions.end(), request.action) != surface.nodeActions.end()) {
        const ViewNode* tree = shownTree();
        if (!tree)
            return {surfaceNotShown(request.surface), std::nullopt};
        if (!find(*tree, request.find))
            return {noNodeMatches(request.find), std::nullopt};
    }
    // The handler returns nothing to decline, which lets the generic path below run.
    if (surface.perform)
        if (auto outcome = surface.perform(request))
            return *outcome;
    if (!action)
        return {"Unknown action " + quotedText(request.action), std::nullopt};
    if (!hasValue)
        return {"Missing value", std::nullopt};

    const ViewNode* tree = shownTree();
    if (!tree)
        return {surfaceNotShown(request.surface), std::nullopt};

    // Gives the pointer the trees of other surfaces, so that moving onto this surface can end a
    // hover left on another one.
    auto treeOf = [this](const std::string& name) -> const ViewNode* {
        auto shown = surfaces_.find(name);
        return shown != surfaces_.end() && shown->second.tree ? shown->second.tree() : nullptr;
    };
    // A click is made where the pointer is: it goes there first, and the
    // click acts on the view as that move left it.
    if (request.action == "click" || request.action == "secondaryClick") {
        // The move may redraw the surface, so the tree is fetched again before the click.
        pointer_.moveTo(request.surface, *tree, request.find, treeOf);
        tree = shownTree();
        if (!tree)
            return {surfaceNotShown(request.surface), std::nullopt};
    }

    // The menu a secondary click opens belongs to what the surface shows now.
    std::weak_ptr<const void> presentation = surface.presentation ? surface.presentation() : std::weak_ptr<const void>();
    ActionResult outcome;
    if (request.action == "hover")
        outcome = pointer_.hover(request.surface, *tree, request.find, treeOf);
    else if (request.action == "unhover")
        outcome = pointer_.unhover(request.surface, *tree, request.find);
    else
        outcome = runTreeAction(*tree, request);
    if (outcome.menu) {
        // The tree it opened on, as it is now (the menu's builder changed nothing shown).
        const ViewNode* shown = surfaces_.count(request.surface) && surface.tree ? surface.tree() : nullptr;
        const ViewNode* opener = shown ? contextMenuAt(*shown, outcome.menuPlace) : nullptr;
        if (opener) {
            // bound records whether there was a live token at opening; without one, the menu lasts
            // only while the surface is shown. `shows` is kept only when there is no subject and
            // `items` always, for stillOpen's comparisons.
            ContextMenu open{request.surface, std::move(*outcome.menu), presentation, !presentation.expired(),
                             outcome.menuPlace, opener->actions.menuSubject};
            if (!open.subject)
                open.shows = toJSON(*opener);
            open.items = toJSON(open.menu);
            contextMenu_ = std::move(open);
        }
        outcome.menu.reset(); // kept here: the surface's tree shows it
    }
    return outcome;
}

} // namespace platform::ui
