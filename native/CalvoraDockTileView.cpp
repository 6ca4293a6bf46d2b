#include "native/CalvoraDockTileView.h"

#include "Platform/Desktop/Font.h"
#include "Platform/Desktop/Shadow.h"
#include "native/DockTileBaseArtwork.h"

#include <algorithm>
#include <cairo.h>

namespace calvora {

namespace {

// The artwork's margin inside the tile, as a share of each side.
constexpr double kInsetRatio = 0.04017857142857145;
// The page's tilt, and the point of the text frame it turns about.
constexpr double kTiltRadians = -0.04363323129985824;
constexpr platform::Point kTiltCentre{170, 175};

struct CentredText {
    platform::Font font;
    platform::Color color;
    double centreX;
    double capMiddleY;
    double letterSpacing;
};

const CentredText kMonth{platform::Font::system(68, platform::FontWeight::heavy), platform::Color::white(), 170,
                         72, 2};
const CentredText kDay{platform::Font::monospacedDigitSystem(182, platform::FontWeight::heavy),
                       platform::Color::fromBytes(15, 23, 42), 170, 235, -3};

// From the text frame (512 units across the artwork rectangle, y pointing
// down; the page turned about the tilt centre, which lands on the middle)
// to the view's coordinates (y up).
cairo_matrix_t textTransform(const platform::Rect& artwork)
{
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, artwork.minX(), artwork.maxY());
    const double unit = artwork.width / 512;
    cairo_matrix_scale(&m, unit, -unit);
    cairo_matrix_translate(&m, 32, 32); // the icon body
    cairo_matrix_scale(&m, 0.875, 0.875);
    cairo_matrix_translate(&m, 256, 256); // the page, a little smaller
    cairo_matrix_scale(&m, 0.96, 0.96);
    cairo_matrix_translate(&m, -256, -256);
    cairo_matrix_translate(&m, 256, 256); // the tilt
    cairo_matrix_rotate(&m, kTiltRadians);
    cairo_matrix_translate(&m, -kTiltCentre.x, -kTiltCentre.y);
    return m;
}

// The axis-aligned box around `rect` of the text frame, in the view.
platform::Rect boundingBox(const cairo_matrix_t& transform, const platform::Rect& rect)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const platform::Point corners[] = {
        {rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()}, {rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}};
    for (std::size_t i = 0; i < std::size(corners); ++i) {
        double x = corners[i].x, y = corners[i].y;
        cairo_matrix_transform_point(&transform, &x, &y);
        minX = i ? std::min(minX, x) : x;
        maxX = i ? std::max(maxX, x) : x;
        minY = i ? std::min(minY, y) : y;
        maxY = i ? std::max(maxY, y) : y;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// In the view's coordinates (y up), with the image's top at the rect's top:
// images are laid out top down, so the rect is turned over first.
void paintUpright(cairo_t* context, const platform::Rect& rect, const std::function<void()>& paint)
{
    cairo_save(context);
    cairo_translate(context, 0, 2 * rect.y + rect.height);
    cairo_scale(context, 1, -1);
    paint();
    cairo_restore(context);
}

// One line with the middle of its capitals on (centreX, capMiddleY) of the
// text frame, whose y points down as text is set.
void drawCentred(cairo_t* context, const std::string& text, const CentredText& style)
{
    if (text.empty())
        return;
    const double width = style.font.width(text, style.letterSpacing);
    const double top = style.capMiddleY - (style.font.ascender() - style.font.capHeight() / 2);
    style.font.draw(context, text, style.color, {style.centreX - width / 2, top}, style.letterSpacing);
}

} // namespace

const std::optional<platform::Image>& CalvoraDockTileView::baseImage()
{
    if (!baseImage_)
        baseImage_ = DockTileBaseArtwork::image();
    return *baseImage_;
}

void CalvoraDockTileView::draw(cairo_t* context)
{
    const platform::Rect bounds{0, 0, frame.width, frame.height};
    if (!(bounds.width > 0) || !(bounds.height > 0))
        return;
    const platform::Rect artworkRect{bounds.width * kInsetRatio, bounds.height * kInsetRatio,
                                     bounds.width * (1 - 2 * kInsetRatio), bounds.height * (1 - 2 * kInsetRatio)};
    const auto icon = bundleIcon ? bundleIcon() : std::nullopt;
    const auto& artwork = baseImage();

    if (icon) {
        paintUpright(context, bounds, [&] { platform::paintImage(context, *icon, bounds); });
    } else if (artwork) {
        // Black at 0.3, 10/1024 of the width below the artwork (down the
        // screen: the turned-over rect's y points down), blurred 20/1024.
        const platform::Shadow shadow{{0, 0, 0, 0.3}, {0, 10 * bounds.width / 1024}, 20 * bounds.width / 1024};
        paintUpright(context, artworkRect,
                     [&] { platform::paintImageWithShadow(context, *artwork, artworkRect, shadow); });
    }

    const cairo_matrix_t transform = textTransform(artworkRect);
    if (icon && artwork) {
        // Over an icon only the page of the artwork shows.
        const platform::Rect page = boundingBox(transform, {-30, -30, 400, 400});
        cairo_save(context);
        cairo_rectangle(context, page.x, page.y, page.width, page.height);
        cairo_clip(context);
        paintUpright(context, artworkRect, [&] { platform::paintImage(context, *artwork, artworkRect); });
        cairo_restore(context);
    }

    cairo_save(context);
    cairo_transform(context, &transform);
    drawCentred(context, monthText, kMonth);
    drawCentred(context, dayText, kDay);
    cairo_restore(context);
}

} // namespace calvora
