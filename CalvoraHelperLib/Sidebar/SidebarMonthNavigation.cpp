// The mini-month-and-agenda layout's operations of SidebarModel: collapse,
// the agenda's hover and scroll, the month grid's whole weeks and the
// bounded month steps of the schedule timeframe.
#include "CalvoraHelperLib/Sidebar/SidebarModel.h"

#include <algorithm>

namespace calvora {

// Publishes the flipped flag; the header's chevron and the mini month both read it.
void SidebarModel::toggleCalendarCollapse() { publish(isCalendarCollapsed_, !isCalendarCollapsed_); }

void SidebarModel::hoverScheduleDate(std::optional<platform::Instant> date)
{
    // A hover sets or clears hoveredDate_; clearing leaves the displayed month where it is.
    publish(hoveredDate_, date);
    if (!date)
        return;
    // In the schedule timeframe, hovering a day of another month brings the mini month to that
    // month.
    if (isScheduleTimeframe() && !modelCalendar().isSameMonth(*date, displayedMonthDate_))
        publish(displayedMonthDate_, *date);
}

void SidebarModel::agendaDidScroll(platform::Instant date)
{
    // Moves the selection without a scroll request, since the agenda is already scrolled there.
    publish(selectedDate_, date);
    if (!isScheduleTimeframe())
        return;
    // Only in the schedule timeframe does the mini month follow the scroll and more events get
    // requested.
    if (!modelCalendar().isSameMonth(date, displayedMonthDate_))
        publish(displayedMonthDate_, date);
    requestMoreEvents(date);
}

// The mini month's whole weeks: a 31-day month starting on a Wednesday (weekday 4) with Sunday
// first (1) gives lead 3 and trail (7 - 34 % 7) % 7 = 1, so 35 days from the Sunday before the 1st
// to the Saturday after the 31st.
std::optional<std::pair<platform::Instant, platform::Instant>> SidebarModel::displayedMonthGridRange() const
{
    auto calendar = modelCalendar();
    auto month = calendar.dateInterval(platform::CalendarUnit::month, displayedMonthDate_);
    if (!month)
        return std::nullopt;
    auto monthStart = calendar.startOfDay(month->start);
    // Thirty days stands in when the month's length cannot be computed.
    long long days = 30;
    if (auto next = calendar.addingMonths(monthStart, 1))
        if (auto count = calendar.daysBetween(monthStart, *next); count && *count > 0)
            days = *count;
    // The double modulo keeps lead in 0...6 when the month starts before the first weekday:
    // weekday 1 with first weekday 2 gives (-1 % 7 + 7) % 7 = 6.
    int lead = ((calendar.weekday(monthStart) - calendar.firstWeekday()) % 7 + 7) % 7;
    int trail = static_cast<int>((7 - (lead + days) % 7) % 7);
    auto gridStart = calendar.addingDays(monthStart, -lead).value_or(monthStart);
    auto lastDay = calendar.addingDays(monthStart, days - 1).value_or(monthStart);
    auto gridEnd = calendar.addingDays(lastDay, trail).value_or(lastDay);
    return std::make_pair(calendar.startOfDay(gridStart), calendar.startOfDay(gridEnd));
}

std::vector<TrayModel::ScheduleFeedItem> SidebarModel::visibleScheduleFeedItems() const
{
    const auto& items = trayModel_.scheduleFeedItems();
    // Only the month timeframe filters; every other timeframe shows the whole feed.
    if (!isMonthTimeframe())
        return items;
    auto range = displayedMonthGridRange();
    if (!range)
        return items;
    auto calendar = modelCalendar();
    std::vector<TrayModel::ScheduleFeedItem> visible;
    for (const auto& item : items) {
        auto day = calendar.startOfDay(item.date());
        // Both ends are inclusive, since the range holds starts of days.
        if (day >= range->first && day <= range->second)
            visible.push_back(item);
    }
    return visible;
}

platform::Instant SidebarModel::startOfMonth(platform::Instant date) const
{
    auto calendar = modelCalendar();
    if (auto month = calendar.dateInterval(platform::CalendarUnit::month, date))
        return month->start;
    return calendar.startOfDay(date);
}

// Schedule timeframe only: the bounds are the months of the earliest and latest of anchor,
// selection and every feed item; with an empty feed they are the anchor's and the selection's
// months.
std::optional<std::pair<platform::Instant, platform::Instant>> SidebarModel::scheduleMonthBounds() const
{
    if (!isScheduleTimeframe())
        return std::nullopt;
    auto earliest = std::min(anchorDate_, selectedDate_);
    auto latest = std::max(anchorDate_, selectedDate_);
    for (const auto& item : trayModel_.scheduleFeedItems()) {
        earliest = std::min(earliest, item.date());
        latest = std::max(latest, item.date());
    }
    return std::make_pair(startOfMonth(earliest), startOfMonth(latest));
}

bool SidebarModel::canStepToPreviousMonth() const
{
    auto bounds = scheduleMonthBounds();
    return bounds && startOfMonth(displayedMonthDate_) > bounds->first;
}

bool SidebarModel::canStepToNextMonth() const
{
    auto bounds = scheduleMonthBounds();
    return bounds && startOfMonth(displayedMonthDate_) < bounds->second;
}

void SidebarModel::stepMonth(int months)
{
    // Outside the schedule timeframe month steps are unbounded.
    if (isScheduleTimeframe() && !(months < 0 ? canStepToPreviousMonth() : canStepToNextMonth()))
        return;
    auto date = modelCalendar().addingMonths(displayedMonthDate_, months);
    if (!date)
        return;
    publish(displayedMonthDate_, *date);
    // requestMoreEvents itself drops the request outside the schedule timeframe or within 30 days
    // of the last one.
    requestMoreEvents(*date);
}

} // namespace calvora
