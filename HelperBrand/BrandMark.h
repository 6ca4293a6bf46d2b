// A brand mark as a coloured image of any width, for the popover header and
// the widgets' brand view, and the matching menu-bar glyph. Any thread.
#pragma once

#include "HelperBrand/BrandArtwork.h"
#include "HelperBrand/MenuBarGlyph.h"
#include "Platform/Image.h"

#include <optional>

namespace calvora {

struct BrandMark {
    BrandMarkKind kind;

    // Canvas width over canvas height: 1.2 for the envelope, 36/39 for the card.
    double aspectRatio() const;
    // A new image `width` points wide and width / aspectRatio() high, in the
    // mark's own colours (not a template); nothing when it cannot be drawn.
    std::optional<platform::Image> image(double width, double scale = 2) const;
    MenuBarGlyph menuBarGlyph() const { return MenuBarGlyph{kind}; }
};

} // namespace calvora
