// The month calendar of the Month widgets: very short weekday names from the
// locale's first weekday on, then the month of `now` in whole weeks (with
// the neighbouring months' days that complete them); today on an accent
// circle, up to four density dots under each day, and each day a link to
// that day when the snapshot names an active account. Main thread.
#pragma once

#include "CalvoraHelperLib/EventViews/MiniMonthGridView.h"
#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "Platform/Calendar.h"
#include "Platform/UI/ViewNode.h"

#include <string>
#include <vector>

namespace calvora {

struct MiniMonthGrid {
    const WidgetCache& cache;
    platform::Instant now;
    double numeralSize;
    double rowSpacing;
    double dotSize;

    platform::ui::ViewNode body() const;

    // The calendar's very short weekday symbols, its first weekday first.
    static std::vector<std::string> weekdaySymbols(const platform::Calendar& calendar);
    // The days shown: the month of `now` from the start of its first week to
    // the end of its last, a multiple of seven long.
    static std::vector<DayGridItem> days(const platform::Calendar& calendar, platform::Instant now);

private:
    // One day: its number (white on the accent circle for today, faded for
    // the neighbouring months) over its dots, or one clear dot.
    platform::ui::ViewNode cell(const DayGridItem& day) const;
};

} // namespace calvora
