/*
 * Builds view-tree nodes and gives a text name to paints. Each chainable modifier on ViewNode sets
 * one field and returns the same node. The one exception is a second padding, which wraps the node
 * in a group. The factory functions all start from `container` and then fill in the text, extra
 * attributes and actions their kind uses. Typed readers take values from the `extra` map, and
 * `idPart` escapes texts that are joined into node ids.
 */
#include "Platform/UI/ViewNode.h"

#include "Platform/UI/ViewDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::ui {

// The label styles give fixed names, a system paint gives its name after "system:", and a colour
// gives lowercase hex. The paint's own opacity is added last.
std::string Paint::describe() const
{
    std::string name;
    switch (kind) {
    case Kind::Primary: name = "primary"; break;
    case Kind::Secondary: name = "secondary"; break;
    case Kind::Tertiary: name = "tertiary"; break;
    case Kind::Quaternary: name = "quaternary"; break;
    case Kind::Accent: name = "accent"; break;
    case Kind::System: name = "system:" + systemName; break;
    case Kind::Color: {
        auto byte = [](double channel) {
            // Each channel is clamped to 0…1 and then scaled and rounded: 0.5 gives lround(127.5)
            // = 128, written "80".
            return static_cast<unsigned>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
        };
        // '#', up to eight hex digits and the terminating NUL fill the ten bytes.
        char hex[10];
        // A fourth byte is written only when the colour's own alpha is below 1, so an opaque
        // colour stays "#rrggbb".
        if (color.alpha < 1)
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x%02x", byte(color.red), byte(color.green),
                          byte(color.blue), byte(color.alpha));
        else
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", byte(color.red), byte(color.green), byte(color.blue));
        name = hex;
        break;
    }
    }
    // The paint opacity is separate from the colour's alpha and is added as "@0.5" when it differs
    // from 1.
    if (opacity != 1)
        name += "@" + formatNumber(opacity);
    return name;
}

ViewNode& ViewNode::withId(std::string value) & { id = std::move(value); return *this; }
ViewNode& ViewNode::font(double size, FontWeight weight, FontDesign design) &
{
    // The digits flag set earlier is carried over, so monospacedDigits().font(12) keeps it.
    bool digits = fontValue && fontValue->monospacedDigits;
    fontValue = Font{size, weight, design, digits};
    return *this;
}
ViewNode& ViewNode::font(Font value) & { fontValue = value; return *this; }
ViewNode& ViewNode::monospacedDigits() &
{
    // With no font yet, the default Font (13 points, regular) is created first and then given the
    // digits flag.
    if (!fontValue)
        fontValue = Font{};
    fontValue->monospacedDigits = true;
    return *this;
}
ViewNode& ViewNode::foreground(Paint value) & { foregroundValue = std::move(value); return *this; }
ViewNode& ViewNode::background(Paint value) & { backgroundValue = std::move(value); return *this; }
// A node layer is added to the list, while background(Paint) replaces the single fill.
ViewNode& ViewNode::background(ViewNode layer) & { backgrounds.push_back(std::move(layer)); return *this; }
ViewNode& ViewNode::overlay(ViewNode layer) & { overlays.push_back(std::move(layer)); return *this; }
ViewNode& ViewNode::opacity(double value) & { opacityValue = value; return *this; }
ViewNode& ViewNode::frame(Frame value) & { frameValue = std::move(value); return *this; }
ViewNode& ViewNode::padding(EdgeInsets value) &
{
    if (paddingValue) {
        // The whole node, with its id, actions and subtree, is moved out before `*this` is
        // overwritten, because `container` resets every field. text("a").padding(4).padding(8)
        // becomes a group with padding 8 around the text with padding 4.
        ViewNode inner = std::move(*this);
        *this = container(kind::group);
        children.push_back(std::move(inner));
    }
    paddingValue = value;
    return *this;
}
ViewNode& ViewNode::padding(double all) & { return padding(EdgeInsets::all(all)); }
ViewNode& ViewNode::spacing(double value) & { spacingValue = value; return *this; }
ViewNode& ViewNode::alignment(std::string value) & { alignmentValue = std::move(value); return *this; }
ViewNode& ViewNode::lineLimit(int value) & { lineLimitValue = value; return *this; }
ViewNode& ViewNode::help(std::string value) & { helpValue = std::move(value); return *this; }
ViewNode& ViewNode::accessibilityLabel(std::string value) & { label = std::move(value); return *this; }
ViewNode& ViewNode::disabled(bool value) & { disabledValue = value; return *this; }
ViewNode& ViewNode::style(std::string value) & { styleValue = std::move(value); return *this; }
ViewNode& ViewNode::withTag(std::string value) & { tag = std::move(value); return *this; }
// Setting a name that is already present replaces its value.
ViewNode& ViewNode::set(const std::string& name, AttributeValue value) & { extra[name] = std::move(value); return *this; }
ViewNode& ViewNode::add(ViewNode child) & { children.push_back(std::move(child)); return *this; }
ViewNode& ViewNode::onClick(Action<void()> action) & { actions.click = std::move(action); return *this; }
ViewNode& ViewNode::contextMenu(Action<ViewNode()> builder) &
{
    actions.contextMenu = std::move(builder);
    // Clears any subject left by the templated contextMenu, so a plain builder is never paired
    // with a stale subject.
    actions.menuSubject.reset();
    return *this;
}
ViewNode& ViewNode::onHover(Action<void(bool)> action) & { actions.hover = std::move(action); return *this; }
ViewNode& ViewNode::onSubmit(Action<void()> action) & { actions.submit = std::move(action); return *this; }
ViewNode& ViewNode::onMove(Action<void(int, int)> action) & { actions.move = std::move(action); return *this; }
ViewNode& ViewNode::onDeleteCommand(Action<void()> action) & { actions.deleteCommand = std::move(action); return *this; }
ViewNode& ViewNode::onAppear(Action<void()> action) & { actions.appear = std::move(action); return *this; }
ViewNode& ViewNode::onDisappear(Action<void()> action) & { actions.disappear = std::move(action); return *this; }

