#include "CalvoraHelperLib/Widgets/CalendarDay.h"

namespace calvora {

platform::Instant allDayCalendarDay(platform::Instant date, bool isAllDay, const platform::Calendar& calendar)
{
    if (!isAllDay)
        return calendar.startOfDay(date);
    thread_local const platform::Calendar utc = platform::Calendar::gregorian(platform::TimeZone::utc());
    auto parts = utc.parts(date);
    if (!parts)
        return calendar.startOfDay(date);
    // The fields are Gregorian, so they are turned back into an instant by the
    // Gregorian calendar of the same zone whatever calendar the user reads.
    platform::DateParts midnight{parts->year, parts->month, parts->day};
    std::optional<platform::Instant> day;
    if (calendar.identifier() == "gregorian")
        day = calendar.date(midnight);
    else
        day = platform::Calendar::gregorian(calendar.timeZone()).date(midnight);
    return day ? *day : calendar.startOfDay(date);
}

platform::Instant allDayCalendarDay(platform::Instant date, bool isAllDay)
{
    return allDayCalendarDay(date, isAllDay, platform::Calendar::current());
}

} // namespace calvora
