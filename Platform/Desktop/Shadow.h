// The drop shadow an image casts on what lies under it: the image's own
// shape in one colour, moved by an offset and softened by a blur, in the
// user space the image is drawn in. A plain value and a drawing function;
// any thread.
#pragma once

#include "Platform/Color.h"
#include "Platform/Geometry.h"
#include "Platform/Image.h"

namespace platform {

struct Shadow {
    Color color = {0, 0, 0, 1.0 / 3};
    // How far the shadow falls from the image, in the user space's units
    // and directions.
    Point offset;
    // How far the edge spreads; the blur is a Gaussian of half this as its
    // standard deviation. Zero or less: a hard edge.
    double blurRadius = 0;
};

// Draws the image's shadow for the image placed in `destination`, then the
// image over it (as one layer: the image never shades itself).
void paintImageWithShadow(cairo_t* context, const Image& image, Rect destination, const Shadow& shadow);

} // namespace platform
