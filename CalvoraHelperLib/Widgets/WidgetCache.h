// The widget snapshot: what the host writes to "widget-cache.json" in the
// app-group container for the widgets to show, decoded strictly (one wrong
// member discards the whole file), and the queries the widget views run on
// it. Plain values; every function may run on any thread.
#pragma once

#include "CalvoraHelperLib/Widgets/CalendarRef.h"
#include "CalvoraHelperLib/Widgets/EventKindGlyph.h"
#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"
#include "HelperRPC/AnyCodable.h"
#include "Platform/Calendar.h"
#include "Platform/Color.h"
#include "Platform/URL.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    platform::Instant startInstant() const { return start / 1000; }
    platform::Instant endInstant() const { return end / 1000; }

    // For an all-day event, local midnight of the last day it covers (its
    // exclusive end less 24 hours, read as a UTC date).
    platform::Instant lastCoveredDay() const;
    platform::Instant lastCoveredDay(const platform::Calendar& calendar) const;
    // The badge of a special kind; none for an ordinary event.
    std::optional<EventKindGlyph> kindGlyph() const;
    // "All day", or start and end time joined by " – ".
    std::string timeRange() const;
};

// One day of the agenda: local midnight and the events listed under it.
struct DayGroup {
    platform::Instant day = 0;
    std::vector<CachedEvent> events;

    bool operator==(const DayGroup&) const = default;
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

    // Queries for the widget views, at the instant `now` in the current
    // calendar and time zone. Every list keeps the snapshot's order.

    // All-day events whose last day is not before today; other events that
    // end after `now`.
    std::vector<CachedEvent> upcoming(platform::Instant now) const;
    // The first `limit` of them whose id is not `exceptId`: what a view lists
    // beside the event it shows large, without copying the rest.
    std::vector<CachedEvent> upcoming(platform::Instant now, size_t limit,
                                      const std::optional<std::string>& exceptId = std::nullopt) const;
    // The first upcoming event that is neither all-day nor a completed task.
    std::optional<CachedEvent> nextEvent(platform::Instant now) const;
    // Upcoming all-day events that cover today.
    std::vector<CachedEvent> allDayToday(platform::Instant now) const;
    // Upcoming events by day, earliest day first: all-day events under their
    // first day, timed events under their start day or today when running.
    std::vector<DayGroup> byDay(platform::Instant now) const;
    // The first `dayLimit` days of it, each with its first `eventLimit` events.
    std::vector<DayGroup> byDay(platform::Instant now, size_t dayLimit, size_t eventLimit) const;
    // Today's all-day events, then the rest of today's group.
    std::vector<CachedEvent> todayEvents(platform::Instant now) const;
    // The first `limit` of them.
    std::vector<CachedEvent> todayEvents(platform::Instant now, size_t limit) const;
    // The first four distinct dot colours of the day of `day`.
    std::vector<platform::Color> dots(platform::Instant day) const;
    // The same for a day given by its key "yyyy-MM-dd".
    std::vector<platform::Color> dots(std::string_view dayKey) const;
    // "calvora://date?account=<account>&at=<local midnight of the day in
    // ISO 8601 UTC>", both percent-encoded but for letters, marks and digits
    // of any script ("Zoë" stays "Zoë"); none without an active account or
    // for an account that is not UTF-8.
    std::optional<platform::URL> dayDestination(platform::Instant day) const;
    // The same in a given calendar, for callers that ask for many days.
    std::optional<platform::URL> dayDestination(platform::Instant day, const platform::Calendar& calendar) const;
};

} // namespace calvora
