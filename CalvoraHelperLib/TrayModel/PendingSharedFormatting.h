// Temporary stand-ins for the shared event formatting (all-day days, the
// strict hex reader, the shared time formatter) until it is on main.
#pragma once

#include "Platform/Calendar.h"
#include "Platform/Color.h"
#include "Platform/DateEnvironment.h"
#include "Platform/DateFormatter.h"

#include <memory>
#include <string_view>

namespace calvora::pending {

// Gives a timed instant its local start of day. An all-day instant gets local midnight of its UTC
// calendar date, so an all-day event stored at UTC midnight keeps that date in a zone behind UTC
// instead of sliding to the previous local day.
inline platform::Instant allDayDay(platform::Instant date, bool isAllDay, const platform::Calendar& calendar)
{
    if (!isAllDay)
        return calendar.startOfDay(date);
    // Thread-local, so each thread builds its UTC calendar once and never shares it.
    thread_local auto utc = platform::Calendar::gregorian(platform::TimeZone::utc());
    auto parts = utc.parts(date);
    auto local = platform::Calendar::gregorian(calendar.timeZone()).date({parts.year, parts.month, parts.day, 0, 0, 0});
    // When that local date cannot be formed, falls back to the instant's local start of day.
    return local ? *local : calendar.startOfDay(date);
}

// Accepts exactly six hex digits after an optional '#', read as red, green and blue bytes. Any
// other length or a non-hex character gives opaque mid grey.
inline platform::Color strictHex(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return {0.5, 0.5, 0.5, 1};
    unsigned value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return {0.5, 0.5, 0.5, 1};
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return platform::Color::fromBytes(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 255),
                                      static_cast<int>(value & 255));
}

inline std::shared_ptr<const platform::DateFormatter> shortTime()
{
    static const platform::PerDateEnvironment<platform::DateFormatter> formatter(
        [] { return platform::DateFormatter::shortTime(platform::currentLocale(), platform::currentTimeZone()); });
    return formatter.get();
}

} // namespace calvora::pending
