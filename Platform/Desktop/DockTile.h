// The application's Dock tile in the desktop stand-in: a size, an optional
// content view that draws the tile, a badge label, and what the Dock showed
// when last asked to display (the content view's drawing with the badge
// over it). Main thread only.
#pragma once

#include "Platform/Desktop/View.h"
#include "Platform/Geometry.h"
#include "Platform/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class DockTile {
public:
    // The running application's tile, never destroyed.
    static DockTile& shared();

    Size size{128, 128};
    // Pixels a point of the tile's picture.
    double scale = 1;
    std::shared_ptr<View> contentView;
    // None: no badge.
    std::optional<std::string> badgeLabel;

    // Draws the tile anew: the content view (nothing without one), then the
    // badge in the top right corner, as the Dock shows it.
    void display();
    int displayCount() const { return displayCount_; }
    // The picture of the last display; none before the first.
    const std::optional<Image>& image() const { return image_; }

    // The badge: a red lozenge at least as wide as it is high (3/10 of the
    // tile's height), its right and top edges on the tile's, the label in
    // white bold type in its middle.
    static constexpr double kBadgeHeightRatio = 0.3;

private:
    int displayCount_ = 0;
    std::optional<Image> image_;
};

} // namespace platform
