// A segmented control of the desktop stand-in: segments with a label, an
// image, a tool tip and an enabled flag, the selected segment, how
// selection tracks (one stays selected, or only while pressed) and the
// action a click runs. `clickSegment` plays a user's click. Main thread only.
#pragma once

#include "Platform/Desktop/ControlImage.h"
#include "Platform/Desktop/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SegmentedControl : public View {
public:
    enum class TrackingMode { selectOne, selectAny, momentary };
    struct Segment {
        std::string label;
        std::optional<ControlImage> image;
        std::string imageScaling = "proportionallyDown"; // or "none"
        std::string toolTip;
        bool isEnabled = true;
    };

    std::string className() const override { return "SegmentedControl"; }

    std::vector<Segment> segments;
    // -1: none selected.
    int selectedSegment = -1;
    TrackingMode trackingMode = TrackingMode::selectOne;
    std::string segmentStyle = "automatic";
    std::string segmentDistribution = "fit";
    bool isEnabled = true;
    int sizeToFitCount = 0;
    // The control's action (target and selector in one).
    std::function<void()> action;

    // A selected segment that goes with the count leaves none selected.
    void setSegmentCount(std::size_t count);
    void sizeToFit() { ++sizeToFitCount; }
    // A user's click on a segment: refused (false) when the control or the
    // segment is disabled or there is no such segment. Selects it, runs
    // the action, and for a momentary control deselects it again.
    bool clickSegment(int index);
};

} // namespace platform
