#include "Platform/UI/ViewActions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::ui {

namespace {

using Path = std::vector<const ViewNode*>;

// Where `refuseAction` leaves its reason while an action runs (main thread only).
std::string* runningRefusal = nullptr;

bool takesClick(const Actions& a) { return a.click || a.toggle; }
bool takesContextMenu(const Actions& a) { return bool(a.contextMenu); }
bool tracksPointer(const Actions& a) { return bool(a.hover); }
bool takesToggle(const Actions& a) { return bool(a.toggle); }
bool takesChoice(const Actions& a) { return bool(a.choose); }
bool takesText(const Actions& a) { return bool(a.type); }
bool takesSubmit(const Actions& a) { return bool(a.submit); }
bool scrolls(const Actions& a) { return bool(a.scroll); }
bool reorders(const Actions& a) { return bool(a.move); }
bool takesKey(const Actions& a) { return bool(a.deleteCommand); }

constexpr NodeAction kNodeActions[] = {
    {"click", takesClick, false},   {"secondaryClick", takesContextMenu, false},
    {"hover", tracksPointer, false}, {"unhover", tracksPointer, false},
    {"toggle", takesToggle, false}, {"choose", takesChoice, true},
    {"type", takesText, true},      {"submit", takesSubmit, false},
    {"scroll", scrolls, true},      {"move", reorders, true},
    {"key", takesKey, true},
};

// Visits nodes in pre-order with the path from the root; stops when `visit`
// answers true.
bool walk(const ViewNode& node, Path& path, const std::function<bool(const Path&)>& visit)
{
    if (node.kind == kind::empty)
        return false;
    path.push_back(&node);
    if (visit(path))
        return true;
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

bool disabledOnPath(const Path& path)
{
    for (const auto* node : path)
        if (node->disabledValue)
            return true;
    return false;
}

// The innermost node on the path that `takes`, skipping those at or inside
// opacity 0 when `visibleOnly`.
const ViewNode* innermost(const Path& path, const std::function<bool(const Actions&)>& takes, bool visibleOnly)
{
    size_t firstHidden = path.size();
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i]->opacityValue <= 0) {
            firstHidden = i;
            break;
        }
    for (size_t i = path.size(); i-- > 0;) {
        if (visibleOnly && i >= firstHidden)
            continue;
        if (takes(path[i]->actions))
            return path[i];
    }
    return nullptr;
}

// Finds the match, refuses disabled nodes, and hands the innermost node
// that takes the action to `run`.
ActionResult act(const ViewNode& tree, const Match& match, const std::function<bool(const Actions&)>& takes,
                 bool visibleOnly, const char* refusal, const std::function<ActionResult(const ViewNode&)>& run)
{
    auto path = locate(tree, match);
    if (!path)
        return {noNodeMatches(match), std::nullopt};
    if (disabledOnPath(*path))
        return {kNodeDisabled, std::nullopt};
    const ViewNode* target = innermost(*path, takes, visibleOnly);
    if (!target)
        return {refusal, std::nullopt};
    std::string refused;
    struct Listen {
        std::string* outer;
        ~Listen() { runningRefusal = outer; }
    } listen{std::exchange(runningRefusal, &refused)};
    ActionResult result = run(*target);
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
        if (&node == &picker)
            return false;
        if (node.tag) {
            hasOptions = true;
            if (*node.tag == value)
                return true;
            if (!byText && node.text == value)
                byText = &node;
        }
        return false;
    });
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

std::vector<std::string> actionNames(const Actions& actions)
{
    std::vector<std::string> names;
    for (const auto& action : kNodeActions)
        if (action.takes(actions))
            names.emplace_back(action.name);
    return names;
}

bool Match::matches(const ViewNode& node) const
{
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
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void refuseAction(std::string reason)
{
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
        tree, match, takesClick, true, "Node takes no clicks",
        [](const ViewNode& target) -> ActionResult {
            if (target.actions.click) {
                auto action = target.actions.click;
                action();
            } else {
                auto action = target.actions.toggle;
                action(!target.isOn.value_or(false));
            }
            return {};
        });
}

