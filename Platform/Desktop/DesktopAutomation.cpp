/*
 * Turns a status item, a menu and a popover into automation surfaces. Each surface calls its
 * getter again on every tree build and every action, so it always works on the object the getter
 * returns at that moment. The tree function renders that object as view nodes, and perform maps a
 * request's action onto the object: a mouse-down on the status button, a dismiss for the menu, or
 * a click outside for the popover. An action a surface does not handle returns nullopt. A handled
 * one returns an empty result, or an error when the status item is absent.
 */
#include "Platform/Desktop/DesktopAutomation.h"

#include <algorithm>

namespace platform {

namespace {

// Each weight maps one to one. Regular falls through to the return after the switch, which also
// catches any value outside the enum.
ui::FontWeight uiWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::medium:
        return ui::FontWeight::Medium;
    case FontWeight::semibold:
        return ui::FontWeight::Semibold;
    case FontWeight::bold:
        return ui::FontWeight::Bold;
    case FontWeight::heavy:
        return ui::FontWeight::Heavy;
    case FontWeight::regular:
        break;
    }
    return ui::FontWeight::Regular;
}

// Builds an image node carrying the size as "width" and "height" properties. Both the status
// item's image and each title attachment use it.
ui::ViewNode imageNode(const std::string& name, Size size)
{
    ui::ViewNode node = ui::image(name);
    node.set("width", size.width).set("height", size.height);
    return node;
}

// Keeps the last tree a getter built, so the pointer handed out stays valid
// until the next call.
std::function<const ui::ViewNode*()> cached(std::function<std::optional<ui::ViewNode>()> build)
{
    // The slot lives in a shared_ptr, so every copy of the returned function shares it. Each call
    // overwrites the slot, so the tree from the previous call no longer exists once the next call
    // has run.
    auto last = std::make_shared<std::optional<ui::ViewNode>>();
    return [last, build = std::move(build)]() -> const ui::ViewNode* {
        *last = build();
        // Answers null when the build yields no tree, for example when the object is missing or
        // not open.
        return *last ? &**last : nullptr;
    };
}

// Returns the empty result that perform gives for any action it handled.
ui::ActionResult done() { return {}; }

} // namespace

// Dereferences button() unchecked, so the item must have a button. The node itself gets no action;
// clicks reach the button through the surface's perform. Children come in order: the image (if
// any), then one node per title run.
ui::ViewNode statusItemNode(const StatusItem& item)
{
    const StatusBarButton& button = *item.button();
    ui::ViewNode node = ui::button(button.attributedTitle.string(), nullptr);
    node.accessibilityLabel(button.accessibilityDescription);
    if (button.symbolName)
        node.symbol = *button.symbolName;
    if (button.image) {
        ui::ViewNode image = imageNode("statusItemImage", button.image->size);
        image.set("template", button.image->isTemplate);
        node.add(std::move(image));
    }
    // Runs keep their order. An attachment run becomes an image node sized by the attachment's
    // bounds, and every other run becomes text. A run with no font or colour keeps the text node's
    // defaults.
    for (const auto& run : button.attributedTitle.runs) {
        if (run.attachment) {
            node.add(imageNode("attachment", run.attachment->bounds.size()));
            continue;
        }
        ui::ViewNode text = ui::text(run.text);
        if (run.font) {
            text.font(run.font->pointSize, uiWeight(run.font->weight));
            if (run.font->monospacedDigits)
                text.monospacedDigits();
        }
        if (run.foregroundColor)
            text.foreground(ui::Paint::system(*run.foregroundColor));
        node.add(std::move(text));
    }
    return node;
}

