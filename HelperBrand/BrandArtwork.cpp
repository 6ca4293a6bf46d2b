#include "HelperBrand/BrandArtwork.h"

#include <cstdio>

namespace calvora {

namespace {

// Numbers of the canvas and the stroke are written with one decimal: "36.0".
std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string document(double width, double height, double stroke, const std::string& body)
{
    std::string w = decimal(width), h = decimal(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 "
        + w + " " + h + "\">" + "<g fill=\"none\" stroke-width=\"" + decimal(stroke)
        + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" + body + "</g></svg>";
}

// A four-pointed star with concave sides, centred at (x, y), points r away.
std::string fourPointedStar(double x, double y, double r, const char* colour)
{
    std::string cx = decimal(x), cy = decimal(y), c = cx + " " + cy;
    return "<path fill=\"" + std::string(colour) + "\" stroke=\"none\" d=\"M" + cx + " " + decimal(y - r) + "Q" + c
        + " " + decimal(x + r) + " " + cy + "Q" + c + " " + cx + " " + decimal(y + r) + "Q" + c + " "
        + decimal(x - r) + " " + cy + "Q" + c + " " + cx + " " + decimal(y - r) + "Z\"/>";
}

namespace Envelope {
const std::string& svg()
{
    static const std::string text = document(
        36, 30, 2,
        // Outline, open at the top left where the star sits.
        "<path stroke=\"#C05A4E\" d=\"M13 6H31A3 3 0 0 1 34 9V25A3 3 0 0 1 31 28H5A3 3 0 0 1 2 25V14\"/>"
        // The flap folds to the middle of the face.
        "<path stroke=\"#C05A4E\" d=\"M6.5 11L18 18.5L33 8\"/>"
        // Two seams from the bottom corners.
        "<path stroke=\"#C05A4E\" d=\"M4 26L13.5 18.5M32 26L22.5 18.5\"/>"
        + fourPointedStar(6, 6, 5.5, "#EBC24A"));
    return text;
}
const BrandMarkDefinition& definition()
{
    static const BrandMarkDefinition value{36, 30, 2, svg()};
    return value;
}
} // namespace Envelope

namespace Calendar {
const std::string& svg()
{
    static const std::string text = document(
        36, 39, 2,
        // Card outline, open at the top left where the sparkles sit.
        "<path stroke=\"#2563EB\" d=\"M15 8H29A4 4 0 0 1 33 12V33A4 4 0 0 1 29 37H7A4 4 0 0 1 3 33V17\"/>"
        // The rule across the card.
        "<path stroke=\"#2563EB\" d=\"M3 17H33\"/>"
        // Two binder hangers.
        "<path stroke=\"#2563EB\" d=\"M20 4V11M27 4V11\"/>"
        + fourPointedStar(7, 8, 6, "#FBBF24") + fourPointedStar(13.5, 3, 2.5, "#F59E0B"));
    return text;
}
const BrandMarkDefinition& definition()
{
    static const BrandMarkDefinition value{36, 39, 2, svg()};
    return value;
}
} // namespace Calendar

} // namespace

const BrandMarkDefinition& brandMarkDefinition(BrandMarkKind kind)
{
    return kind == BrandMarkKind::zaviveze ? Envelope::definition() : Calendar::definition();
}

} // namespace calvora
