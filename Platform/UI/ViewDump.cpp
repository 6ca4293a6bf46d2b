/*
 * Writes a view tree out in two forms: indented text, one line per node, and JSON. Both walk the
 * tree depth-first and visit a node's children, then its background layers, then its overlays.
 * Each walk keeps a NodePath of the nodes from the root down to the current one. A node is pushed
 * before `actionNames` is asked about it and popped after its whole subtree is done, so each
 * node's actions are worked out from where it sits in the tree. Nodes of kind `empty` are skipped
 * together with their subtrees.
 */
#include "Platform/UI/ViewDump.h"

#include "Platform/UI/ViewActions.h"

#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {

// Gives every enumerator its own name; the trailing "regular" is only reached by a value outside
// the enum, such as an integer cast to FontWeight.
const char* weightName(FontWeight weight)
{
    switch (weight) {
    case FontWeight::UltraLight: return "ultraLight";
    case FontWeight::Thin: return "thin";
    case FontWeight::Light: return "light";
    case FontWeight::Regular: return "regular";
    case FontWeight::Medium: return "medium";
    case FontWeight::Semibold: return "semibold";
    case FontWeight::Bold: return "bold";
    case FontWeight::Heavy: return "heavy";
    case FontWeight::Black: return "black";
    }
    return "regular";
}

// Same pattern as weightName; a value outside the enum falls back to "default".
const char* designName(FontDesign design)
{
    switch (design) {
    case FontDesign::Default: return "default";
    case FontDesign::Rounded: return "rounded";
    case FontDesign::Monospaced: return "monospaced";
    case FontDesign::Serif: return "serif";
    }
    return "default";
}

