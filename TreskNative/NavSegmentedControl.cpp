/*
 * Builds the three navigation segments and maps the clicked segment's index to its action name.
 */
#include "TreskNative/NavSegmentedControl.h"

#include "TreskNative/ActionBridge.h"

namespace calvora {

namespace {

// A chevron segment: the symbol, else a one-character label.
void chevron(platform::SegmentedControl::Segment& segment, const char* symbol, const char* fallback,
             const std::string& text)
{
    platform::ControlImage image;
    // Without the symbol the segment shows a one-character label instead; the tool tip is set
    // either way.
    if (platform::makeSymbolImage(symbol, text, image)) {
        image.pointSize = 11;
        image.weight = "medium";
        segment.image = image;
    } else {
        segment.label = fallback;
    }
    segment.toolTip = text;
}

} // namespace

NavSegmentedControl::NavSegmentedControl(const ToolbarLabels& labels)
{
    segmentStyle = "automatic";
    trackingMode = TrackingMode::momentary;
    segmentDistribution = "fit";
    setSegmentCount(3);
    chevron(segments[0], "chevron.left", "<", labels["toolbar.nav.previous"]);
    segments[1].label = labels["toolbar.nav.today"];
    segments[1].toolTip = labels["toolbar.nav.today.toolTip"];
    chevron(segments[2], "chevron.right", ">", labels["toolbar.nav.next"]);
    action = [this] { handleSelection(); };
    sizeToFit();
}

void NavSegmentedControl::handleSelection()
{
    static const char* const kActions[] = {"navPrev", "navToday", "navNext"};
    // The index picks from kActions, whose order matches the segments: 0 previous, 1 today, 2
    // next. Any other index is ignored.
    if (selectedSegment >= 0 && selectedSegment < 3)
        ActionBridge::emit(kActions[selectedSegment], "");
}

} // namespace calvora
