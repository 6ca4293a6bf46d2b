// A colour to draw with: red, green, blue and alpha in the sRGB colour space,
// each from 0 to 1. A plain value; any thread.
#pragma once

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
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    // The system's standard grey (the toolkit's gray colour).
    static constexpr Color systemGray() { return fromBytes(142, 142, 147); }

    bool operator==(const Color&) const = default;
};

} // namespace platform
