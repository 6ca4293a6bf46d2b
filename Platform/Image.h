// A bitmap image as a plain value: its size in points, the pixels drawn at
// `scale` pixels per point (premultiplied ARGB, one 32-bit word per pixel,
// row by row, as cairo lays them out), and the template flag that tells the
// menu bar to draw only its shape in the bar's own colour. Any thread.
#pragma once

#include "Platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform {

struct Image {
    using Size = platform::Size;
    // One pixel with its colour not premultiplied.
    struct RGBA {
        std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
        bool operator==(const RGBA&) const = default;
    };

    Size size;
    double scale = 1;
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::vector<std::uint32_t> pixels;
    bool isTemplate = false;

    // The pixel at column x, row y (0,0 is the top left); fully transparent
    // outside the image.
    RGBA pixel(int x, int y) const;
    // The image as a PNG file; nothing when it cannot be encoded.
    std::optional<std::string> pngData() const;
    // A fingerprint of the pixel size and the pixels (64-bit FNV-1a), to
    // tell two drawings apart without comparing them whole.
    std::uint64_t checksum() const;
};

// An image of `size` points at `scale` pixels per point (each side rounded
// to whole pixels, 0 allowed), transparent, with `draw` run on a cairo
// context whose units are points, origin at the top left. Nothing when the
// size is negative, not finite or beyond 16384 pixels a side.
std::optional<Image> drawImage(Image::Size size, double scale, const std::function<void(cairo_t*)>& draw);

// Draws the image scaled into `destination` (user space of the context, y
// pointing down) at `opacity` (0...1), smoothly filtered.
void paintImage(cairo_t* context, const Image& image, Rect destination, double opacity = 1);

// Draws an SVG document into an image of `size` points at `scale` pixels per
// point (each side rounded to whole pixels), fitting the document's view box
// to the image. Nothing when the text is not SVG or the size is not positive.
std::optional<Image> imageFromSVG(std::string_view svg, Image::Size size, double scale = 2);

} // namespace platform
