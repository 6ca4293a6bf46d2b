// The widgets' shared texts and formatters: the day keys of the snapshot's
// density dots, the countdown to an event within the hour, the day headings
// ("TODAY", "TOMORROW", "SUNDAY 1") and the event time formatter. They follow
// the current locale and time zone. Any thread.
#pragma once

#include "Platform/Clock.h"
#include "Platform/DateFormatter.h"

#include <memory>
#include <optional>
#include <string>

namespace calvora::WidgetFormat {

// "yyyy-MM-dd" in the Gregorian calendar with ASCII digits, current time zone.
std::shared_ptr<const platform::DayKeyFormatter> dayKeyFormatter();
// The shared short time-of-day formatter (the same one as TimeDisplay::time()).
std::shared_ptr<const platform::DateFormatter> timeFormatter();

// "NOW" when the target is less than a minute ahead or past, "IN n MINS" up to
// 59 minutes ahead, none from 60 minutes on (and for a target that is NaN).
std::optional<std::string> countdown(platform::Instant target, platform::Instant now);
// "TODAY", "TOMORROW", else the day by the locale's template "EEEE d",
// upper-cased without regard to the language.
std::string dayHeading(platform::Instant day, platform::Instant now);

} // namespace calvora::WidgetFormat
