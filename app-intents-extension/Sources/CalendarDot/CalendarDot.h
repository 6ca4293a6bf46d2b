// The coloured dot that marks an account or a calendar in the system's entity
// pickers: a PNG image of one filled circle on a transparent background.
// Both extension programs link this module. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace calvora::CalendarDot {

// Width-to-height ratio of the account dots, which are wider than tall.
inline constexpr double inlineRowAspect = 1.5;

// The fill colour when the text is not six hexadecimal digits: 039BE5.
inline constexpr std::uint8_t kFallbackRed = 3, kFallbackGreen = 155, kFallbackBlue = 229;

// A PNG image round(height × aspect) pixels wide and `height` pixels high,
// transparent but for an opaque circle of diameter 0.8 × height, inset a
// tenth of the height from top and bottom and centred horizontally. The
// colour text is trimmed of white space and line breaks and may start with
// one "#"; anything but exactly six hex digits then gives the fallback
// colour. None when the size cannot be drawn or the encoding fails.
std::optional<std::vector<std::uint8_t>> png(std::string_view hex, int height = 48,
                                             double aspect = 1.0);

} // namespace calvora::CalendarDot
