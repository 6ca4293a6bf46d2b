// The key of one calendar of one account: hidden and silenced calendars, the
// widget selection and the tray's filter are sets of these. A plain value
// with equality and hashing, and its JSON form {"accountId", "calendarId"}.
// Any thread.
#pragma once

#include "HelperRPC/AnyCodable.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace calvora {

struct CalendarRef {
    std::string accountId;
    std::string calendarId;

    bool operator==(const CalendarRef&) const = default;

    // Both members must be strings (names are case-sensitive; other members
    // are ignored); none otherwise, which fails the enclosing document.
    static std::optional<CalendarRef> fromJSON(const rpc::AnyCodable& value);
    rpc::AnyCodable toJSON() const;
};

} // namespace calvora

template <>
struct std::hash<calvora::CalendarRef> {
    std::size_t operator()(const calvora::CalendarRef& ref) const noexcept
    {
        std::size_t seed = std::hash<std::string>{}(ref.accountId);
        // The account first, then the calendar, as a boost-style combine.
        return seed ^ (std::hash<std::string>{}(ref.calendarId) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    }
};
