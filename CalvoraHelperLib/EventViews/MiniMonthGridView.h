// One month as a compact calendar: the very short weekday names, then the
// days in whole weeks from the user's first weekday, neighbouring months'
// days dimmed, today a filled blue circle, the selected day a pale disc
// with a ring, and up to four coloured dots a day. Clicking a day reports
// its date; the grid keeps no state. The day list and the weekday header
// are plain date arithmetic (`daysInMonthGrid`, `MiniMonthLayout`).
// Main thread only (the shared day-key formatter and calendars).
#pragma once

#include "Platform/Calendar.h"
#include "Platform/Clock.h"
#include "Platform/Color.h"
#include "Platform/UI/ViewNode.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace calvora {

struct DayGridItem {
    platform::Instant date = 0;
    bool isCurrentMonth = false;
    bool isToday = false;
    bool isSelected = false;
    std::string dateKey;   // "yyyy-MM-dd" of the shared day-key formatter
    std::string dayNumber; // "1" … "31"
    bool operator==(const DayGridItem&) const = default;
};

namespace MiniMonthLayout {
// The seven very short weekday names, the resolved first weekday first.
std::vector<std::string> weekdaySymbols(int firstWeekday, const platform::Locale& locale);
// Days (0 to 6) before the instant's day in its week.
int leadDays(platform::Instant of, int firstWeekday, const platform::Locale& locale);
// `firstWeekday` when it is 1 (Sunday) to 7, else the current calendar's.
int resolvedFirstWeekday(int firstWeekday);
} // namespace MiniMonthLayout

struct MiniMonthGridView {
    platform::Instant displayedMonth = 0;
    platform::Instant selectedDate = 0;
    std::unordered_map<std::string, std::vector<platform::Color>> densityDots;
    int firstWeekday = 1;
    std::function<void(platform::Instant)> onSelectDate;
    // The animation the owner runs a day's selection in ("easeInOut(0.2)"),
    // shown as each day cell's "animation"; none when empty.
    std::string selectAnimation;

    // Lead days, the month's days and trailing days: 28, 35 or 42 items.
    // `now` decides which day is today.
    std::vector<DayGridItem> daysInMonthGrid(platform::Instant now) const;
    platform::ui::ViewNode body(platform::Instant now) const;

    // A day cell's id, "miniMonth:<dateKey>": apart from the agenda's day
    // rows, which show the same days beside the grid.
    static std::string cellId(const std::string& dateKey) { return "miniMonth:" + dateKey; }
};

} // namespace calvora
