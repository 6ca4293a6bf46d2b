/*
 * Provides the process-wide TrayFormatters, built lazily from the current locale and time zone for
 * each date environment. The day-key formatter and all four label formatters are given that same
 * zone.
 */
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"

#include "Platform/DateEnvironment.h"
#include "Platform/NoDestructor.h"

namespace calvora {

std::shared_ptr<const TrayFormatters> TrayFormatters::current()
{
    static const platform::NoDestructor<platform::PerDateEnvironment<TrayFormatters>> formatters([] {
        auto locale = platform::currentLocale();
        auto zone = platform::currentTimeZone();
        return TrayFormatters{
            platform::DayKeyFormatter(zone),
            platform::DateFormatter::withTemplate("yMMMM", locale, zone),
            platform::DateFormatter::withPattern("EEE", locale, zone),
            platform::DateFormatter::withPattern("d", locale, zone),
            platform::DateFormatter::withPattern("MMMM", locale, zone),
        };
    });
    // Callers hold the returned shared pointer, so a formatter set fetched earlier stays usable
    // for as long as it is held.
    return formatters->get();
}

} // namespace calvora
