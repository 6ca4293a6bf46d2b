// A font of the desktop's user interface and the measurements drawn texts
// need (the width of a text, the height of capitals), taken from pango on
// the fonts the machine has. Values are in points. Main thread only: the
// measuring context is the calling thread's own.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class FontWeight { regular, medium, semibold, bold };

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

    // The width of one line of the text when drawn in this font.
    double width(std::string_view text) const;
    // The height of a capital letter above the baseline.
    double capHeight() const;

    // "13pt regular", "12pt regular tabular-digits": for dumps and logs.
    std::string description() const;

    bool operator==(const Font&) const = default;
};

} // namespace platform
