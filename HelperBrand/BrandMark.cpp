#include "HelperBrand/BrandMark.h"

namespace calvora {

double BrandMark::aspectRatio() const
{
    const auto& definition = brandMarkDefinition(kind);
    return definition.canvasWidth / definition.canvasHeight;
}

std::optional<platform::Image> BrandMark::image(double width, double scale) const
{
    // width / aspectRatio(), computed so that 18 gives exactly 19.5 for the card.
    const auto& definition = brandMarkDefinition(kind);
    double height = width * definition.canvasHeight / definition.canvasWidth;
    return platform::imageFromSVG(definition.svg, {width, height}, scale);
}

} // namespace calvora
