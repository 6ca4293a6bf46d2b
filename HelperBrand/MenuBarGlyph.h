// A brand mark as the menu bar's status-item image: 18 points wide, as high
// as the mark's proportions make it, drawn as a template (shape only, in the
// bar's own colour). Any thread.
#pragma once

#include "HelperBrand/BrandArtwork.h"
#include "Platform/Image.h"

#include <optional>

namespace calvora {

struct MenuBarGlyph {
    BrandMarkKind kind;

    // 18 × 19.5 for the calendar card, 18 × 15 for the envelope.
    platform::Image::Size size() const;
    // A new image each call; nothing when the artwork cannot be drawn.
    std::optional<platform::Image> statusItemImage(double scale = 2) const;
};

} // namespace calvora
