/*
 * Finds nodes of a view tree by a pre-order walk and performs named actions on them. Each action
 * goes through `act`: it locates the match's path, refuses if any node on it is disabled, picks
 * the target from the `kNodeActions` table, then runs a copied closure while `runningRefusal`
 * points at a local string that `refuseAction` may fill. `Pointer` keeps its surface and the
 * places of the hover trackers it is over. It compares them with a new path to send hover(false)
 * to trackers it leaves and hover(true) to those it enters. Places built by `placeOf` let it find
 * nodes again in a later tree.
 */
#include "Platform/UI/ViewActions.h"

#include "Platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::ui {

namespace {

using Path = NodePath;

// Where `refuseAction` leaves its reason while an action runs (main thread only).
std::string* runningRefusal = nullptr;

// Toggles count as clickable, which is why `click` falls back to the toggle closure.
bool takesClick(const ViewNode& n) { return n.actions.click || n.actions.toggle; }
bool takesContextMenu(const ViewNode& n) { return bool(n.actions.contextMenu); }
bool tracksPointer(const ViewNode& n) { return bool(n.actions.hover); }
bool takesToggle(const ViewNode& n) { return bool(n.actions.toggle); }
bool takesChoice(const ViewNode& n) { return bool(n.actions.choose); }
bool takesText(const ViewNode& n) { return bool(n.actions.type); }
bool takesSubmit(const ViewNode& n) { return bool(n.actions.submit); }
bool scrolls(const ViewNode& n) { return bool(n.actions.scroll); }
bool reorders(const ViewNode& n) { return bool(n.actions.move); }
// Delete: a node's Delete command, or a text field removing a character.
bool takesKey(const ViewNode& n) { return n.actions.deleteCommand || (n.kind == kind::textField && n.actions.type); }

// The controls that take the focus when clicked or typed into. A row, a
// stack or a text does not: the focus is on the control around it (the
// list a row belongs to).
bool takesFocus(const ViewNode& node)
{
    static const char* const controls[] = {kind::button, kind::link,      kind::menu,      kind::menuItem, kind::toggle,
                                           kind::picker, kind::textField, kind::colorWell, kind::list};
    // A node with a Delete command takes the focus whatever its kind.
    if (node.actions.deleteCommand)
        return true;
    return std::any_of(std::begin(controls), std::end(controls), [&](const char* k) { return node.kind == k; });
}

// Columns are name, takes, needsValue, seenOnly and receives, and this order is the order
// `actionNames` lists. Hover and unhover are not seenOnly, so a tracker at opacity 0 still hovers.
// Only "key" has a receiver: the focus goes first, and `takes` is then checked on it.
constexpr NodeAction kNodeActions[] = {
    {"click", takesClick, false, true},
    {"secondaryClick", takesContextMenu, false, true},
    {"hover", tracksPointer, false, false},
    {"unhover", tracksPointer, false, false},
    {"toggle", takesToggle, false, true},
    {"choose", takesChoice, true, true},
    {"type", takesText, true, true},
    {"submit", takesSubmit, false, true},
    {"scroll", scrolls, true, true},
    {"move", reorders, true, true},
    {"key", takesKey, true, true, takesFocus},
};

// Visits nodes in pre-order with the path from the root; stops when `visit`
// answers true.
bool walk(const ViewNode& node, Path& path, const std::function<bool(const Path&)>& visit)
{
    // An empty node is neither visited nor descended into, so no lookup ever returns it or
    // anything under it.
    if (node.kind == kind::empty)
        return false;
    // The path grows before `visit` and shrinks only when nothing below matched, so on a true
    // answer it still runs from the root to the match.
    path.push_back(&node);
    if (visit(path))
        return true;
    // Children come first, then backgrounds, then overlays, which sets which of several matches is
    // found first.
    for (const auto* layers : {&node.children, &node.backgrounds, &node.overlays})
        for (const auto& child : *layers)
            if (walk(child, path, visit))
                return true;
    path.pop_back();
    return false;
}

std::optional<Path> locate(const ViewNode& tree, const Match& match)
{
    Path path;
    if (walk(tree, path, [&](const Path& p) { return match.matches(*p.back()); }))
        return path;
    return std::nullopt;
}

// A node's place, by which the pointer knows it again in a later tree: "#"
// and its id, else its parent's place, its kind and its index among the
// parent's children and layers.
std::string placeOf(const std::string& parent, const ViewNode& node, size_t index)
{
    // For a list root without an id whose second child is a text, the places are "/list[0]" and
    // "/list[0]/text[1]". With id "join", a node is "#join" wherever it sits.
    return node.id.empty() ? parent + "/" + node.kind + "[" + std::to_string(index) + "]" : "#" + node.id;
}

// A path with the place of each node on it.
struct Placed {
    Path path;
    std::vector<std::string> places;
};

// `walk` with places, from `node` at `place`.
bool walkPlaced(const ViewNode& node, const std::string& place, Placed& at,
                const std::function<bool(const Placed&)>& visit)
{
    if (node.kind == kind::empty)
        return false;
    at.path.push_back(&node);
    at.places.push_back(place);
    if (visit(at))
        return true;
    // The index is shared across all three layers: a node with two children and one overlay gives
    // the overlay index 2.
    size_t index = 0;
    for (const auto* layers : {&node.children, &node.backgrounds, &node.overlays})
        for (const auto& child : *layers)
            if (walkPlaced(child, placeOf(place, child, index++), at, visit))
                return true;
    at.path.pop_back();
    at.places.pop_back();
    return false;
}

std::optional<Placed> locatePlaced(const ViewNode& tree, const Match& match)
{
    Placed at;
    if (walkPlaced(tree, placeOf("", tree, 0), at, [&](const Placed& p) { return match.matches(*p.path.back()); }))
        return at;
    return std::nullopt;
}

const ViewNode* nodeAt(const ViewNode& tree, const std::string& place)
{
    Placed at;
    // The first node in pre-order with that place wins when two share an id.
    if (walkPlaced(tree, placeOf("", tree, 0), at, [&](const Placed& p) { return p.places.back() == place; }))
        return at.path.back();
    return nullptr;
}

constexpr const char* kNoTracker = "Node does not track the pointer";

bool disabledOnPath(const Path& path)
{
    for (const auto* node : path)
        if (node->disabledValue)
            return true;
    return false;
}

// The innermost node on the path that `takes`, skipping those at or inside
// opacity 0 when `visibleOnly`.
const ViewNode* innermost(const Path& path, const std::function<bool(const ViewNode&)>& takes, bool visibleOnly)
{
    // Finds the outermost node at opacity 0 or below; it and everything inside it count as hidden.
    // For the path [root, card at opacity 0, button], firstHidden is 1, and a visibleOnly search
    // looks only at the root.
    size_t firstHidden = path.size();
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i]->opacityValue <= 0) {
            firstHidden = i;
            break;
        }
    // Searching from the innermost node outward gives the nearest taker, so a button inside a card
    // takes the click instead of the card.
    for (size_t i = path.size(); i-- > 0;) {
        if (visibleOnly && i >= firstHidden)
            continue;
        if (takes(*path[i]))
            return path[i];
    }
    return nullptr;
}

