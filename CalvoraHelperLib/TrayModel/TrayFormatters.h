// The tray's shared date formatters: the day keys "yyyy-MM-dd" that name
// every day of the tray model and the mini month, the month title
// ("yMMMM"), and the weekday, day-number and month-name labels. Built once
// for the current locale and time zone; all share that one time zone with
// the calendar arithmetic (Calendar::current()), so a label and a key never
// disagree. Day keys are identifiers compared with the host's texts: always
// Gregorian with ASCII digits, whatever the user's calendar. Any thread.
#pragma once

#include "Platform/DateFormatter.h"

#include <memory>

namespace calvora {

struct TrayFormatters {
    platform::DayKeyFormatter dateFormatter;       // "yyyy-MM-dd"
    platform::DateFormatter monthYearFormatter;    // the locale's "yMMMM"
    platform::DateFormatter dayOfWeekFormatter;    // "EEE"
    platform::DateFormatter dayNumberFormatter;    // "d"
    platform::DateFormatter monthNameFormatter;    // "MMMM"

    // The formatters of the current locale and time zone.
    static std::shared_ptr<const TrayFormatters> current();
};

} // namespace calvora
