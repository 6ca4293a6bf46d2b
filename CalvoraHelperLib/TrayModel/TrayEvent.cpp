/*
 * Decodes host event objects into TrayEvent values and derives the texts and day ranges the views
 * show from startTime, endTime and isAllDay. Decoding never fails: it reads timestamps as
 * milliseconds or ISO 8601 text and fills defaults for anything missing. The day rules (first day,
 * last covered day, occurrence on a day, time text for a day) measure a day as its start up to
 * nextDayStart. A day that begins after a skipped midnight therefore still ends at the next
 * midnight. The conference-name and map-link helpers only inspect the link and location text.
 */
#include "CalvoraHelperLib/TrayModel/TrayEvent.h"

#include "CalvoraHelperLib/Core/TimeDisplay.h"
#include "HelperRPC/LenientJSON.h"
#include "CalvoraHelperLib/Widgets/CalendarDay.h"
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "Platform/Clock.h"
#include "Platform/DateFormatter.h"
#include "Platform/Localization.h"
#include "Platform/Text.h"
#include "Platform/UUID.h"

#include <algorithm>

namespace calvora {

namespace {

// Hosts that name the conference service, tested in this order.
constexpr std::string_view kGoogleMeetHost = "meet.google.com";
constexpr std::string_view kZoomDomain = "zoom.us";
constexpr std::string_view kTeamsWorkHost = "teams.microsoft.com";
constexpr std::string_view kTeamsConsumerHost = "teams.live.com";
// Host of the maps search link built when a location is not itself an http(s) link.
constexpr std::string_view kMapsHost = "www.google.com";

// Default event length in seconds (one hour), used when the end is missing or unreadable.
constexpr double kDefaultDuration = 3600;

// A missing key and a value that is not a string both give no value.
std::optional<std::string> optionalString(const rpc::JSONDict& object, std::string_view key)
{
    if (auto* text = rpc::lenient::string(object, key))
        return *text;
    return std::nullopt;
}

// Reads a timestamp as seconds since 1970: a numeric member is first tried as milliseconds, and a
// string member goes through ISO 8601 parsing. Any other kind gives no value, so decode falls back
// to its default.
std::optional<double> timestamp(const rpc::JSONDict& object, std::string_view key)
{
    auto* value = rpc::lenient::member(object, key);
    if (!value)
        return std::nullopt;
    if (auto instant = rpc::lenient::millisecondsInstant(*value))
        return instant;
    if (auto* text = value->stringValue())
        return platform::iso8601::parse(*text);
    return std::nullopt;
}

std::string localized(std::string_view english) { return platform::localization::localized(english); }

// The start of the day after the one that starts at `dayStart`; also where
// that day begins after a skipped midnight (01:00), whose next day still
// begins at midnight.
std::optional<platform::Instant> nextDayStart(platform::Instant dayStart, const platform::Calendar& calendar)
{
    auto next = calendar.addingDays(dayStart, 1);
    if (!next)
        return std::nullopt;
    return calendar.startOfDay(*next);
}

} // namespace

// Uses the shared system clock's current time as the fallback start.
TrayEvent TrayEvent::decode(const rpc::JSONDict& object)
{
    return decode(object, platform::SystemClock::shared().now());
}

// Takes `now` as a parameter, so every event of one snapshot can share the same fallback start.
TrayEvent TrayEvent::decode(const rpc::JSONDict& object, double now)
{
    TrayEvent event;
    auto* id = rpc::lenient::string(object, "id");
    // A missing id gets a fresh random UUID. Such an event therefore compares unequal, and has a
    // different identity, after every decode.
    event.id = id ? *id : platform::randomUUIDString();
    if (auto* accountId = rpc::lenient::string(object, "accountId"))
        event.accountId = *accountId;
    if (auto calendarIds = rpc::lenient::stringList(object, "calendarIds"))
        event.calendarIds = std::move(*calendarIds);
    event.calendarName = optionalString(object, "calendarName");
    auto* summary = rpc::lenient::string(object, "summary");
    event.summary = summary ? *summary : localized("Untitled Event");
    event.startTime = timestamp(object, "startTime").value_or(now);
    // The default end follows the decoded start, which may itself be `now`: a start of 1000 s with
    // no end gives an end of 4600 s.
    event.endTime = timestamp(object, "endTime").value_or(event.startTime + kDefaultDuration);
    if (auto isAllDay = rpc::lenient::boolean(object, "isAllDay"))
        event.isAllDay = *isAllDay;
    if (auto eventType = rpc::lenient::integer(object, "eventType"))
        event.eventType = *eventType;
    // "colorHex" wins. "color" is read only when "colorHex" is missing or not a string.
    if (auto* color = rpc::lenient::string(object, "colorHex"))
        event.colorHex = *color;
    else if (auto* fallbackColor = rpc::lenient::string(object, "color"))
        event.colorHex = *fallbackColor;
    event.conferenceUrl = optionalString(object, "conferenceUrl");
    event.location = optionalString(object, "location");
    if (auto status = rpc::lenient::integer(object, "myResponseStatus"))
        event.myResponseStatus = *status;
    event.organizerEmail = optionalString(object, "organizerEmail");
    event.webUrl = optionalString(object, "webUrl");
    if (auto isCompleted = rpc::lenient::boolean(object, "isCompleted"))
        event.isCompleted = *isCompleted;
    return event;
}

// Account "a" and event "b" give "a", U+001F, "b". The separator keeps "ab"+"c" apart from
// "a"+"bc" as long as neither id contains it.
std::string TrayEvent::identity() const
{
    std::string out;
    out.reserve(accountId.size() + 1 + id.size());
    out += accountId;
    out += '\x1F';
    out += id;
    return out;
}

std::optional<std::string> TrayEvent::conferenceServiceName() const
{
    if (!conferenceUrl)
        return std::nullopt;
    // Matches by substring on the whole lower-cased URL, so a host anywhere in the text counts,
    // and the first match in the order of the constants wins.
    std::string url = platform::text::lowercased(*conferenceUrl);
    auto contains = [&](std::string_view host) { return url.find(host) != std::string::npos; };
    if (contains(kGoogleMeetHost))
        return "Google Meet";
    if (contains(kZoomDomain))
        return "Zoom";
    if (contains(kTeamsWorkHost) || contains(kTeamsConsumerHost))
        return "Microsoft Teams";
    // Any other link still yields a name, so a conference link always produces some text.
    return localized("Video call");
}

std::optional<std::string> TrayEvent::trimmedLocation() const
{
    if (!location)
        return std::nullopt;
    auto text = platform::text::trimmingWhitespaceAndNewlines(*location);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::optional<platform::URL> TrayEvent::locationMapsUrl() const
{
    auto text = trimmedLocation();
    if (!text)
        return std::nullopt;
    // A location that parses as an http or https URL with a host is returned as a link. Its scheme
    // is lower-cased when the URL can be rebuilt that way; otherwise the parsed URL is returned
    // unchanged.
    if (auto url = platform::URL::parse(*text)) {
        std::string scheme = platform::text::lowercased(url->scheme());
        if ((scheme == "http" || scheme == "https") && !url->host().empty()) {
            if (auto relabelled = url->withScheme(scheme))
                return relabelled;
            return url;
        }
    }
    // Any other text, including a URL with another scheme, becomes a maps search query with api=1.
    return platform::URL::make("https", kMapsHost, "/maps/search/", {{"api", "1"}, {"query", *text}});
}

std::optional<EventKindGlyph> TrayEvent::kindGlyph() const
{
    return calvora::kindGlyph(eventType, isCompleted, summary);
}

std::string TrayEvent::formattedTime() const
{
    if (isAllDay)
        return localized("All day");
    auto time = TimeDisplay::time();
    return time->format(startTime) + " \u2013 " + time->format(endTime);
}

std::string TrayEvent::formattedTime(platform::Instant day, const platform::Calendar& calendar) const
{
    if (isAllDay)
        return localized("All day");
    // `day` may be any instant within the day; it is reduced to that day's start first.
    auto dayStart = calendar.startOfDay(day);
    auto dayEnd = nextDayStart(dayStart, calendar);
    // When the next day cannot be formed, the text without a day is used instead.
    if (!dayEnd)
        return formattedTime();
    // The bounds are inclusive, so a 22:00 event that ends exactly at the next midnight shows both
    // times with a dash, not an arrow.
    bool startsBefore = startTime < dayStart;
    bool endsAfter = endTime > *dayEnd;
    auto time = TimeDisplay::time();
    if (startsBefore && endsAfter)
        return localized("All day (multi-day)");
    if (startsBefore)
        return "\u2192 " + time->format(endTime);
    if (endsAfter)
        return time->format(startTime) + " \u2192";
    return time->format(startTime) + " \u2013 " + time->format(endTime);
}

platform::Instant TrayEvent::firstDay(const platform::Calendar& calendar) const
{
    return allDayCalendarDay(startTime, isAllDay, calendar);
}

platform::Instant TrayEvent::lastCoveredDay(const platform::Calendar& calendar) const
{
    // The end is exclusive, so one second is taken off: an all-day event ending at the next day's
    // midnight covers only its start day.
    if (isAllDay)
        return allDayCalendarDay(endTime - 1, true, calendar);
    // The max keeps a zero-length or reversed event on its start day. For example, 10:00 to 10:00
    // gives end minus one second before the start, so the start is used.
    return calendar.startOfDay(std::max(endTime - 1, startTime));
}

platform::Instant TrayEvent::lastCoveredDay() const { return lastCoveredDay(platform::Calendar::current()); }

std::string TrayEvent::dateKey() const
{
    // Uses the current calendar together with the shared formatters, which are built for the same
    // current time zone.
    return TrayFormatters::current()->dateFormatter.format(firstDay(platform::Calendar::current()));
}

bool TrayEvent::occurs(platform::Instant day, const platform::Calendar& calendar) const
{
    auto dayStart = calendar.startOfDay(day);
    auto dayEnd = nextDayStart(dayStart, calendar);
    // When the day's end cannot be formed, the event is reported as not occurring.
    if (!dayEnd)
        return false;
    if (isAllDay)
        return firstDay(calendar) <= dayStart && dayStart <= lastCoveredDay(calendar);
    // Timed events must overlap the half-open day [dayStart, dayEnd). An event ending exactly at
    // dayStart does not occur on that day.
    return startTime < *dayEnd && endTime > dayStart;
}

} // namespace calvora
