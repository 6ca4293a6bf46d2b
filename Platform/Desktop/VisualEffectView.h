// A translucent view of the desktop stand-in: the material it shows, how it
// blends with what lies behind the window, whether it follows the window's
// active state, and its layer's rounded corners and border. Nothing is
// drawn; the values are what the system would show. Main thread only.
#pragma once

#include "Platform/Desktop/View.h"

#include <string>

namespace platform {

class VisualEffectView : public View {
public:
    std::string className() const override { return "VisualEffectView"; }

    std::string material = "appearanceBased";     // "sidebar", "underWindowBackground", ...
    std::string blendingMode = "behindWindow";     // or "withinWindow"
    std::string state = "followsWindowActiveState"; // or "active", "inactive"
    bool wantsLayer = false;
    double cornerRadius = 0;
    std::string cornerCurve = "circular"; // or "continuous"
    bool masksToBounds = false;
    double borderWidth = 0;
    // A system colour by name, with the alpha it is drawn at.
    std::string borderColorName;
    double borderColorAlpha = 1;
};

} // namespace platform
