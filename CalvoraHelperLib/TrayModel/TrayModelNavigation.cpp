// Month navigation, selection, hover, scroll requests and the range-request throttle.
#include "CalvoraHelperLib/TrayModel/TrayModel.h"

#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"

#include <cmath>

namespace calvora {

bool TrayModel::followMonth(platform::Instant date, const platform::Calendar& calendar)
{
    // Only the month is compared, so moving within the shown month leaves the grid alone and
    // requests no data.
    if (calendar.isSameMonth(date, displayedMonthDate_))
        return false;
    setDisplayedMonthDate(date);
    return true;
}

void TrayModel::stepMonth(int step)
{
    // `addingMonths` can fail; then neither the displayed month nor the range request changes.
    auto date = platform::Calendar::current().addingMonths(displayedMonthDate_, step);
    if (!date)
        return;
    setDisplayedMonthDate(*date);
    // Every step asks for data around the new month, and `requestMoreEvents` drops the request
    // when it is within 30 days of the last one.
    requestMoreEvents(*date);
}

void TrayModel::jumpToToday() { requestScrollTo(clock_.now()); }

void TrayModel::requestScrollTo(platform::Instant date)
{
    // Selection and scroll target are set even when the month stays the same; only an actual month
    // change asks for more events.
    setSelectedDate(date);
    setRequestedScrollDate(date);
    if (followMonth(date, platform::Calendar::current()))
        requestMoreEvents(date);
}

void TrayModel::selectDate(platform::Instant date)
{
    setSelectedDate(date);
    if (followMonth(date, platform::Calendar::current()))
        requestMoreEvents(date);
}

void TrayModel::hoverScheduleDate(std::optional<platform::Instant> date)
{
    setHoveredDate(date);
    // Hovering can move the shown month but never requests events. Clearing the hover leaves the
    // month where it is.
    if (date)
        followMonth(*date, platform::Calendar::current());
}

std::string TrayModel::displayedMonthTitle() const
{
    return TrayFormatters::current()->monthYearFormatter.format(displayedMonthDate_);
}

void TrayModel::toggleCalendarCollapse()
{
    setIsCalendarCollapsed(!isCalendarCollapsed_);
    if (onCollapseToggled)
        onCollapseToggled(isCalendarCollapsed_);
}

void TrayModel::requestMoreEvents(double around)
{
    // The first request always goes through. With a last request at day 0, a request at day 20 is
    // dropped, while one at day 31 passes and becomes the new reference. The reference is recorded
    // even when `onEnsureRange` is unset.
    if (lastEnsuredRangeDate_ && std::abs(around - *lastEnsuredRangeDate_) < kRangeRequestSpacing)
        return;
    lastEnsuredRangeDate_ = around;
    if (onEnsureRange)
        onEnsureRange(around);
}

} // namespace calvora
