// The clock texts every view shares: the short time of day, the hour label,
// and whether the user's locale reads hours on a 24-hour clock. The shared
// formatters follow the current locale and time zone (Platform/
// DateEnvironment.h). Any thread.
#pragma once

#include "Platform/DateEnvironment.h"
#include "Platform/DateFormatter.h"

#include <memory>

namespace calvora::TimeDisplay {

// Times of day in the locale's short style ("9:41 AM", "09:41"), no date.
std::shared_ptr<const platform::DateFormatter> time();
// Hour labels: hourFormatter() for the current locale and time zone.
std::shared_ptr<const platform::DateFormatter> hour();

// True when the locale's preferred hour pattern (its pattern for the template
// "j") writes "H" or "k"; letters inside quoted literal text do not count.
bool uses24Hour(const platform::Locale& locale);
// "HH" in 24-hour locales, else "ha" (the hour without leading zero and the
// locale's AM/PM marker).
platform::DateFormatter hourFormatter(const platform::Locale& locale, const platform::TimeZone& timeZone);

} // namespace calvora::TimeDisplay