constexpr const char* kTakesNoDelete = "Node takes no Delete";

// Finds the match, refuses disabled nodes, and hands the node that takes
// the action there (`actionTarget`) to `run`.
ActionResult act(const ViewNode& tree, const Match& match, std::string_view name, const char* refusal,
                 const std::function<ActionResult(const ViewNode&)>& run)
{
    auto path = locate(tree, match);
    if (!path)
        return {noNodeMatches(match), std::nullopt};
    if (disabledOnPath(*path))
        return {kNodeDisabled, std::nullopt};
    // Each caller in this file passes a name that is in `kNodeActions`, so the lookup is not null.
    const ViewNode* target = actionTarget(*nodeAction(name), *path);
    if (!target)
        return {refusal, std::nullopt};
    std::string refused;
    // Installs `refused` as the place for refusals and restores the previous pointer on every
    // exit, including exceptions, so a nested `act` hands back the outer one.
    struct Listen {
        std::string* outer;
        ~Listen() { runningRefusal = outer; }
    } listen{std::exchange(runningRefusal, &refused)};
    ActionResult result = run(*target);
    // A refusal only replaces a successful result; an error the closure returned itself is kept.
    if (result && !refused.empty())
        return {refused, std::nullopt};
    return result;
}

const ViewNode* findOption(const ViewNode& picker, const std::string& value)
{
    const ViewNode* byText = nullptr;
    bool hasOptions = false;
    Path path;
    walk(picker, path, [&](const Path& p) {
        const ViewNode& node = *p.back();
        // The picker itself is never its own option.
        if (&node == &picker)
            return false;
        if (node.tag) {
            hasOptions = true;
            // An exact tag match stops the walk; a text match is only remembered, so a tag
            // anywhere beats an earlier text.
            if (*node.tag == value)
                return true;
            if (!byText && node.text == value)
                byText = &node;
        }
        return false;
    });
    // The path is left non-empty only when the walk stopped on a tag match, because every other
    // push is popped again.
    if (!path.empty())
        return path.back();
    if (byText)
        return byText;
    // A picker offers only its options; another node that takes a choice
    // (a list choosing a row) gets the value itself.
    return hasOptions || picker.kind == kind::picker ? nullptr : &picker;
}

} // namespace

