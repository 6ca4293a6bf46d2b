// The selected day in the week, four-day and day layouts: the all-day band
// (cards of 20 points, scrolling when the space above the grid is short),
// sized so the time grid below starts where the host page's own grid does,
// then the day's time grid as tall as the host's. Its cards' actions go to
// the host as sidebar actions. Main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "CalvoraHelperLib/Sidebar/DayTimeGridView.h"
#include "CalvoraHelperLib/Sidebar/SidebarModel.h"
#include "CalvoraHelperLib/TrayModel/TrayEvent.h"
#include "Platform/UI/ViewNode.h"

#include <vector>

namespace calvora {

struct DayFocusedEventsList {
    // How the space between the header and the grid is shared.
    struct BandLayout {
        double available = 0;   // max(gridTop − 8 − headerHeight, 0)
        double bandHeight = 0;  // the band with its divider; 0 without all-day events
        double filler = 0;      // space under the band (or all of it without a band)
        bool scrolls = false;   // the band's cards scroll in the band
        bool hasDivider = false;
        bool operator==(const BandLayout&) const = default;
    };

    SidebarModel& model;
    std::vector<TrayEvent> events; // the day's events, the caller's order
    platform::Instant date = 0;
    double headerHeight = 113;
    DayTimeGridView::Scrolling gridScrolling; // the grid's scroll view and hook (DayTimeGridView.h)

    // 23·n + 2 for n all-day events, 0 for none.
    static double intrinsicAllDayHeight(size_t allDayCount);
    static BandLayout bandLayout(double gcalGridTop, double headerHeight, size_t allDayCount);

    platform::ui::ViewNode body(const EventViewContext& context, double contentWidth, platform::Instant now) const;
};

} // namespace calvora
