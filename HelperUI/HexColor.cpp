/*
 * Converts between colour text and platform colours: parsing counts graphemes so multi-byte
 * characters cannot pass as six digits, and formatting clamps and rounds each channel to one byte.
 */
#include "HelperUI/HexColor.h"

#include "Platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace calvora {

platform::Color colorFromStrictHex(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (platform::text::graphemeCount(text) != 6)
        return kHexFallbackGrey;
    auto value = platform::parseUnsignedHex32(text);
    if (!value)
        return kHexFallbackGrey;
    return platform::Color::fromRGB24(*value);
}

std::string hexString(const platform::Color& color)
{
    if (std::isnan(color.red) || std::isnan(color.green) || std::isnan(color.blue))
        return "#808080";
    // Example: 0.5 scales to 127.5 and rounds to 128, written "80".
    auto byte = [](double channel) { return static_cast<int>(std::round(std::clamp(channel, 0.0, 1.0) * 255.0)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(color.red), byte(color.green), byte(color.blue));
    return text;
}

} // namespace calvora