const NodeAction* nodeAction(std::string_view name)
{
    for (const auto& action : kNodeActions)
        if (name == action.name)
            return &action;
    return nullptr;
}

const ViewNode* actionTarget(const NodeAction& action, const NodePath& path)
{
    // For "key" the candidate is the innermost focus-taking node, which may still fail `takes`.
    // For example, a button with no Delete command gets the focus, then the key is refused.
    const ViewNode* target = innermost(path, action.receives ? action.receives : action.takes, action.seenOnly);
    return target && action.takes(*target) ? target : nullptr;
}

std::vector<std::string> actionNames(const NodePath& path)
{
    std::vector<std::string> names;
    for (const auto& action : kNodeActions)
        if (actionTarget(action, path))
            names.emplace_back(action.name);
    return names;
}

bool Match::matches(const ViewNode& node) const
{
    // Members left unset match anything, so an empty Match matches the first node visited.
    return (!kind || *kind == node.kind) && (!text || *text == node.text) && (!label || *label == node.label) &&
           (!symbol || *symbol == node.symbol) && (!id || *id == node.id);
}

std::string Match::describe() const
{
    nlohmann::json json = nlohmann::json::object();
    auto put = [&](const char* name, const std::optional<std::string>& value) {
        if (value)
            json[name] = *value;
    };
    put("kind", kind);
    put("text", text);
    put("label", label);
    put("symbol", symbol);
    put("id", id);
    // Compact output that replaces invalid UTF-8 instead of throwing. Keys come out in
    // nlohmann::json's sorted key order, not the order of the `put` calls.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void refuseAction(std::string reason)
{
    // With no action running, the reason is dropped.
    if (runningRefusal)
        *runningRefusal = std::move(reason);
}

std::string quotedText(std::string_view text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string noNodeMatches(const Match& match)
{
    return "No node matches " + match.describe();
}

const ViewNode* find(const ViewNode& tree, const Match& match)
{
    auto path = locate(tree, match);
    return path ? path->back() : nullptr;
}

std::vector<const ViewNode*> findAll(const ViewNode& tree, const std::function<bool(const ViewNode&)>& where)
{
    std::vector<const ViewNode*> found;
    Path path;
    // Answering false keeps the walk going to the end, so every match is collected in pre-order.
    walk(tree, path, [&](const Path& p) {
        if (where(*p.back()))
            found.push_back(p.back());
        return false;
    });
    return found;
}

std::vector<const ViewNode*> findAll(const ViewNode& tree, const Match& match)
{
    return findAll(tree, [&](const ViewNode& node) { return match.matches(node); });
}

std::vector<std::string> texts(const ViewNode& tree)
{
    std::vector<std::string> out;
    for (const auto* node : findAll(tree, Match{.kind = kind::text}))
        out.push_back(node->text);
    return out;
}

ActionResult click(const ViewNode& tree, const Match& match)
{
    return act(
        tree, match, "click", "Node takes no clicks",
        [](const ViewNode& target) -> ActionResult {
            auto action = target.actions.click ? target.actions.click : target.actions.toggle;
            action();
            return {};
        });
}

ActionResult secondaryClick(const ViewNode& tree, const Match& match)
{
    return act(
        tree, match, "secondaryClick", "Node has no context menu",
        [&tree](const ViewNode& target) -> ActionResult {
            Placed at;
            // Walks the whole tree again to learn the target's place. The target lies on the
            // matched path, so it is found. The menu is built and returned, not added to the tree.
            walkPlaced(tree, placeOf("", tree, 0), at, [&](const Placed& p) { return p.path.back() == &target; });
            std::string place = at.places.empty() ? std::string() : at.places.back();
            auto builder = target.actions.contextMenu;
            return {{}, builder(), std::move(place)};
        });
}

const ViewNode* contextMenuAt(const ViewNode& tree, const std::string& place)
{
    Placed at;
    if (!walkPlaced(tree, placeOf("", tree, 0), at, [&](const Placed& p) { return p.places.back() == place; }))
        return nullptr;
    const ViewNode* node = at.path.back();
    // Only the node at the place itself is checked for a context menu; ancestors are not searched
    // as `act` does.
    return takesContextMenu(*node) && !disabledOnPath(at.path) ? node : nullptr;
}

ActionResult hover(const ViewNode& tree, const Match& match, bool inside)
{
    // A fresh pointer has an empty surface, which equals "", and is over nothing. Hover therefore
    // enters every tracker on the path, and unhover calls the leaving closures without any state
    // to erase.
    Pointer arriving; // from outside the tree: over nothing yet
    return inside ? arriving.hover("", tree, match) : arriving.unhover("", tree, match);
}

ActionResult unhover(const ViewNode& tree, const Match& match)
{
    return hover(tree, match, false);
}

ActionResult Pointer::hover(const std::string& surface, const ViewNode& tree, const Match& match,
                            const TreeOf& treeOf)
{
    return enter(surface, tree, match, treeOf, false);
}

void Pointer::moveTo(const std::string& surface, const ViewNode& tree, const Match& match, const TreeOf& treeOf)
{
    enter(surface, tree, match, treeOf, true);
}

ActionResult Pointer::enter(const std::string& surface, const ViewNode& tree, const Match& match,
                            const TreeOf& treeOf, bool anyNode)
{
    auto at = locatePlaced(tree, match);
    if (!at)
        return {noNodeMatches(match), std::nullopt};
    // A disabled node (one inside a disabled one) is over no tracker.
    const bool disabled = disabledOnPath(at->path);
    // For `moveTo` a disabled node still takes the pointer; the loop below then collects no
    // trackers, so the pointer leaves everything.
    if (disabled && !anyNode)
        return {kNodeDisabled, std::nullopt};
    const bool sameSurface = surface == surface_;
    auto isOver = [this](const std::string& place) {
        return std::find(over_.begin(), over_.end(), place) != over_.end();
    };
    // The trackers around the node, outermost first; those the pointer was
    // not over yet are entered.
    std::vector<std::string> under;
    std::vector<Action<void(bool)>> entering, leaving;
    // Every tracker on the path is collected, outermost first, not only the innermost.
    for (size_t i = 0; i < at->path.size() && !disabled; ++i)
        if (at->path[i]->actions.hover) {
            under.push_back(at->places[i]);
            // Coming from another surface, every tracker enters even when a place string equals
            // one the pointer was over there.
            if (!sameSurface || !isOver(at->places[i]))
                entering.push_back(at->path[i]->actions.hover);
        }
    if (under.empty() && !anyNode)
        return {kNoTracker, std::nullopt};
    // Those it was over and that do not contain the node, innermost first,
    // as the tree (or the other surface's) shows them now.
    const ViewNode* before = sameSurface ? &tree : (treeOf && !over_.empty() ? treeOf(surface_) : nullptr);
    if (before)
        for (auto place = over_.rbegin(); place != over_.rend(); ++place)
            if (!sameSurface || std::find(under.begin(), under.end(), *place) == under.end())
                if (const ViewNode* node = nodeAt(*before, *place); node && node->actions.hover)
                    leaving.push_back(node->actions.hover);
    // State changes before any closure runs, so a closure that reaches this pointer again sees its
    // new position.
    surface_ = surface;
    over_ = std::move(under);
    // Copies: an action may replace the tree they came from.
    for (auto& action : leaving)
        action(false);
    for (auto& action : entering)
        action(true);
    return {};
}

ActionResult Pointer::unhover(const std::string& surface, const ViewNode& tree, const Match& match)
{
    auto at = locatePlaced(tree, match);
    if (!at)
        return {noNodeMatches(match), std::nullopt};
    if (disabledOnPath(at->path))
        return {kNodeDisabled, std::nullopt};
    // The innermost tracker and every tracker inside it, innermost first;
    // those around it keep the pointer.
    size_t target = at->path.size();
    // Walks back from the match to the innermost node that tracks the pointer.
    while (target > 0 && !at->path[target - 1]->actions.hover)
        --target;
    if (target == 0)
        return {kNoTracker, std::nullopt};
    std::vector<Action<void(bool)>> leaving;
    std::vector<std::string> left;
    Placed inside;
    // Starting from the tracker's own known place makes the subtree's places comparable with those
    // in `over_`.
    walkPlaced(*at->path[target - 1], at->places[target - 1], inside, [&](const Placed& p) {
        if (p.path.back()->actions.hover) {
            // Inserting at the front reverses pre-order, so each tracker is left before the
            // trackers around it.
            leaving.insert(leaving.begin(), p.path.back()->actions.hover);
            left.push_back(p.places.back());
        }
        return false;
    });
    // On another surface `over_` is left unchanged, but the leaving closures still run.
    if (surface == surface_)
        std::erase_if(over_, [&](const std::string& place) {
            return std::find(left.begin(), left.end(), place) != left.end();
        });
    for (auto& action : leaving)
        action(false);
    return {};
}

ActionResult toggle(const ViewNode& tree, const Match& match)
{
    return act(
        tree, match, "toggle", "Node is not a toggle",
        [](const ViewNode& target) -> ActionResult {
            auto action = target.actions.toggle;
            action();
            return {};
        });
}

ActionResult choose(const ViewNode& tree, const Match& match, const std::string& value)
{
    return act(
        tree, match, "choose", "Node is not a picker",
        [&value](const ViewNode& target) -> ActionResult {
            const ViewNode* option = findOption(target, value);
            if (!option)
                return {"No option " + quotedText(value), std::nullopt};
            // `act` checked only the path to the match; the chosen option's own disabled flag is
            // checked here.
            if (option->disabledValue)
                return {kNodeDisabled, std::nullopt};
            // A text match still sends the option's tag: value "French" on an option tagged "fr"
            // chooses "fr". Only the picker standing in for itself gets the raw value.
            std::string chosen = option == &target ? value : option->tag.value_or(value);
            auto action = target.actions.choose;
            action(chosen);
            return {};
        });
}

ActionResult type(const ViewNode& tree, const Match& match, const std::string& value)
{
    return act(
        tree, match, "type", "Node is not a text field",
        [&value](const ViewNode& target) -> ActionResult {
            auto action = target.actions.type;
            action(value);
            return {};
        });
}

ActionResult submit(const ViewNode& tree, const Match& match)
{
    return act(
        tree, match, "submit", "Node takes no submit",
        [](const ViewNode& target) -> ActionResult {
            auto action = target.actions.submit;
            action();
            return {};
        });
}

ActionResult move(const ViewNode& tree, const Match& match, int from, int to)
{
    return act(
        tree, match, "move", "Node cannot reorder",
        [from, to](const ViewNode& target) -> ActionResult {
            auto action = target.actions.move;
            action(from, to);
            return {};
        });
}

ActionResult pressKey(const ViewNode& tree, const Match& match, const std::string& key)
{
    // The key is checked before any lookup, so an unknown key is reported even when no node
    // matches.
    if (key != "delete")
        return {"Unknown key " + quotedText(key), std::nullopt};
    return act(tree, match, "key", kTakesNoDelete, [](const ViewNode& target) -> ActionResult {
        // A node with both a Delete command and a text field's type closure runs the command.
        if (target.actions.deleteCommand) {
            auto action = target.actions.deleteCommand;
            action();
            return {};
        }
        if (target.kind == kind::textField && target.actions.type) {
            // The character before the insertion point, which typing left at the end.
            if (std::size_t count = text::graphemeCount(target.text); count > 0) {
                auto action = target.actions.type;
                action(text::graphemePrefix(target.text, count - 1));
            }
            return {};
        }
        return {kTakesNoDelete, std::nullopt};
    });
}

ActionResult scroll(const ViewNode& tree, const Match& match, double y)
{
    return act(
        tree, match, "scroll", "Node does not scroll",
        [y](const ViewNode& target) -> ActionResult {
            // A non-finite offset is refused here as an error, before the scroll closure ever sees
            // it.
            if (!std::isfinite(y))
                return {kInvalidScrollOffset, std::nullopt};
            auto action = target.actions.scroll;
            action(y);
            return {};
        });
}

} // namespace platform::ui
