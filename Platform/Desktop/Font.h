// A font of the desktop's user interface, the measurements drawn texts
// need (the width of a text, the ascender, the height of capitals) and one
// line of text drawn with it, through pango on the fonts the machine has.
// Values are in points. The measuring context is the calling thread's own,
// so any thread may measure and draw.
#pragma once

#include "Platform/Color.h"
#include "Platform/Geometry.h"

#include <string>
#include <string_view>

typedef struct _cairo cairo_t;

namespace platform {

enum class FontWeight { regular, medium, semibold, bold, heavy };

struct Font {
    double pointSize = 13;
    FontWeight weight = FontWeight::regular;
    // Digits all as wide as each other (tabular figures), so counting
    // numbers do not make the text beside them move.
    bool monospacedDigits = false;

    // The size of the interface's ordinary texts (menus, buttons).
    static constexpr double systemFontSize = 13;
    static Font system(double size, FontWeight weight = FontWeight::regular) { return {size, weight, false}; }
    static Font boldSystem(double size) { return {size, FontWeight::bold, false}; }
    static Font monospacedDigitSystem(double size, FontWeight weight) { return {size, weight, true}; }

    // The width of one line of the text when drawn in this font, with
    // `letterSpacing` points added between its characters (negative: closer).
    double width(std::string_view text, double letterSpacing = 0) const;
    // The height of a line's top above its baseline.
    double ascender() const;
    // The height of a capital letter above the baseline.
    double capHeight() const;

    // Draws one line of the text in `color`, its top left at `origin` in
    // the context's user space (y pointing down, as the text reads).
    void draw(cairo_t* context, std::string_view text, Color color, Point origin, double letterSpacing = 0) const;

    // "13pt regular", "12pt regular tabular-digits": for dumps and logs.
    std::string description() const;

    bool operator==(const Font&) const = default;
};

} // namespace platform