// The loop index counts separators too, so the index captured for choose always matches the item's
// position in menu->items. The closure holds only a weak pointer: a node tree never keeps the menu
// alive, and a click after the menu is gone does nothing.
ui::ViewNode menuNode(const std::shared_ptr<Menu>& menu)
{
    std::vector<ui::ViewNode> items;
    std::weak_ptr<Menu> weak = menu;
    for (std::size_t index = 0; index < menu->items.size(); ++index) {
        const MenuItem& item = menu->items[index];
        if (item.isSeparator) {
            items.push_back(ui::divider());
            continue;
        }
        ui::ViewNode node = ui::menuItem(item.title, [weak, index] {
            if (auto open = weak.lock())
                open->choose(index);
        });
        node.disabled(!item.isEnabled);
        if (item.symbolName)
            node.symbol = *item.symbolName;
        // Off adds no "state"; on gives "on" and any other state gives "mixed".
        if (item.state != ControlState::off)
            node.set("state", std::string(item.state == ControlState::on ? "on" : "mixed"));
        if (!item.keyEquivalent.empty())
            node.set("keyEquivalent", item.keyEquivalent);
        // Only the first run's font is read, and it applies to the whole item. An item with no
        // runs, or a first run with no font, keeps the default.
        if (item.attributedTitle && !item.attributedTitle->runs.empty() && item.attributedTitle->runs[0].font) {
            const Font& font = *item.attributedTitle->runs[0].font;
            node.font(font.pointSize, uiWeight(font.weight));
        }
        items.push_back(std::move(node));
    }
    return ui::menu("", std::move(items));
}

ui::AutomationSurface statusItemSurface(std::function<std::shared_ptr<StatusItem>()> item)
{
    ui::AutomationSurface surface;
    surface.tree = cached([item]() -> std::optional<ui::ViewNode> {
        auto current = item();
        return current ? std::optional(statusItemNode(*current)) : std::nullopt;
    });
    // The registry finds the request's node in the tree shown before these run.
    surface.nodeActions = {"click", "secondaryClick", "rightClick"};
    // "rightClick" and "secondaryClick" both press the right button and "click" the left one.
    // Anything else returns nullopt, which leaves the request unhandled.
    surface.perform = [item](const ui::AutomationRequest& request) -> std::optional<ui::ActionResult> {
        bool right = request.action == "rightClick" || request.action == "secondaryClick";
        if (!right && request.action != "click")
            return std::nullopt;
        auto current = item();
        if (!current)
            return ui::ActionResult{ui::surfaceNotShown(request.surface), std::nullopt};
        // Only "control" is read from the modifiers. Any others are ignored, and without control
        // the flags are 0.
        bool control = std::find(request.modifiers.begin(), request.modifiers.end(), "control") != request.modifiers.end();
        current->button()->mouseDown(right ? EventType::rightMouseDown : EventType::leftMouseDown,
                                     control ? ModifierFlags::control : 0);
        return done();
    };
    return surface;
}

ui::AutomationSurface menuSurface(std::function<std::shared_ptr<Menu>()> menu)
{
    ui::AutomationSurface surface;
    surface.tree = cached([menu]() -> std::optional<ui::ViewNode> {
        auto open = menu();
        return open && open->isOpen() ? std::optional(menuNode(open)) : std::nullopt;
    });
    surface.perform = [menu](const ui::AutomationRequest& request) -> std::optional<ui::ActionResult> {
        if (request.action != "close")
            return std::nullopt;
        // Closing a menu that is missing or already closed still returns done, so "close" succeeds
        // either way.
        if (auto open = menu(); open && open->isOpen())
            open->dismiss();
        return done();
    };
    surface.isMenu = true;
    return surface;
}

ui::AutomationSurface popoverSurface(std::function<std::shared_ptr<Popover>()> popover)
{
    ui::AutomationSurface surface;
    // Unlike the other surfaces this tree is not cached. It points into the content's own tree and
    // is null unless a popover exists, is shown and has content.
    surface.tree = [popover]() -> const ui::ViewNode* {
        auto shown = popover();
        if (!shown || !shown->isShown() || !shown->content)
            return nullptr;
        return &shown->content->tree();
    };
    surface.perform = [popover](const ui::AutomationRequest& request) -> std::optional<ui::ActionResult> {
        if (request.action != "close")
            return std::nullopt;
        // The click outside is sent whenever a popover exists, whether or not it is shown.
        if (auto shown = popover())
            shown->clickOutside();
        return done();
    };
    // Answers an empty weak pointer when there is no popover or no content.
    surface.presentation = [popover]() -> std::weak_ptr<const void> {
        auto shown = popover();
        return shown && shown->content ? shown->content->presentation() : std::weak_ptr<const void>();
    };
    return surface;
}

} // namespace platform
