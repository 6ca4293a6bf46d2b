// A colour to draw with: red, green, blue and alpha in the sRGB colour space,
// each from 0 to 1. A plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // An opaque colour from 8-bit channels (0...255).
    static constexpr Color fromBytes(int red, int green, int blue)
    {
        return Color{red / 255.0, green / 255.0, blue / 255.0, 1.0};
    }
    // An opaque colour from 0xRRGGBB (higher bits ignored).
    static constexpr Color fromRGB24(std::uint32_t rgb)
    {
        return fromBytes(static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255),
                         static_cast<int>(rgb & 255));
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    // The system's standard grey (the toolkit's gray colour).
    static constexpr Color systemGray() { return fromBytes(142, 142, 147); }

    bool operator==(const Color&) const = default;
};

// The standard unsigned base-16 reading of a whole text: an optional "+" or
// "-" sign, then one or more digits 0-9, a-f, A-F, nothing else; "-" only
// where the value is zero; none when the value does not fit 32 bits.
std::optional<std::uint32_t> parseUnsignedHex32(std::string_view text);

// The value of one base-16 digit (0-9, a-f, A-F); -1 for any other character.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace platform