// Escapes and quotes through the JSON library. Indent -1 means one line, and ensure_ascii false
// keeps UTF-8 bytes as they are. The replace handler puts U+FFFD in place of invalid UTF-8 instead
// of throwing from inside the dump.
std::string quoted(const std::string& value)
{
    return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Defaults are left out, so Font{13} gives "13" and Font{12, Semibold, Rounded, true} gives
// "12/semibold/rounded/digits".
std::string fontText(const Font& font)
{
    std::string out = formatNumber(font.size);
    if (font.weight != FontWeight::Regular)
        out += std::string("/") + weightName(font.weight);
    if (font.design != FontDesign::Default)
        out += std::string("/") + designName(font.design);
    if (font.monospacedDigits)
        out += "/digits";
    return out;
}

// One visitor lists the six optional lengths in a fixed order, so the text and JSON forms name and
// order them the same way; `emit` receives the name and the optional, set or not.
void frameFields(const Frame& frame, const auto& emit)
{
    emit("width", frame.width);
    emit("height", frame.height);
    emit("minWidth", frame.minWidth);
    emit("maxWidth", frame.maxWidth);
    emit("minHeight", frame.minHeight);
    emit("maxHeight", frame.maxHeight);
}

// The variant has only these three alternatives, so once bool and double are ruled out,
// std::get<std::string> picks the remaining one.
std::string attributeText(const AttributeValue& value)
{
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (const double* number = std::get_if<double>(&value))
        return formatNumber(*number);
    return quoted(std::get<std::string>(value));
}

void dumpNode(const ViewNode& node, int depth, const std::string& prefix, NodePath& path, std::string& out)
{
    // Returning before anything is written or pushed drops the node's whole subtree from the dump.
    if (node.kind == kind::empty)
        return;
    // Two spaces per level: depth 2 gives four spaces.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += prefix + node.kind;
    auto field = [&](const std::string& text) { out += " " + text; };
    if (!node.text.empty()) field(quoted(node.text));
    if (!node.id.empty()) field("#" + node.id);
    if (!node.symbol.empty()) field("symbol=" + node.symbol);
    if (!node.label.empty()) field("label=" + quoted(node.label));
    if (node.fontValue) field("font=" + fontText(*node.fontValue));
    if (node.foregroundValue) field("fg=" + node.foregroundValue->describe());
    if (node.backgroundValue) field("bg=" + node.backgroundValue->describe());
    // Exact comparison with the default 1, so any other value is shown, 0 included.
    if (node.opacityValue != 1) field("opacity=" + formatNumber(node.opacityValue));
    if (node.frameValue) {
        std::string parts;
        // Only the lengths that are set are joined, with single spaces: width 100 and maxWidth
        // infinity give "frame(width=100 maxWidth=inf)".
        frameFields(*node.frameValue, [&](const char* name, const std::optional<double>& value) {
            if (value)
                parts += (parts.empty() ? "" : " ") + std::string(name) + "=" + formatNumber(*value);
        });
        if (!node.frameValue->alignment.empty())
            parts += (parts.empty() ? "" : " ") + std::string("align=") + node.frameValue->alignment;
        field("frame(" + parts + ")");
    }
    if (node.paddingValue) {
        const auto& p = *node.paddingValue;
        // The order is top, leading, bottom, trailing: EdgeInsets::horizontal(8) prints
        // "padding(0,8,0,8)".
        field("padding(" + formatNumber(p.top) + "," + formatNumber(p.leading) + "," + formatNumber(p.bottom) +
              "," + formatNumber(p.trailing) + ")");
    }
    if (node.spacingValue) field("spacing=" + formatNumber(*node.spacingValue));
    if (!node.alignmentValue.empty()) field("align=" + node.alignmentValue);
    if (node.lineLimitValue) field("lines=" + std::to_string(*node.lineLimitValue));
    if (!node.helpValue.empty()) field("help=" + quoted(node.helpValue));
    // Only the node's own flag is shown here; a node disabled through an ancestor gets no mark in
    // the text, unlike "enabled" in the JSON form.
    if (node.disabledValue) field("disabled");
    if (!node.styleValue.empty()) field("style=" + node.styleValue);
    if (node.isOn) field(std::string("on=") + (*node.isOn ? "true" : "false"));
    if (node.selection) field("selection=" + quoted(*node.selection));
    if (node.tag) field("tag=" + quoted(*node.tag));
    // `extra` is a std::map, so these attributes come out sorted by name.
    for (const auto& [name, value] : node.extra)
        field(name + "=" + attributeText(value));
    // The node stays on the path while its children and layers are dumped, so each of them sees it
    // as an ancestor; the pop at the end puts the path back for the caller's next sibling.
    path.push_back(&node);
    for (const auto& name : actionNames(path))
        field("+" + name);
    // Ends this node's own line before any child line is written.
    out += "\n";
    for (const auto& child : node.children)
        dumpNode(child, depth + 1, "", path, out);
    for (const auto& layer : node.backgrounds)
        dumpNode(layer, depth + 1, "background:", path, out);
    for (const auto& layer : node.overlays)
        dumpNode(layer, depth + 1, "overlay:", path, out);
    path.pop_back();
}

// JSON has no infinity or NaN. ±infinity become the strings "infinity" and "-infinity", and NaN
// becomes null.
nlohmann::json number(double value)
{
    if (std::isinf(value))
        return value > 0 ? "infinity" : "-infinity";
    if (std::isnan(value))
        return nullptr;
    return value;
}

// Declared ahead because layersJSON and nodeJSON call each other.
nlohmann::json nodeJSON(const ViewNode& node, bool parentDisabled, NodePath& path);

// Always returns an array, possibly []. Empty nodes are filtered here, so they never reach
// nodeJSON.
nlohmann::json layersJSON(const std::vector<ViewNode>& layers, bool disabled, NodePath& path)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& layer : layers)
        if (layer.kind != kind::empty)
            list.push_back(nodeJSON(layer, disabled, path));
    return list;
}

