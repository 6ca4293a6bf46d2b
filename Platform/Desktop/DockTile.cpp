/*
 * Renders the Dock tile's picture. display counts the call, then draws a fresh image at the tile's
 * size and scale. The content view's hierarchy goes first, and the badge is painted over it when
 * the label is non-empty.
 */
#include "Platform/Desktop/DockTile.h"

#include "Platform/Desktop/Font.h"

#include <algorithm>
#include <cairo.h>
#include <numbers>

namespace platform {

namespace {

void drawBadge(cairo_t* context, Size tile, const std::string& label)
{
    // Worked example for a tile 128 high: height is 38.4 and the font 23.04pt. A label 10 wide
    // then gives width min(128, max(38.4, 33.04)) = 38.4, a circle. The min keeps the badge from
    // ever exceeding the tile's width.
    const double height = tile.height * DockTile::kBadgeHeightRatio;
    const Font font = Font::boldSystem(height * 0.6);
    const double textWidth = font.width(label);
    const double width = std::min(tile.width, std::max(height, textWidth + height * 0.6));
    const double left = tile.width - width, radius = height / 2;
    cairo_save(context);
    cairo_new_path(context);
    // The left arc runs through the bottom, left and top, and the right arc runs from top to
    // bottom. Closing the path joins them with straight edges into a lozenge.
    cairo_arc(context, left + radius, radius, radius, std::numbers::pi / 2, 3 * std::numbers::pi / 2);
    cairo_arc(context, left + width - radius, radius, radius, -std::numbers::pi / 2, std::numbers::pi / 2);
    cairo_close_path(context);
    cairo_set_source_rgb(context, 1, 59 / 255.0, 48 / 255.0);
    cairo_fill(context);
    // The label's capitals centred on the lozenge's middle; a label too long
    // for the tile is cut at the lozenge's ends.
    cairo_rectangle(context, left, 0, width, height);
    cairo_clip(context);
    // draw takes the line's top, so top = baseline − ascender. Putting the baseline at radius +
    // capHeight/2 centres the capitals on the lozenge's middle.
    font.draw(context, label, Color::white(),
              {left + (width - textWidth) / 2, radius - font.ascender() + font.capHeight() / 2});
    cairo_restore(context);
}

} // namespace

DockTile& DockTile::shared()
{
    // Allocated once and never freed, so it outlives static destruction.
    static auto* tile = new DockTile;
    return *tile;
}

void DockTile::display()
{
    ++displayCount_;
    image_ = drawImage(size, scale, [this](cairo_t* context) {
        if (contentView)
            contentView->drawHierarchy(context);
        // An empty label draws no badge, just as no label does.
        if (badgeLabel && !badgeLabel->empty())
            drawBadge(context, size, *badgeLabel);
    });
}

} // namespace platform
