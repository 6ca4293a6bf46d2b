// Sizes and rectangles in points (the origin at the bottom left, as the
// menu bar and popovers measure them). Plain values; any thread.
#pragma once

namespace platform {

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    Size size() const { return {width, height}; }
    bool operator==(const Rect&) const = default;
};

} // namespace platform
