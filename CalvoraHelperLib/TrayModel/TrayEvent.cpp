#include "CalvoraHelperLib/TrayModel/TrayEvent.h"

#include "CalvoraHelperLib/TrayModel/LenientJSON.h"
#include "CalvoraHelperLib/TrayModel/TrayText.h"
#include "Platform/Clock.h"
#include "Platform/UUID.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace calvora {

namespace {

// Hosts that name the conference service, tested in this order.
constexpr std::string_view kGoogleMeetHost = "meet.google.com";
constexpr std::string_view kZoomDomain = "zoom.us";
constexpr std::string_view kTeamsWorkHost = "teams.microsoft.com";
constexpr std::string_view kTeamsConsumerHost = "teams.live.com";
constexpr std::string_view kMapsHost = "www.google.com";

constexpr double kDefaultDuration = 3600;

std::optional<std::string> optionalString(const rpc::JSONDict& object, std::string_view key)
{
    if (auto* text = lenient::string(object, key))
        return *text;
    return std::nullopt;
}

// Temporary until the shared date parsing lands.
std::optional<double> parseISO8601Instant(const std::string&) { return std::nullopt; }

std::optional<double> timestamp(const rpc::JSONDict& object, std::string_view key)
{
    auto* value = lenient::member(object, key);
    if (!value)
        return std::nullopt;
    if (auto instant = lenient::millisecondsInstant(*value))
        return instant;
    if (auto* text = value->stringValue())
        return parseISO8601Instant(*text);
    return std::nullopt;
}

// White space and line breaks in the Unicode sense: separators (Zs, Zl, Zp),
// tab, LF, VT, FF, CR and NEL. Ill-formed UTF-8 is not white space.
bool isWhiteSpaceOrLineBreak(UChar32 c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    auto type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string_view trimmed(std::string_view text)
{
    auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!isWhiteSpaceOrLineBreak(c))
            break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, start, previous, c);
        if (!isWhiteSpaceOrLineBreak(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// The hosts searched for are ASCII without a letter that any other character
// lower-cases to, so ASCII lower-casing finds exactly what full case mapping would.
std::string asciiLowercased(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

TrayEvent TrayEvent::decode(const rpc::JSONDict& object)
{
    return decode(object, platform::SystemClock::shared().now());
}

TrayEvent TrayEvent::decode(const rpc::JSONDict& object, double now)
{
    TrayEvent event;
    auto* id = lenient::string(object, "id");
    event.id = id ? *id : platform::randomUUIDString();
    if (auto* accountId = lenient::string(object, "accountId"))
        event.accountId = *accountId;
    if (auto calendarIds = lenient::stringList(object, "calendarIds"))
        event.calendarIds = std::move(*calendarIds);
    event.calendarName = optionalString(object, "calendarName");
    auto* summary = lenient::string(object, "summary");
    event.summary = summary ? *summary : localizedText("Untitled Event");
    event.startTime = timestamp(object, "startTime").value_or(now);
    event.endTime = timestamp(object, "endTime").value_or(event.startTime + kDefaultDuration);
    if (auto isAllDay = lenient::boolean(object, "isAllDay"))
        event.isAllDay = *isAllDay;
    if (auto eventType = lenient::integer(object, "eventType"))
        event.eventType = *eventType;
    if (auto* color = lenient::string(object, "colorHex"))
        event.colorHex = *color;
    else if (auto* fallbackColor = lenient::string(object, "color"))
        event.colorHex = *fallbackColor;
    event.conferenceUrl = optionalString(object, "conferenceUrl");
    event.location = optionalString(object, "location");
    if (auto status = lenient::integer(object, "myResponseStatus"))
        event.myResponseStatus = *status;
    event.organizerEmail = optionalString(object, "organizerEmail");
    event.webUrl = optionalString(object, "webUrl");
    if (auto isCompleted = lenient::boolean(object, "isCompleted"))
        event.isCompleted = *isCompleted;
    return event;
}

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
    std::string url = asciiLowercased(*conferenceUrl);
    auto contains = [&](std::string_view host) { return url.find(host) != std::string::npos; };
    if (contains(kGoogleMeetHost))
        return "Google Meet";
    if (contains(kZoomDomain))
        return "Zoom";
    if (contains(kTeamsWorkHost) || contains(kTeamsConsumerHost))
        return "Microsoft Teams";
    return localizedText("Video call");
}

std::optional<std::string> TrayEvent::trimmedLocation() const
{
    if (!location)
        return std::nullopt;
    auto text = trimmed(*location);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::optional<platform::URL> TrayEvent::locationMapsUrl() const
{
    auto text = trimmedLocation();
    if (!text)
        return std::nullopt;
    if (auto url = platform::URL::parse(*text)) {
        std::string scheme = asciiLowercased(url->scheme());
        if ((scheme == "http" || scheme == "https") && !url->host().empty()) {
            if (auto relabelled = url->withScheme(scheme))
                return relabelled;
            return url;
        }
    }
    return platform::URL::make("https", kMapsHost, "/maps/search/", {{"api", "1"}, {"query", *text}});
}

} // namespace calvora
