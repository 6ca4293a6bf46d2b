/*
 * Sizes a brand mark's menu-bar image at 18 points wide with the height taken from the artwork
 * canvas's proportions, and draws its SVG at that size as a template image.
 */
#include "HelperBrand/MenuBarGlyph.h"

namespace calvora {

platform::Image::Size MenuBarGlyph::size() const
{
    const auto& definition = brandMarkDefinition(kind);
    return {18, 18 * definition.canvasHeight / definition.canvasWidth};
}

std::optional<platform::Image> MenuBarGlyph::statusItemImage(double scale) const
{
    auto image = platform::imageFromSVG(brandMarkDefinition(kind).svg, size(), scale);
    if (image)
        image->isTemplate = true;
    return image;
}

} // namespace calvora
