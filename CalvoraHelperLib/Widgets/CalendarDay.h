// The calendar day on which an event instant falls. All-day events travel as
// midnight UTC of their date, so their date is read in UTC and kept in every
// time zone; timed instants fall on the local day on which they happen.
// Any thread.
#pragma once

#include "Platform/Calendar.h"

namespace calvora {

// Local midnight, in the calendar's time zone, of the day of `date`: for
// all-day events the Gregorian date of `date` in UTC, otherwise the local day.
platform::Instant allDayCalendarDay(platform::Instant date, bool isAllDay, const platform::Calendar& calendar);
// The same in the user's current calendar and time zone.
platform::Instant allDayCalendarDay(platform::Instant date, bool isAllDay);

} // namespace calvora
