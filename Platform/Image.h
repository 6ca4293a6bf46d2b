// A bitmap image as a plain value: its size in points, the pixels drawn at
// `scale` pixels per point (premultiplied ARGB, one 32-bit word per pixel,
// row by row, as cairo lays them out), and the template flag that tells the
// menu bar to draw only its shape in the bar's own colour. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Image {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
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
};

// Draws an SVG document into an image of `size` points at `scale` pixels per
// point (each side rounded to whole pixels), fitting the document's view box
// to the image. Nothing when the text is not SVG or the size is not positive.
std::optional<Image> imageFromSVG(std::string_view svg, Image::Size size, double scale = 2);

} // namespace platform
