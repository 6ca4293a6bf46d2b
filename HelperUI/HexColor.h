// The hex colour texts of accounts and calendars ("#1a73e8") as colours to
// draw with, and colours back as text. The widget snapshot has its own, more
// lenient reader (CalvoraHelperLib/Widgets/LenientHexColor.h); the two rules
// differ on purpose. Any thread.
#pragma once

#include "Platform/Color.h"

#include <string>
#include <string_view>

namespace calvora {

// Grey 0.5, the colour of every text the strict reader refuses.
inline constexpr platform::Color kHexFallbackGrey{0.5, 0.5, 0.5, 1.0};

// Strict rule: one leading "#" dropped, then exactly six characters read as
// one unsigned base-16 number; no trimming, no short form; else the grey.
platform::Color colorFromStrictHex(std::string_view text);

// "#" and six lower-case hex digits of the sRGB channels, each scaled to 255
// and rounded half away from zero; channels outside 0...1 are clamped, and a
// colour without numeric channels (NaN) is written "#808080".
std::string hexString(const platform::Color& color);

} // namespace calvora
