// Day arithmetic for one build of the tray's derived lists, remembered per
// day: a snapshot's events fall on a few hundred days, so each day's start,
// key and successor is worked out once instead of once per event. Answers
// exactly what the calendar and TrayEvent give. One build, one thread.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayEvent.h"
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "Platform/Calendar.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace calvora {

class DayResolver {
public:
    DayResolver(const platform::Calendar& calendar, const TrayFormatters& formatters)
        : calendar_(calendar), formatters_(formatters) {}

    platform::Instant startOfDay(platform::Instant instant);
    // TrayEvent::firstDay and TrayEvent::lastCoveredDay in this calendar.
    platform::Instant firstDay(const TrayEvent& event);
    platform::Instant lastCoveredDay(const TrayEvent& event);
    // The "yyyy-MM-dd" key of a day.
    const std::string& key(platform::Instant day);
    // The start of the day one calendar day later (midnight, also after a
    // day that began at 01:00); none when it cannot be formed.
    std::optional<platform::Instant> nextDay(platform::Instant day);

private:
    platform::Instant allDayDay(platform::Instant instant);

    const platform::Calendar& calendar_;
    const TrayFormatters& formatters_;
    // The last day looked up: [start, end).
    std::optional<platform::Instant> dayStart_, dayEnd_;
    std::unordered_map<platform::Instant, platform::Instant> allDayByUTCDay_;
    std::unordered_map<platform::Instant, std::string> keys_;
    std::unordered_map<platform::Instant, std::optional<platform::Instant>> nextDays_;
};

} // namespace calvora