namespace {
// A missing name and a value of another alternative both give nothing: after set("minLength",
// 4.0), flag("minLength") is empty while number("minLength") is 4.
template <typename T>
std::optional<T> extraValue(const std::map<std::string, AttributeValue>& extra, const std::string& name)
{
    auto found = extra.find(name);
    if (found == extra.end())
        return std::nullopt;
    if (const T* value = std::get_if<T>(&found->second))
        return *value;
    return std::nullopt;
}
} // namespace

std::optional<double> ViewNode::number(const std::string& name) const { return extraValue<double>(extra, name); }
std::optional<std::string> ViewNode::string(const std::string& name) const { return extraValue<std::string>(extra, name); }
std::optional<bool> ViewNode::flag(const std::string& name) const { return extraValue<bool>(extra, name); }

// Every field other than the kind and the children keeps its default.
ViewNode container(std::string kind, std::vector<ViewNode> children)
{
    ViewNode node;
    node.kind = std::move(kind);
    node.children = std::move(children);
    return node;
}
ViewNode vstack(std::vector<ViewNode> children) { return container(kind::vstack, std::move(children)); }
ViewNode hstack(std::vector<ViewNode> children) { return container(kind::hstack, std::move(children)); }
ViewNode zstack(std::vector<ViewNode> children) { return container(kind::zstack, std::move(children)); }
ViewNode group(std::vector<ViewNode> children) { return container(kind::group, std::move(children)); }

ViewNode text(std::string value)
{
    ViewNode node = container(kind::text);
    node.text = std::move(value);
    return node;
}

ViewNode symbol(std::string name)
{
    ViewNode node = container(kind::symbol);
    node.symbol = std::move(name);
    return node;
}

ViewNode image(std::string name)
{
    // The picture's name goes in extra["image"], not in `text`.
    return container(kind::image).set("image", std::move(name));
}

ViewNode shape(std::string name, std::optional<double> cornerRadius)
{
    ViewNode node = container(kind::shape).set("shape", std::move(name));
    // "cornerRadius" is stored only when it is given, so it is absent from the dump otherwise.
    if (cornerRadius)
        node.set("cornerRadius", *cornerRadius);
    return node;
}

ViewNode spacer(std::optional<double> minLength)
{
    ViewNode node = container(kind::spacer);
    if (minLength)
        node.set("minLength", *minLength);
    return node;
}

ViewNode divider() { return container(kind::divider); }

ViewNode button(std::string title, Action<void()> action, std::vector<ViewNode> label)
{
    // The title goes in `text`, and any label nodes become the children.
    ViewNode node = container(kind::button, std::move(label));
    node.text = std::move(title);
    node.actions.click = std::move(action);
    return node;
}

ViewNode link(std::string title, std::string url, Action<void()> action)
{
    ViewNode node = container(kind::link).set("url", std::move(url));
    node.text = std::move(title);
    node.actions.click = std::move(action);
    return node;
}

ViewNode menu(std::string title, std::vector<ViewNode> items)
{
    ViewNode node = container(kind::menu, std::move(items));
    node.text = std::move(title);
    return node;
}

ViewNode menuItem(std::string title, Action<void()> action)
{
    ViewNode node = container(kind::menuItem);
    node.text = std::move(title);
    node.actions.click = std::move(action);
    return node;
}

ViewNode toggle(std::string title, Binding<bool> isOn)
{
    ViewNode node = container(kind::toggle);
    node.text = std::move(title);
    // `isOn` is a snapshot taken when the node is built; the action reads the binding again at
    // call time, so it always flips the current value.
    node.isOn = isOn.get();
    node.actions.toggle = [isOn = std::move(isOn)] { isOn.set(!isOn.get()); };
    return node;
}

ViewNode picker(std::string title, std::string selection, std::vector<ViewNode> options,
                Action<void(const std::string&)> action)
{
    ViewNode node = container(kind::picker, std::move(options));
    node.text = std::move(title);
    node.selection = std::move(selection);
    node.actions.choose = std::move(action);
    return node;
}

ViewNode option(std::string title, std::string tag)
{
    // An option is a plain text node, told apart only by its tag.
    ViewNode node = text(std::move(title));
    node.tag = std::move(tag);
    return node;
}

ViewNode textField(std::string placeholder, std::string value, Action<void(const std::string&)> action)
{
    ViewNode node = container(kind::textField);
    // The field's current value is held in `text`, and the placeholder in extra["placeholder"].
    node.text = std::move(value);
    node.set("placeholder", std::move(placeholder));
    node.actions.type = std::move(action);
    return node;
}

ViewNode empty() { return container(kind::empty); }

std::string idPart(std::string_view text)
{
    std::string out;
    // '%' is escaped too, so that a literal "%2E" in the input comes out as "%252E" and cannot be
    // read as an escaped dot: "a.b|c%" gives "a%2Eb%7Cc%25". Every other character is copied as it
    // is.
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '.')
            out += "%2E";
        else if (c == '|')
            out += "%7C";
        else
            out += c;
    }
    return out;
}

} // namespace platform::ui
