// The widget snapshot: what the host writes to "widget-cache.json" in the
// app-group container for the widgets to show, decoded strictly (one wrong
// member discards the whole file), and the queries the widget views run on
// it. Plain values; every function may run on any thread.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"
#include "HelperRPC/AnyCodable.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

// TEMPORARY until the shared formatting lands.
struct CalendarRef {
    std::string accountId;
    std::string calendarId;
    bool operator==(const CalendarRef&) const = default;
};
} // namespace calvora
template <>
struct std::hash<calvora::CalendarRef> {
    std::size_t operator()(const calvora::CalendarRef& ref) const noexcept
    {
        return std::hash<std::string>{}(ref.accountId) * 31 + std::hash<std::string>{}(ref.calendarId);
    }
};
namespace calvora {

struct CachedEvent {
    std::string id;
    std::string accountId;
    std::vector<std::string> calendarIds;
    std::string title;
    double start = 0; // milliseconds since 1970
    double end = 0;   // milliseconds since 1970; the exclusive end for all-day events
    std::optional<bool> isAllDay;
    std::optional<std::int64_t> eventType;
    std::optional<bool> isCompleted;
    std::optional<std::string> colorHex;
    std::optional<std::string> joinUrl;
    std::optional<std::string> conferenceService;
    std::optional<std::string> openUrl;

    bool operator==(const CachedEvent&) const = default;

    bool allDay() const { return isAllDay.value_or(false); }
    // Seconds since 1970.
    double startInstant() const { return start / 1000; }
    double endInstant() const { return end / 1000; }
};

struct CachedCalendar {
    std::string accountId;
    std::string calendarId;
    std::string accountName;
    std::string name;
    std::string colorHex;

    bool operator==(const CachedCalendar&) const = default;
    CalendarRef ref() const { return {accountId, calendarId}; }
};

struct CachedDot {
    std::string accountId;
    std::string calendarId;
    std::string colorHex;

    bool operator==(const CachedDot&) const = default;
    CalendarRef ref() const { return {accountId, calendarId}; }
};

struct WidgetCache {
    static constexpr std::string_view kFileName = "widget-cache.json";

    double updatedAt = 0;
    std::vector<CachedEvent> events;
    std::map<std::string, std::vector<CachedDot>> densityDots; // by day key "yyyy-MM-dd"
    std::vector<CachedCalendar> calendars;
    std::vector<CalendarRef> hiddenCalendars;
    std::optional<std::string> activeAccountId;
    std::optional<bool> isFocusActive;
    std::optional<std::vector<CalendarRef>> silencedCalendars;
    // Not in the file: set when the Focus filter silenced all a widget would list.
    bool isSilencedByFocus = false;

    bool operator==(const WidgetCache&) const = default;

    // No events, dots or calendars; made once.
    static const WidgetCache& empty();

    // "widget-cache.json" in the app-group container, or none without one.
    static std::optional<std::filesystem::path> fileURL();

    // Reads and decodes the file afresh; every failure is logged and gives
    // the empty snapshot. Never throws.
    static WidgetCache load();
    // The same for a given file location (none: no container) and logger.
    static WidgetCache load(const std::optional<std::filesystem::path>& file, WidgetsLogger& logger);

    // Strict decoding of the JSON text. On failure answers nothing and, when
    // `error` is given, describes the failure: kind, coding path, detail.
    static std::optional<WidgetCache> decode(std::string_view json, std::string* error = nullptr);

    // The file's JSON form; absent optional members are left out.
    rpc::AnyCodable encoded() const;
};

} // namespace calvora