ActionResult secondaryClick(const ViewNode& tree, const Match& match)
{
    return act(
        tree, match, takesContextMenu, true, "Node has no context menu",
        [](const ViewNode& target) -> ActionResult {
            auto builder = target.actions.contextMenu;
            return {{}, builder()};
        });
}

ActionResult hover(const ViewNode& tree, const Match& match, bool inside)
{
    auto path = locate(tree, match);
    if (!path)
        return {noNodeMatches(match), std::nullopt};
    if (disabledOnPath(*path))
        return {kNodeDisabled, std::nullopt};
    const auto tracks = [](const ViewNode& node) { return tracksPointer(node.actions); };
    // Entering: the pointer is over the innermost tracker and every tracker
    // around it, entered outermost first. Leaving: the innermost tracker and
    // every tracker inside it, innermost first; those around it keep the pointer.
    std::vector<std::function<void(bool)>> actions;
    if (inside) {
        for (const auto* node : *path)
            if (tracks(*node))
                actions.push_back(node->actions.hover);
    } else if (const ViewNode* target = innermost(*path, tracksPointer, false)) {
        for (const auto* node : findAll(*target, tracks))
            actions.push_back(node->actions.hover);
        std::reverse(actions.begin(), actions.end());
    }
    if (actions.empty())
        return {"Node does not track the pointer", std::nullopt};
    // Copies: an action may replace the tree they came from.
    for (auto& action : actions)
        action(inside);
    return {};
}

ActionResult unhover(const ViewNode& tree, const Match& match)
{
    return hover(tree, match, false);
}

ActionResult toggle(const ViewNode& tree, const Match& match)
{
    return act(
        tree, match, takesToggle, true, "Node is not a toggle",
        [](const ViewNode& target) -> ActionResult {
            auto action = target.actions.toggle;
            action(!target.isOn.value_or(false));
            return {};
        });
}

ActionResult choose(const ViewNode& tree, const Match& match, const std::string& value)
{
    return act(
        tree, match, takesChoice, true, "Node is not a picker",
        [&value](const ViewNode& target) -> ActionResult {
            const ViewNode* option = findOption(target, value);
            if (!option)
                return {"No option " + quotedText(value), std::nullopt};
            if (option->disabledValue)
                return {kNodeDisabled, std::nullopt};
            std::string chosen = option == &target ? value : option->tag.value_or(value);
            auto action = target.actions.choose;
            action(chosen);
            return {};
        });
}

ActionResult type(const ViewNode& tree, const Match& match, const std::string& value)
{
    return act(
        tree, match, takesText, true, "Node is not a text field",
        [&value](const ViewNode& target) -> ActionResult {
            auto action = target.actions.type;
            action(value);
            return {};
        });
}

ActionResult submit(const ViewNode& tree, const Match& match)
{
    return act(
        tree, match, takesSubmit, true, "Node takes no submit",
        [](const ViewNode& target) -> ActionResult {
            auto action = target.actions.submit;
            action();
            return {};
        });
}

ActionResult move(const ViewNode& tree, const Match& match, int from, int to)
{
    return act(
        tree, match, reorders, true, "Node cannot reorder",
        [from, to](const ViewNode& target) -> ActionResult {
            auto action = target.actions.move;
            action(from, to);
            return {};
        });
}

ActionResult pressKey(const ViewNode& tree, const Match& match, const std::string& key)
{
    if (key != "delete")
        return {"Unknown key " + quotedText(key), std::nullopt};
    return act(
        tree, match, takesKey, true, "Node takes no Delete",
        [](const ViewNode& target) -> ActionResult {
            auto action = target.actions.deleteCommand;
            action();
            return {};
        });
}

ActionResult scroll(const ViewNode& tree, const Match& match, double y)
{
    return act(
        tree, match, scrolls, true, "Node does not scroll",
        [y](const ViewNode& target) -> ActionResult {
            if (!std::isfinite(y))
                return {kInvalidScrollOffset, std::nullopt};
            auto action = target.actions.scroll;
            action(y);
            return {};
        });
}

} // namespace platform::ui