nlohmann::json nodeJSON(const ViewNode& node, bool parentDisabled, NodePath& path)
{
    // Disabling is inherited: a child with its own flag false still gets "enabled": false under a
    // disabled ancestor.
    bool disabled = parentDisabled || node.disabledValue;
    nlohmann::json json = nlohmann::json::object();
    json["kind"] = node.kind;
    if (!node.text.empty()) json["text"] = node.text;
    if (!node.id.empty()) json["id"] = node.id;
    if (!node.symbol.empty()) json["symbol"] = node.symbol;
    if (!node.label.empty()) json["label"] = node.label;
    json["enabled"] = !disabled;
    if (node.fontValue)
        json["font"] = {{"size", number(node.fontValue->size)},
                        {"weight", weightName(node.fontValue->weight)},
                        {"design", designName(node.fontValue->design)},
                        {"monospacedDigits", node.fontValue->monospacedDigits}};
    if (node.foregroundValue) json["foreground"] = node.foregroundValue->describe();
    if (node.backgroundValue) json["background"] = node.backgroundValue->describe();
    if (node.opacityValue != 1) json["opacity"] = number(node.opacityValue);
    if (node.frameValue) {
        nlohmann::json frame = nlohmann::json::object();
        frameFields(*node.frameValue, [&](const char* name, const std::optional<double>& value) {
            if (value)
                frame[name] = number(*value);
        });
        if (!node.frameValue->alignment.empty())
            frame["alignment"] = node.frameValue->alignment;
        json["frame"] = frame;
    }
    if (node.paddingValue)
        json["padding"] = {{"top", number(node.paddingValue->top)},
                           {"leading", number(node.paddingValue->leading)},
                           {"bottom", number(node.paddingValue->bottom)},
                           {"trailing", number(node.paddingValue->trailing)}};
    if (node.spacingValue) json["spacing"] = number(*node.spacingValue);
    if (!node.alignmentValue.empty()) json["alignment"] = node.alignmentValue;
    if (node.lineLimitValue) json["lineLimit"] = *node.lineLimitValue;
    if (!node.helpValue.empty()) json["help"] = node.helpValue;
    if (!node.styleValue.empty()) json["style"] = node.styleValue;
    if (node.isOn) json["isOn"] = *node.isOn;
    if (node.selection) json["selection"] = *node.selection;
    if (node.tag) json["tag"] = *node.tag;
    // Extra attributes keep their JSON types (bool, number, string) here; the text form writes
    // them all as text.
    if (!node.extra.empty()) {
        nlohmann::json extra = nlohmann::json::object();
        for (const auto& [name, value] : node.extra) {
            if (const bool* flag = std::get_if<bool>(&value))
                extra[name] = *flag;
            else if (const double* n = std::get_if<double>(&value))
                extra[name] = number(*n);
            else
                extra[name] = std::get<std::string>(value);
        }
        json["attributes"] = extra;
    }
    // Path handling matches dumpNode: pushed for this node's actions and for its subtree, popped
    // before returning.
    path.push_back(&node);
    auto actions = actionNames(path);
    if (!actions.empty())
        json["actions"] = actions;
    // "children" is always present, even as []; the layer keys appear only when the node has
    // layers, and can still be [] if every layer is empty.
    json["children"] = layersJSON(node.children, disabled, path);
    if (!node.backgrounds.empty()) json["backgrounds"] = layersJSON(node.backgrounds, disabled, path);
    if (!node.overlays.empty()) json["overlays"] = layersJSON(node.overlays, disabled, path);
    path.pop_back();
    return json;
}

} // namespace

// %.10g keeps at most ten significant digits and drops trailing zeros: 10 gives "10", 0.85 gives
// "0.85", 1.0/3 gives "0.3333333333", and 1e12 switches to "1e+12". Thirty-two bytes hold the
// longest such form.
std::string formatNumber(double value)
{
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    if (std::isnan(value))
        return "nan";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

// An empty root gives an empty string.
std::string dump(const ViewNode& tree)
{
    std::string out;
    NodePath path;
    dumpNode(tree, 0, "", path, out);
    return out;
}

// An empty root gives JSON null rather than an object; the root starts with no disabled ancestor.
nlohmann::json toJSON(const ViewNode& tree)
{
    if (tree.kind == kind::empty)
        return nullptr;
    NodePath path;
    return nodeJSON(tree, false, path);
}

} // namespace platform::ui
