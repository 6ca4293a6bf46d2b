// The toolbar's three-segment navigation control: previous, today, next.
// A click emits "navPrev", "navToday" or "navNext"; no segment stays
// selected. Main thread only.
#pragma once

#include "Platform/Desktop/SegmentedControl.h"
#include "TreskNative/ToolbarLabels.h"

namespace calvora {

class NavSegmentedControl : public platform::SegmentedControl {
public:
    explicit NavSegmentedControl(const ToolbarLabels& labels);
    std::string className() const override { return "NavSegmentedControl"; }
    void handleSelection();
};

} // namespace calvora
