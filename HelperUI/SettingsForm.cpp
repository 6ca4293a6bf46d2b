/*
 * Builds the shared settings-form nodes: each helper wraps a toolkit container or text node and
 * tags it with a style, font size or text-style property, and helpText layers a secondary colour
 * onto caption.
 */
#include "HelperUI/SettingsForm.h"

namespace calvora::settingsform {

using namespace platform::ui;

ViewNode form(std::vector<ViewNode> children)
{
    return container(kForm, std::move(children)).style("automatic");
}

ViewNode section(std::string title, std::vector<ViewNode> children)
{
    auto node = container(kind::section, std::move(children));
    node.text = std::move(title);
    return node;
}

ViewNode caption(std::string value)
{
    return text(std::move(value)).font(kCaptionSize).set("textStyle", std::string("caption"));
}

ViewNode callout(std::string value)
{
    return text(std::move(value)).font(kCalloutSize).set("textStyle", std::string("callout"));
}

ViewNode helpText(std::string value, bool wraps)
{
    auto node = caption(std::move(value)).foreground(Paint::secondary());
    // A vertical fixed size lets the caption grow to as many lines as its text needs instead of
    // being cut off.
    if (wraps)
        node.set("fixedSize", std::string("vertical"));
    return node;
}

} // namespace calvora::settingsform
