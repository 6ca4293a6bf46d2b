// One calendar event or task as the host sends it in "tray.update", decoded
// leniently, with the values every view derives from it (identity, kind
// glyph, time texts, conference service, map link, covered days). Also the
// shared constants for event kinds, response codes and RSVP replies.
// A plain value; the derived values use the current calendar; main thread.
#pragma once

#include "CalvoraHelperLib/Widgets/EventKindGlyph.h"
#include "HelperRPC/AnyCodable.h"
#include "Platform/Calendar.h"
#include "Platform/URL.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

// The replies the views send to the host.
namespace RsvpReply {
inline constexpr std::string_view yes = "yes";
inline constexpr std::string_view maybe = "maybe";
inline constexpr std::string_view no = "no";
} // namespace RsvpReply

// Values of TrayEvent::eventType (the shared event-kind codes).
namespace TrayEventKind = EventKindCode;

// Values of TrayEvent::myResponseStatus; 0 and above is an invitation.
namespace TrayResponseCode {
inline constexpr std::int64_t notInvited = -1;
inline constexpr std::int64_t awaiting = 0;
inline constexpr std::int64_t declined = 1;
inline constexpr std::int64_t tentative = 2;
inline constexpr std::int64_t accepted = 3;
} // namespace TrayResponseCode

struct TrayEvent {
    std::string id;
    std::string accountId;
    std::vector<std::string> calendarIds;
    std::optional<std::string> calendarName;
    std::string summary;
    double startTime = 0; // seconds since 1970
    double endTime = 0;
    bool isAllDay = false;
    std::int64_t eventType = 0;
    std::string colorHex = "#039be5";
    std::optional<std::string> conferenceUrl;
    std::optional<std::string> location;
    std::int64_t myResponseStatus = TrayResponseCode::notInvited;
    std::optional<std::string> organizerEmail;
    std::optional<std::string> webUrl;
    bool isCompleted = false;

    // Never fails: each key is taken only with its own JSON kind, else its
    // default (a fresh UUID, "Untitled Event", a start at `now` and an end
    // one hour after the start, "#039be5", response code -1). "startTime"
    // and "endTime" are milliseconds since 1970 (fractional or whole) or
    // ISO 8601 texts with a zone, with or without fractional seconds.
    static TrayEvent decode(const rpc::JSONDict& object, double now);
    static TrayEvent decode(const rpc::JSONDict& object);

    bool operator==(const TrayEvent&) const = default;

    // Account id, U+001F, event id: the row identity (ids repeat across accounts).
    std::string identity() const;
    bool isTask() const { return eventType == TrayEventKind::task; }
    bool isInvitation() const { return myResponseStatus >= 0; }
    bool needsRsvp() const { return myResponseStatus == TrayResponseCode::awaiting; }
    bool isTentative() const { return myResponseStatus == TrayResponseCode::tentative; }

    // The badge of a special kind (focus time, task, working location, birthday).
    std::optional<EventKindGlyph> kindGlyph() const;
    // "Google Meet", "Zoom", "Microsoft Teams" or the localized "Video call";
    // nothing without a conference link.
    std::optional<std::string> conferenceServiceName() const;
    // The location without surrounding white space; nothing when empty.
    std::optional<std::string> trimmedLocation() const;
    // An http(s) location as a link (scheme lower-cased), else a maps search.
    std::optional<platform::URL> locationMapsUrl() const;

    // "All day", else the start and end in the shared short time style.
    std::string formattedTime() const;
    // The time text on one day of the event: arrows stand for the parts
    // before and after that day, "All day (multi-day)" for a day in between.
    std::string formattedTime(platform::Instant day, const platform::Calendar& calendar) const;
    // Local midnight of the event's first day: the UTC date of an all-day
    // start, the local day of a timed start.
    platform::Instant firstDay(const platform::Calendar& calendar) const;
    // Local midnight of the last day the event covers (its end is exclusive;
    // an event of no length covers its start day).
    platform::Instant lastCoveredDay(const platform::Calendar& calendar) const;
    platform::Instant lastCoveredDay() const;
    // The "yyyy-MM-dd" key of the first day.
    std::string dateKey() const;
    // Whether the event covers any part of the day that holds `day`.
    bool occurs(platform::Instant day, const platform::Calendar& calendar) const;
};

} // namespace calvora
