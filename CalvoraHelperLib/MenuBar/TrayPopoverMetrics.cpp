/*
 * Draws the tray's small images with cairo at two pixels a point, and measures text in the
 * menu-bar title's font. Each image function passes a painting closure to `draw`. That closure
 * sets the colour from a strict hex text, then fills or strokes a path built by `addOval` or by
 * arcs. The title functions share one font made on first use. The countdown width and the cap
 * height are also measured once, on first call, and reused after that.
 */
#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"

#include "HelperUI/HexColor.h"

#include <cairo.h>
#include <cmath>
#include <numbers>

namespace calvora {

namespace {

// Screen images are drawn at two pixels a point.
constexpr double kScale = 2;

platform::Image draw(double width, double height, const std::function<void(cairo_t*)>& paint)
{
    // Only a size beyond the pixel limit fails, and no caller asks for one.
    return platform::drawImage({width, height}, kScale, paint).value_or(platform::Image{});
}

void setColour(cairo_t* context, std::string_view hex)
{
    platform::Color colour = colorFromStrictHex(hex);
    cairo_set_source_rgba(context, colour.red, colour.green, colour.blue, colour.alpha);
}

// The scale turns a unit circle into an ellipse filling the box. The restore undoes the transform
// before any stroke, and cairo sizes a stroke's line width by the transform in force at stroke
// time, so the ring's line stays `ringStroke` points wide and even.
void addOval(cairo_t* context, double x, double y, double width, double height)
{
    cairo_save(context);
    cairo_translate(context, x + width / 2, y + height / 2);
    cairo_scale(context, width / 2, height / 2);
    cairo_arc(context, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(context);
}

} // namespace

platform::ui::ViewNode AccountDot::view(std::string_view hex, bool filled)
{
    platform::ui::ViewNode dot = platform::ui::image("accountDot");
    dot.set("hex", std::string(hex))
        .set("filled", filled)
        .set("template", false)
        .frame(platform::ui::Frame{.width = diameter, .height = diameter});
    return dot;
}

platform::Image AccountDot::image(std::string_view hex, bool filled)
{
    return draw(diameter, diameter, [&](cairo_t* context) {
        setColour(context, hex);
        if (filled) {
            addOval(context, 0, 0, diameter, diameter);
            cairo_fill(context);
        } else {
            // The path is inset by half the stroke so the stroke's outer edge lands on the image
            // edge. With diameter 9 and stroke 1.5, the circle is 7.5 wide at 0.75, and the stroke
            // covers 0 to 9.
            double inset = ringStroke / 2;
            addOval(context, inset, inset, diameter - 2 * inset, diameter - 2 * inset);
            cairo_set_line_width(context, ringStroke);
            cairo_stroke(context);
        }
    });
}

platform::Image AccountBar::image(std::string_view hex)
{
    return draw(width, height, [&](cairo_t* context) {
        setColour(context, hex);
        constexpr double radius = 1.5;
        cairo_new_sub_path(context);
        // Four quarter arcs run clockwise from the top right, and cairo joins each one to the last
        // point with a straight line. With width 3 and radius 1.5, the top and bottom are pure
        // half circles with no straight run between them.
        cairo_arc(context, width - radius, radius, radius, -std::numbers::pi / 2, 0);
        cairo_arc(context, width - radius, height - radius, radius, 0, std::numbers::pi / 2);
        cairo_arc(context, radius, height - radius, radius, std::numbers::pi / 2, std::numbers::pi);
        cairo_arc(context, radius, radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
        cairo_close_path(context);
        cairo_fill(context);
    });
}

const platform::Font& MenuBarTitle::font()
{
    static const platform::Font titleFont = platform::Font::monospacedDigitSystem(12, platform::FontWeight::regular);
    return titleFont;
}

double MenuBarTitle::countdownWidth()
{
    static const double measured = width("00h 00m");
    return measured;
}

double MenuBarTitle::width(std::string_view text) { return font().width(text); }

platform::TextAttachment MenuBarTitle::attachment(platform::Image image, double width)
{
    static const double capHeight = font().capHeight();
    // The y offset is (capHeight − 11) / 2, which puts the image's middle at half the cap height.
    // For example, a cap height of 8.5 gives −1.25.
    return {std::move(image), {0, (capHeight - imageHeight) / 2, width, imageHeight}};
}

platform::Image MenuBarTitle::spacer(double width)
{
    // A width that is NaN, infinite, zero or negative draws a zero-wide image instead.
    return draw(std::isfinite(width) && width > 0 ? width : 0, imageHeight, [](cairo_t*) {});
}

} // namespace calvora
