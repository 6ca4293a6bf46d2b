#include "CalvoraHelperLib/TrayModel/DayResolver.h"

#include "CalvoraHelperLib/Widgets/CalendarDay.h"


#include <algorithm>
#include <cmath>

namespace calvora {

namespace {

// Beyond this the calendar may refuse an instant; such values are not remembered.
constexpr double kRememberedRange = 1e11;

} // namespace

platform::Instant DayResolver::startOfDay(platform::Instant instant)
{
    if (dayStart_ && instant >= *dayStart_ && instant < *dayEnd_)
        return *dayStart_;
    auto start = calendar_.startOfDay(instant);
    if (std::abs(instant) < kRememberedRange)
        if (auto later = calendar_.addingDays(start, 1)) {
            auto end = calendar_.startOfDay(*later);
            if (start <= instant && instant < end) {
                dayStart_ = start;
                dayEnd_ = end;
            }
        }
    return start;
}

platform::Instant DayResolver::allDayDay(platform::Instant instant)
{
    // The all-day rule reads only the UTC date of the instant.
    if (std::abs(instant) >= kRememberedRange)
        return allDayCalendarDay(instant, true, calendar_);
    auto utcDay = std::floor(instant / 86400);
    auto found = allDayByUTCDay_.find(utcDay);
    if (found == allDayByUTCDay_.end())
        found = allDayByUTCDay_.emplace(utcDay, allDayCalendarDay(instant, true, calendar_)).first;
    return found->second;
}

platform::Instant DayResolver::firstDay(const TrayEvent& event)
{
    return event.isAllDay ? allDayDay(event.startTime) : startOfDay(event.startTime);
}

platform::Instant DayResolver::lastCoveredDay(const TrayEvent& event)
{
    if (event.isAllDay)
        return allDayDay(event.endTime - 1);
    return startOfDay(std::max(event.endTime - 1, event.startTime));
}

const std::string& DayResolver::key(platform::Instant day)
{
    auto found = keys_.find(day);
    if (found == keys_.end())
        found = keys_.emplace(day, formatters_.dateFormatter.format(day)).first;
    return found->second;
}

std::optional<platform::Instant> DayResolver::nextDay(platform::Instant day)
{
    auto found = nextDays_.find(day);
    if (found == nextDays_.end()) {
        // From the start of the next day: where a day begins after a skipped
        // midnight (01:00), one day later is 01:00, past the next midnight.
        auto next = calendar_.addingDays(day, 1);
        if (next)
            next = calendar_.startOfDay(*next);
        found = nextDays_.emplace(day, next).first;
    }
    return found->second;
}

} // namespace calvora
