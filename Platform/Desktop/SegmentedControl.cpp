/*
 * Keeps the selection within the segments and plays clicks. A click selects its segment and runs
 * the action, and a momentary control then clears the selection again.
 */
#include "Platform/Desktop/SegmentedControl.h"

namespace platform {

void SegmentedControl::setSegmentCount(std::size_t count)
{
    segments.resize(count);
    // Shrinking from 4 segments to 2 while segment 3 is selected leaves -1.
    if (selectedSegment >= 0 && static_cast<std::size_t>(selectedSegment) >= count)
        selectedSegment = -1;
}

bool SegmentedControl::clickSegment(int index)
{
    if (!isEnabled || index < 0 || static_cast<std::size_t>(index) >= segments.size()
        || !segments[static_cast<std::size_t>(index)].isEnabled)
        return false;
    selectedSegment = index;
    if (action)
        action();
    if (trackingMode == TrackingMode::momentary)
        selectedSegment = -1;
    return true;
}

} // namespace platform
