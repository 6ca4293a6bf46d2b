// The application's Dock tile in the desktop stand-in: a size, an optional
// content view that draws the tile, a badge label, and a count of the
// times it was asked to display. Main thread only.
#pragma once

#include "Platform/Geometry.h"
#include "Platform/Desktop/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class DockTile {
public:
    // The running application's tile, never destroyed.
    static DockTile& shared();

    Size size{128, 128};
    std::shared_ptr<View> contentView;
    // None: no badge.
    std::optional<std::string> badgeLabel;

    void display() { ++displayCount_; }
    int displayCount() const { return displayCount_; }

private:
    int displayCount_ = 0;
};

} // namespace platform
