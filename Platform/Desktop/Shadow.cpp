/*
 * Draws an image's drop shadow in three steps. The image is painted into an alpha-only mask at the
 * resolution it lands on, and that mask is blurred with three box passes per axis, which
 * approximate a Gaussian. The shadow colour is then filled through the mask at the offset, and the
 * image is drawn over it. The mask is padded on every side so the blur can spread past the image's
 * edge.
 */
#include "Platform/Desktop/Shadow.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <vector>

namespace platform {

namespace {

// A blur wider than this (in image pixels) shows no more than a flat
// shade, and would only cost memory.
constexpr double kMaxSigma = 256;

// One pass of a box of 2r+1 samples along `count` samples `stride` apart,
// with nothing beyond the ends.
void boxPass(std::vector<double>& values, std::size_t first, std::size_t count, std::size_t stride, int r,
             std::vector<double>& prefix)
{
    // prefix[i] holds the sum of the first i samples, so each window's sum takes one subtraction
    // whatever r is.
    prefix.assign(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        prefix[i + 1] = prefix[i] + values[first + i * stride];
    // The sum is always divided by the full window: samples past the ends count as zero, so edges
    // fade as if transparent.
    const double width = 2.0 * r + 1;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t low = i >= std::size_t(r) ? i - r : 0;
        std::size_t high = std::min(count, i + r + 1);
        values[first + i * stride] = (prefix[high] - prefix[low]) / width;
    }
}

struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

} // namespace

void paintImageWithShadow(cairo_t* context, const Image& image, Rect destination, const Shadow& shadow)
{
    // Nothing is drawn for an empty image or a destination without area, and the negated tests
    // also turn away NaN sizes.
    if (image.pixelWidth <= 0 || image.pixelHeight <= 0 || !(destination.width > 0) || !(destination.height > 0))
        return;
    // The shadow is made at the resolution it lands on, whatever the
    // image's own: its cost follows the picture drawn, not the image.
    auto deviceLength = [context](double x, double y) {
        cairo_user_to_device_distance(context, &x, &y);
        return std::hypot(x, y);
    };
    const double deviceWidth = deviceLength(destination.width, 0), deviceHeight = deviceLength(0, destination.height);
    // The clamp keeps a huge or degenerate transform from asking for a mask more than 16384 pixels
    // a side.
    const int maskWidth = static_cast<int>(std::clamp(std::ceil(deviceWidth), 1.0, 16384.0));
    const int maskHeight = static_cast<int>(std::clamp(std::ceil(deviceHeight), 1.0, 16384.0));
    // For example, a destination 100 units wide at a device scale of 2 gives maskWidth 200 and 2
    // pixels per unit. A blurRadius of 10 then gives sigma 10.
    const double pixelsPerUnit = std::max(maskWidth / destination.width, maskHeight / destination.height);
    const double sigma = std::isfinite(shadow.blurRadius) && shadow.blurRadius > 0
                             ? std::min(shadow.blurRadius / 2 * pixelsPerUnit, kMaxSigma)
                             : 0;
    // Three box passes of radius r blur as a Gaussian of variance r(r+1).
    const int r = static_cast<int>(std::lround((std::sqrt(1 + 4 * sigma * sigma) - 1) / 2));
    // With sigma 10, r is lround(9.51) = 10. Each of the three passes reaches r further, so a pad
    // of 3r = 30 pixels on each side holds the whole spread.
    const int pad = 3 * r;
    const int width = maskWidth + 2 * pad, height = maskHeight + 2 * pad;

    // A8 keeps only alpha, so the shadow takes its shape from the image's coverage, not from its
    // colours.
    std::unique_ptr<cairo_surface_t, SurfaceFree> mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    // When the mask cannot be made, the shadow is skipped and only the image below is drawn.
    if (cairo_surface_status(mask.get()) == CAIRO_STATUS_SUCCESS) {
        cairo_t* maskContext = cairo_create(mask.get());
        paintImage(maskContext, image, {double(pad), double(pad), double(maskWidth), double(maskHeight)});
        cairo_destroy(maskContext);
        // The surface is flushed before its bytes are read directly and marked dirty after they
        // are written, as cairo requires for direct access.
        cairo_surface_flush(mask.get());
        unsigned char* data = cairo_image_surface_get_data(mask.get());
        const int stride = cairo_image_surface_get_stride(mask.get());
        if (r > 0) {
            // Rows are `stride` bytes apart, which may be more than `width`, so the alpha is
            // copied into a packed buffer of doubles for the passes.
            std::vector<double> alpha(std::size_t(width) * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    alpha[std::size_t(y) * width + x] = data[std::size_t(y) * stride + x];
            std::vector<double> prefix;
            // Each pass blurs every row and then every column.
            for (int pass = 0; pass < 3; ++pass) {
                for (int y = 0; y < height; ++y)
                    boxPass(alpha, std::size_t(y) * width, width, 1, r, prefix);
                for (int x = 0; x < width; ++x)
                    boxPass(alpha, x, height, width, r, prefix);
            }
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    data[std::size_t(y) * stride + x] = static_cast<unsigned char>(
                        std::clamp(std::lround(alpha[std::size_t(y) * width + x]), 0L, 255L));
            cairo_surface_mark_dirty(mask.get());
        }

        cairo_save(context);
        cairo_translate(context, destination.x + shadow.offset.x, destination.y + shadow.offset.y);
        // The mask was made in device pixels, so scaling by the destination's size over the mask's
        // size maps it back onto the destination in user space.
        cairo_scale(context, destination.width / maskWidth, destination.height / maskHeight);
        cairo_set_source_rgba(context, shadow.color.red, shadow.color.green, shadow.color.blue, shadow.color.alpha);
        // The -pad shift lines the image area inside the padded mask up with the destination's
        // corner.
        cairo_mask_surface(context, mask.get(), -pad, -pad);
        cairo_restore(context);
    }
    // The image is drawn last so it covers its own shadow, and it is drawn even when no mask could
    // be made.
    paintImage(context, image, destination);
}

} // namespace platform
