// The tray's small shared measures and images: the popover's size, the
// coloured dot of an account or calendar in menus, the account bar of the
// menu-bar title, and the title's font, reference countdown width,
// attachments and spacers. Lengths in points; colours are "#rrggbb" texts
// read by the strict hex rule (grey for anything else). Main thread only
// (the font is measured with the main thread's text context).
#pragma once

#include "Platform/Desktop/AttributedString.h"
#include "Platform/Desktop/Font.h"
#include "Platform/Image.h"
#include "Platform/UI/ViewNode.h"

#include <string_view>

namespace calvora {

namespace TrayPopoverMetrics {
inline constexpr double defaultWidth = 340;
inline constexpr double collapsedHeight = 492; // the mini month collapsed
inline constexpr double expandedHeight = 672;  // the mini month shown
constexpr double height(bool isCalendarCollapsed) { return isCalendarCollapsed ? collapsedHeight : expandedHeight; }
} // namespace TrayPopoverMetrics

namespace AccountDot {
inline constexpr double diameter = 9;
inline constexpr double ringStroke = 1.5;
// A solid dot, or a ring whose outer edge touches the image's edges.
platform::Image image(std::string_view hex, bool filled);
// The same dot in a view: an image node "accountDot" with its "hex" and
// "filled" attributes, drawn in its own colour (not a template), 9 × 9.
platform::ui::ViewNode view(std::string_view hex, bool filled);
} // namespace AccountDot

namespace AccountBar {
inline constexpr double width = 3;
inline constexpr double height = 11;
// The account's colour in a bar with corners of radius 1.5.
platform::Image image(std::string_view hex);
} // namespace AccountBar

namespace MenuBarTitle {
// Height of every image in the title.
inline constexpr double imageHeight = 11;
// The monospaced-digit system font of 12 points, regular weight.
const platform::Font& font();
// The width of "00h 00m" in the title font, measured once.
double countdownWidth();
// The width of the text alone in the title font.
double width(std::string_view text);
// The image in a line of the title font, 11 points high, its middle level
// with the middle of the capitals beside it.
platform::TextAttachment attachment(platform::Image image, double width);
// An image of the width (at least 0) and 11 points high that draws nothing.
platform::Image spacer(double width);
} // namespace MenuBarTitle

} // namespace calvora
