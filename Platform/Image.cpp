/*
 * Converts between cairo's ARGB32 image surfaces and the Image value. drawImage runs a caller's
 * drawing on a fresh surface and copies the result out row by row. surfaceOf copies an Image back
 * into a new surface for painting or for PNG encoding. imageFromSVG builds on drawImage with
 * librsvg. Pixels stay premultiplied in memory, and only pixel() divides the alpha back out. Cairo
 * surfaces and contexts and the librsvg handle are held by unique_ptrs with matching free
 * functors, so early returns release them.
 */
#include "Platform/Image.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <librsvg/rsvg.h>
#include <memory>

namespace platform {

namespace {

// Deleters for unique_ptr, one per C type, so each object is released by its own library's call.
struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct HandleFree {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// A cairo surface over a copy of the image's pixels.
Surface surfaceOf(const Image& image)
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelWidth, image.pixelHeight));
    // A failed surface, such as one of a size cairo refuses, answers null, and pngData and
    // paintImage then give up.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Flush before writing the data directly and mark it dirty afterwards, so cairo sees the
    // copied pixels rather than stale cached state.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    // The surface's stride can exceed pixelWidth * 4 while Image rows are packed, so the copy goes
    // one row at a time at each side's own spacing.
    for (int row = 0; row < image.pixelHeight; ++row)
        std::memcpy(data + row * stride, image.pixels.data() + std::size_t(row) * image.pixelWidth,
                    std::size_t(image.pixelWidth) * 4);
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

} // namespace

Image::RGBA Image::pixel(int x, int y) const
{
    // Any out-of-range coordinate, negative ones included, answers the default all-zero RGBA.
    if (x < 0 || y < 0 || x >= pixelWidth || y >= pixelHeight)
        return {};
    std::uint32_t word = pixels[std::size_t(y) * pixelWidth + x];
    auto alpha = static_cast<std::uint8_t>(word >> 24);
    // A zero alpha answers all zeros, which also keeps the division below from dividing by zero.
    if (alpha == 0)
        return {};
    // Undoes premultiplication with rounding: alpha 128 and stored red 64 give (64 * 255 + 64) /
    // 128 = 128.
    auto channel = [alpha](std::uint32_t premultiplied) {
        return static_cast<std::uint8_t>((premultiplied * 255 + alpha / 2) / alpha);
    };
    return {channel((word >> 16) & 0xff), channel((word >> 8) & 0xff), channel(word & 0xff), alpha};
}

std::optional<std::string> Image::pngData() const
{
    // An image without pixels gives no PNG.
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    Surface surface = surfaceOf(*this);
    if (!surface)
        return std::nullopt;
    std::string png;
    // A lambda without captures converts to cairo's write callback; each chunk cairo produces is
    // appended to the string passed as the closure.
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface.get(), append, &png) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return png;
}

std::uint64_t Image::checksum() const
{
    // These are the 64-bit FNV-1a offset basis and prime; each word is fed one byte at a time, low
    // byte first.
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (word >> shift) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    // Hashing the pixel size first tells apart images with equal pixel words but a different
    // shape, such as 2x3 and 3x2.
    add(static_cast<std::uint32_t>(pixelWidth));
    add(static_cast<std::uint32_t>(pixelHeight));
    for (std::uint32_t pixel : pixels)
        add(pixel);
    return hash;
}

std::optional<Image> drawImage(Image::Size size, double scale, const std::function<void(cairo_t*)>& draw)
{
    // The tests are written negated so that NaN fails them too; the 16384 limit applies to pixels,
    // after scaling.
    if (!(size.width >= 0) || !(size.height >= 0) || !(scale > 0) || size.width * scale > 16384
        || size.height * scale > 16384)
        return std::nullopt;
    Image image;
    image.size = size;
    image.scale = scale;
    // lround rounds halves away from zero: 10.25 points at scale 2 is 20.5 and gives 21 pixels,
    // while 0.2 points at scale 2 gives 0.
    image.pixelWidth = static_cast<int>(std::lround(size.width * scale));
    image.pixelHeight = static_cast<int>(std::lround(size.height * scale));

    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelWidth, image.pixelHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    std::unique_ptr<cairo_t, ContextFree> context(cairo_create(surface.get()));
    // Scaling the context lets draw work in points; any drawing error shows in cairo_status below
    // and discards the image.
    cairo_scale(context.get(), scale, scale);
    draw(context.get());
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;

    // Pending drawing must reach memory before the pixels are read.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    image.pixels.resize(std::size_t(image.pixelWidth) * image.pixelHeight);
    if (image.pixels.empty())
        return image; // no pixels to copy (a spacer of no width)
    for (int row = 0; row < image.pixelHeight; ++row)
        std::memcpy(image.pixels.data() + std::size_t(row) * image.pixelWidth, data + row * stride,
                    std::size_t(image.pixelWidth) * 4);
    return image;
}

void paintImage(cairo_t* context, const Image& image, Rect destination, double opacity)
{
    // Nothing is painted for an empty image or for a destination without positive area, NaN
    // included.
    if (image.pixelWidth <= 0 || image.pixelHeight <= 0 || !(destination.width > 0) || !(destination.height > 0))
        return;
    Surface surface = surfaceOf(image);
    if (!surface)
        return;
    // save and restore keep the translation, scale and source from leaking into the caller's
    // context.
    cairo_save(context);
    cairo_translate(context, destination.x, destination.y);
    // Maps image pixels onto the rectangle: a 64-pixel-wide image drawn into a 32-wide destination
    // is scaled by 0.5.
    cairo_scale(context, destination.width / image.pixelWidth, destination.height / image.pixelHeight);
    cairo_set_source_surface(context, surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(context, std::clamp(opacity, 0.0, 1.0));
    cairo_restore(context);
}

std::optional<Image> imageFromSVG(std::string_view svg, Image::Size size, double scale)
{
    // Unlike drawImage, this also refuses a zero side.
    if (!(size.width > 0) || !(size.height > 0) || !(scale > 0) || size.width * scale > 16384
        || size.height * scale > 16384)
        return std::nullopt;
    // At least one pixel a side.
    Image::Size drawn{std::max(size.width, 1 / scale), std::max(size.height, 1 / scale)};

    // A parse error is freed and dropped; only a null handle decides failure.
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleFree> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (error)
        g_error_free(error);
    if (!handle)
        return std::nullopt;

    bool rendered = false;
    // drawn keeps each side at least 1 / scale points, so 0.2 points at scale 2 becomes 0.5 and
    // renders one pixel rather than none.
    auto image = drawImage(drawn, scale, [&](cairo_t* context) {
        // The document fills the whole pixel grid, whatever the rounding.
        double pixelWidth = std::lround(drawn.width * scale), pixelHeight = std::lround(drawn.height * scale);
        // Undoes the point scaling drawImage set, so the viewport is in pixels and matches the
        // rounded pixel grid exactly.
        cairo_scale(context, 1 / scale, 1 / scale);
        RsvgRectangle viewport{0, 0, pixelWidth, pixelHeight};
        GError* renderError = nullptr;
        // rendered is captured by reference; a render failure answers nothing even though
        // drawImage produced an image.
        rendered = rsvg_handle_render_document(handle.get(), context, &viewport, &renderError);
        if (renderError)
            g_error_free(renderError);
    });
    if (!image || !rendered)
        return std::nullopt;
    // The image reports the requested size, while its pixel dimensions come from the possibly
    // enlarged drawn size.
    image->size = size;
    return image;
}

} // namespace platform
