/*
 * Draws an account or calendar dot with cairo and returns it as PNG bytes. components turns the
 * colour text into 0–1 channels, or the fallback colour. png checks the size, draws the circle on
 * a transparent ARGB32 surface and streams the encoded image through appendBytes into a vector.
 */
#include "app-intents-extension/Sources/CalendarDot/CalendarDot.h"

#include "Platform/Color.h"
#include "Platform/Text.h"

#include <cairo.h>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace calvora::CalendarDot {

namespace {

struct Components {
    double red, green, blue;
};

// For example, "#FF8000" gives the value 0xFF8000, and so red 1.0, green 128/255 ≈ 0.502 and blue
// 0.
Components components(std::string_view hex)
{
    std::string_view text = platform::text::trimmingWhitespaceAndNewlines(hex);
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // Six ASCII hex digits are six characters; any other text is not a colour.
    // A sign is refused.
    if (text.size() == 6) {
        std::uint32_t value = 0;
        bool valid = true;
        for (char c : text) {
            int digit = platform::hexDigitValue(c);
            if (digit < 0) {
                valid = false;
                break;
            }
            // Six digits fill at most 24 bits, so the value cannot overflow.
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        if (valid)
            return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                    (value & 0xFF) / 255.0};
    }
    return {kFallbackRed / 255.0, kFallbackGreen / 255.0, kFallbackBlue / 255.0};
}

// This is cairo's write callback. A failed insert is reported as an out-of-memory status, so no
// exception crosses cairo's C code, and the write then fails.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::optional<std::vector<std::uint8_t>> png(std::string_view hex, int height, double aspect)
{
    Components colour = components(hex);

    // Halves round away from zero.
    double exactWidth = std::round(static_cast<double>(height) * aspect);
    // Height 3 with aspect 1.5 gives 4.5, which rounds to width 5. Height 4 with aspect 0.1 gives
    // 0.4, which rounds to 0 and is refused. A NaN or infinite aspect is refused too.
    if (height <= 0 || !std::isfinite(exactWidth) || exactWidth < 1 ||
        exactWidth > std::numeric_limits<int>::max())
        return std::nullopt;
    int width = static_cast<int>(exactWidth);

    // ARGB32 is 8 bits per component with premultiplied alpha, cleared to
    // transparent; cairo refuses sizes it cannot hold.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                               cairo_destroy);
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;

    // With height 48 and aspect 1.5: inset 4.8, diameter 38.4, x = (72 − 38.4) / 2 = 16.8, so the
    // circle is centred at (36, 24) with radius 19.2.
    const double inset = 0.1 * height;
    const double diameter = height - 2 * inset;
    const double x = (width - diameter) / 2;
    cairo_set_source_rgba(context.get(), colour.red, colour.green, colour.blue, 1.0);
    cairo_arc(context.get(), x + diameter / 2, inset + diameter / 2, diameter / 2, 0, 2 * std::numbers::pi);
    cairo_fill(context.get());
    // The surface is flushed and the context released before the PNG is written from the surface.
    cairo_surface_flush(surface.get());
    context.reset();

    std::vector<std::uint8_t> bytes;
    if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes) !=
        CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return bytes;
}

} // namespace calvora::CalendarDot
