#include "Platform/UI/Automation.h"

#include "Platform/NoDestructor.h"
#include "Platform/UI/ViewDump.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace platform::ui {

namespace {

std::string quotedName(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool needsValue(const std::string& action)
{
    return action == "choose" || action == "type" || action == "scroll" || action == "move" || action == "key";
}

bool isTreeAction(const std::string& action)
{
    static const char* const actions[] = {"click", "secondaryClick", "hover", "unhover",
                                          "toggle", "choose", "type", "submit", "scroll", "move", "key"};
    for (const char* known : actions)
        if (action == known)
            return true;
    return false;
}

// A scroll's offset: the whole value as a decimal number, else NaN (refused).
double offsetValue(const std::string& value)
{
    double y = std::numeric_limits<double>::quiet_NaN();
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, y);
    return ec == std::errc() && ptr == end ? y : std::numeric_limits<double>::quiet_NaN();
}

// A move's rows: {"from":i,"to":j} with whole numbers that fit an int.
std::optional<std::pair<int, int>> moveValue(const std::string& value)
{
    auto json = nlohmann::json::parse(value, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto row = [&](const char* key) -> std::optional<int> {
        auto found = json.find(key);
        if (found == json.end() || !found->is_number_integer())
            return std::nullopt;
        auto number = found->get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(number);
    };
    auto from = row("from");
    auto to = row("to");
    if (!from || !to)
        return std::nullopt;
    return std::pair{*from, *to};
}

ActionResult runTreeAction(const ViewNode& tree, const AutomationRequest& request)
{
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
        auto rows = moveValue(*request.value);
        if (!rows)
            return {"Invalid move", std::nullopt};
        return move(tree, match, rows->first, rows->second);
    }
    return {"Unknown action " + quotedName(a), std::nullopt};
}

} // namespace

AutomationSurface hostedSurface(HostingView& view, std::function<bool()> isShown)
{
    AutomationSurface surface;
    surface.tree = [&view, isShown = std::move(isShown)]() -> const ViewNode* {
        if (isShown && !isShown())
            return nullptr;
        return &view.tree();
    };
    return surface;
}

AutomationRegistry& AutomationRegistry::shared()
{
    static NoDestructor<AutomationRegistry> registry;
    return *registry;
}

void AutomationRegistry::add(const std::string& name, AutomationSurface surface)
{
    surfaces_[name] = Entry{std::move(surface), std::nullopt};
}

void AutomationRegistry::remove(const std::string& name)
{
    surfaces_.erase(name);
}

bool AutomationRegistry::contains(const std::string& name) const
{
    return surfaces_.count(name) > 0;
}

std::vector<std::string> AutomationRegistry::names() const
{
    std::vector<std::string> out;
    for (const auto& [name, entry] : surfaces_)
        out.push_back(name);
    return out;
}

nlohmann::json AutomationRegistry::tree(const std::string& surface) const
{
    auto found = surfaces_.find(surface);
    if (found == surfaces_.end() || !found->second.surface.tree)
        return nullptr;
    const ViewNode* tree = found->second.surface.tree();
    if (!tree)
        return nullptr;
    nlohmann::json json = toJSON(*tree);
    if (json.is_object() && found->second.openMenu)
        json["contextMenu"] = toJSON(*found->second.openMenu);
    return json;
}

std::optional<AutomationRequest> AutomationRegistry::decode(const nlohmann::json& params, std::string& error)
{
    AutomationRequest request;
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
        if (auto find = params.find("find"); find != params.end() && !find->is_null()) {
            if (!find->is_object()) {
                error = "Invalid match";
                return std::nullopt;
            }
            for (const auto& [key, value] : find->items()) {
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
        if (auto value = params.find("value"); value != params.end()) {
            if (value->is_string())
                request.value = value->get<std::string>();
            else if (value->is_number() || value->is_object())
                request.value = value->dump();
        }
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
    auto found = surfaces_.find(request.surface);
    if (found == surfaces_.end())
        return {"Unknown surface " + quotedName(request.surface), std::nullopt};
    // Copies: the surface's actions may add or remove surfaces.
    AutomationSurface surface = found->second.surface;
    if (gate_ && !surface.actsWhileModal)
        if (auto refused = gate_(surface.window ? surface.window() : nullptr))
            return {*refused, std::nullopt};
    if (surface.perform)
        if (auto outcome = surface.perform(request)) {
            if (auto again = surfaces_.find(request.surface); again != surfaces_.end())
                again->second.openMenu.reset();
            return *outcome;
        }
    if (!isTreeAction(request.action))
        return {"Unknown action " + quotedName(request.action), std::nullopt};
    if (needsValue(request.action) && !request.value)
        return {"Missing value", std::nullopt};

    const ViewNode* tree = surface.tree ? surface.tree() : nullptr;
    if (!tree) {
        found->second.openMenu.reset(); // a menu leaves with its surface
        return {"Surface " + quotedName(request.surface) + " is not shown", std::nullopt};
    }

    // An open context menu is in front: a find that reaches into it acts
    // there; anything else closes it first, as a click elsewhere would.
    if (found->second.openMenu) {
        ViewNode menu = std::move(*found->second.openMenu);
        found->second.openMenu.reset();
        if (find(menu, request.find)) {
            ActionResult outcome = runTreeAction(menu, request);
            // Only a click that reached an item closes the menu.
            if (!outcome || request.action != "click")
                if (auto again = surfaces_.find(request.surface); again != surfaces_.end())
                    again->second.openMenu = std::move(menu);
            return outcome;
        }
    }

    ActionResult outcome = runTreeAction(*tree, request);
    if (outcome.menu) {
        if (auto again = surfaces_.find(request.surface); again != surfaces_.end())
            again->second.openMenu = std::move(*outcome.menu);
        outcome.menu.reset(); // kept here: the surface's tree shows it
    }
    return outcome;
}

} // namespace platform::ui
