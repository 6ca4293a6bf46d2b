// The headers of the sidebar's week, four-day and day layouts: a title row
// (the strip's date range, or the month) with the calendar filter and the
// settings menu, above the strip of day pills or the selected day's badge,
// texts and dots. Both report their height (title row + 56 + 1), which the
// containers hand to the day-focused list. Main thread only.
#pragma once

#include "CalvoraHelperLib/Sidebar/SidebarModel.h"
#include "Platform/UI/ViewNode.h"

#include <string>

namespace calvora {

struct SidebarHeaders {
    static constexpr double dayScrubberHeight = 56;

    // "Jan 5 – 11, 2025", "Jan 29 – Feb 4, 2025", "Dec 29, 2025 – Jan 4, 2026";
    // empty for an empty strip.
    static std::string weekRangeText(const std::vector<WeekDayItem>& days);
    // The height a header reports for the host's card top: title row + 57.
    static double reportedHeight(double gcalCardTop);
    // The held height after a report: taken when > 0 and more than 0.5 away.
    static double acceptedHeight(double held, double reported);

    static platform::ui::ViewNode dayPill(SidebarModel& model, const WeekDayItem& item);
    static platform::ui::ViewNode weekScrubber(SidebarModel& model);
    static platform::ui::ViewNode dayHeader(SidebarModel& model);
};

} // namespace calvora
