/*
 * Builds the widgets' shared formatters and short texts: a day-key formatter kept in a static
 * holder, the time formatter taken from TimeDisplay, a minute countdown and a day heading, each
 * reading the current calendar or locale when called.
 */
#include "CalvoraHelperLib/Widgets/WidgetFormat.h"

#include "CalvoraHelperLib/Core/TimeDisplay.h"
#include "Platform/Calendar.h"
#include "Platform/Localization.h"
#include "Platform/Text.h"

#include <cmath>
#include <cstdint>

namespace calvora::WidgetFormat {

std::shared_ptr<const platform::DayKeyFormatter> dayKeyFormatter()
{
    // Made on the first call; the lambda builds a formatter for the current time zone whenever the
    // holder needs a fresh one.
    static const platform::PerDateEnvironment<platform::DayKeyFormatter> shared(
        [] { return platform::DayKeyFormatter(platform::currentTimeZone()); });
    return shared.get();
}

std::shared_ptr<const platform::DateFormatter> timeFormatter()
{
    return TimeDisplay::time();
}

std::optional<std::string> countdown(platform::Instant target, platform::Instant now)
{
    // Floored, so a target 59.9 seconds ahead gives 0 and one 30 seconds past gives -1, both
    // "NOW"; a NaN difference stays NaN and yields none.
    double minutes = std::floor((target - now) / 60.0);
    if (std::isnan(minutes))
        return std::nullopt;
    if (minutes < 1)
        return platform::localization::localized("NOW");
    if (minutes >= 60)
        return std::nullopt;
    return platform::localization::localizedFormat("IN %lld MINS", {static_cast<std::int64_t>(minutes)});
}

std::string dayHeading(platform::Instant day, platform::Instant now)
{
    auto calendar = platform::Calendar::current();
    if (calendar.isSameDay(day, now))
        return platform::localization::localized("TODAY");
    if (auto tomorrow = calendar.addingDays(now, 1); tomorrow && calendar.isSameDay(day, *tomorrow))
        return platform::localization::localized("TOMORROW");
    auto formatter = platform::DateFormatter::withTemplate("EEEE d", calendar.locale(), calendar.timeZone());
    return platform::text::uppercased(formatter.format(day));
}

} // namespace calvora::WidgetFormat
