// The pieces every settings tab is built from: a form in the toolkit's
// default style, titled sections, the dimmed caption help text, and the
// text styles the tabs name (caption, callout). Pure view functions; main
// thread only.
#pragma once

#include "Platform/UI/ViewNode.h"

#include <string>
#include <vector>

namespace calvora::settingsform {

inline constexpr const char* kForm = "form";
inline constexpr double kCaptionSize = 10;
inline constexpr double kCalloutSize = 12;

platform::ui::ViewNode form(std::vector<platform::ui::ViewNode> children);
// A section whose header is `title`; no footer.
platform::ui::ViewNode section(std::string title, std::vector<platform::ui::ViewNode> children);
// Caption font, secondary colour; `wraps`: its height is its ideal height,
// so it takes as many lines as it needs.
platform::ui::ViewNode helpText(std::string text, bool wraps = true);
// A text node in the caption or callout font.
platform::ui::ViewNode caption(std::string text);
platform::ui::ViewNode callout(std::string text);

} // namespace calvora::settingsform
