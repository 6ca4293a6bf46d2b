/*
 * Loads, decodes and encodes the widget snapshot file. load checks the path, reads the file under
 * a size cap and passes the bytes to decode. decode parses the JSON while streaming each element
 * of "events" into StreamedEvents, then walks the rest of the tree with StrictReader. StrictReader
 * keeps a stack of coding-path components through scoped Step objects and throws DecodingFailure
 * at the first mismatch, so one bad member fails the whole document; decode turns that into error
 * text. encoded writes the same member names back and leaves absent optional members out.
 */
#include "CalvoraHelperLib/Widgets/WidgetCache.h"

#include "HelperRPC/JSON.h"
#include "Platform/FileAccess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

namespace {

using rpc::AnyCodable;

// The snapshot of a busy calendar is a few megabytes; far beyond that is no
// snapshot the host writes.
constexpr std::size_t kMaxFileSize = 256u << 20;

// Why a document was refused: the kind of failure, where, and what was found.
struct DecodingFailure {
    std::string kind;
    std::string path;
    std::string detail;

    // An empty path is reported as the top level; otherwise the text reads like "typeMismatch at
    // events[2].title: Expected a string but found an integer."
    std::string description() const
    {
        return kind + " at " + (path.empty() ? std::string("the top level") : path) + ": " + detail;
    }
};

// The index of the alternative the value holds selects the name; every index from 6 up is reported
// as an object.
const char* kindName(const AnyCodable& value)
{
    switch (value.value().index()) {
    case 0: return "null";
    case 1: return "a boolean";
    case 2: return "an integer";
    case 3: return "a number";
    case 4: return "a string";
    case 5: return "an array";
    default: return "an object";
    }
}

// "[3]": a list position in a coding path.
std::string indexComponent(size_t index)
{
    std::string component(1, '[');
    component += std::to_string(index);
    component += ']';
    return component;
}

// Reads records strictly from a parsed document, tracking the coding path
// for the failure text. Failures unwind to `decode` as DecodingFailure.
class StrictReader {
public:
    // One level of the coding path, popped when it goes out of scope.
    class Step {
    public:
        // Pushing in the constructor and popping in the destructor keeps the path balanced even
        // when fail throws out of the scope, because destructors run during unwinding.
        Step(StrictReader& reader, std::string component) : reader_(reader)
        {
            reader_.path_.push_back(std::move(component));
        }
        ~Step() { reader_.path_.pop_back(); }

    private:
        StrictReader& reader_;
    };

    // Joins components with dots except before a list position, so "events", "[3]", "title"
    // becomes "events[3].title". The path is built before throwing, while every Step is still in
    // place.
    [[noreturn]] void fail(std::string kind, std::string detail) const
    {
        std::string path;
        for (const auto& component : path_) {
            if (!path.empty() && component.front() != '[')
                path += '.';
            path += component;
        }
        throw DecodingFailure{std::move(kind), std::move(path), std::move(detail)};
    }

    // Each kind reader returns the value as that JSON kind or fails with typeMismatch; mismatch
    // never returns, so nothing follows it.
    const rpc::JSONDict& object(const AnyCodable& value)
    {
        if (const auto* dict = value.dictValue())
            return *dict;
        mismatch("an object", value);
    }

    const rpc::JSONList& array(const AnyCodable& value)
    {
        if (const auto* list = value.listValue())
            return *list;
        mismatch("an array", value);
    }

    std::string string(const AnyCodable& value)
    {
        if (const auto* text = value.stringValue())
            return *text;
        mismatch("a string", value);
    }

    // Any JSON number.
    double number(const AnyCodable& value)
    {
        // A value held as a double is returned as is; one held as an integer is widened, so 3
        // reads as 3.0.
        if (auto d = value.doubleValue())
            return *d;
        if (auto i = value.intValue())
            return static_cast<double>(*i);
        mismatch("a number", value);
    }

    // A whole number within 64 bits.
    std::int64_t integer(const AnyCodable& value)
    {
        // Only a value held as an integer is accepted; a value held as a double is a typeMismatch
        // here even where number would take it.
        if (auto i = value.intValue())
            return *i;
        mismatch("an integer", value);
    }

    bool boolean(const AnyCodable& value)
    {
        if (auto b = value.boolValue())
            return *b;
        mismatch("a boolean", value);
    }

    // A member that must be present and not null.
    template <typename Read>
    auto required(const rpc::JSONDict& dict, std::string_view key, Read read)
    {
        // A missing key fails with keyNotFound at the parent's path, because the Step for the key
        // is pushed only after the lookup; a null fails with valueNotFound at the key's own path.
        auto found = dict.find(key);
        if (found == dict.end())
            fail("keyNotFound", "No value associated with key \"" + std::string(key) + "\".");
        Step step(*this, std::string(key));
        if (found->second.isNull())
            fail("valueNotFound", "Expected a value but found null.");
        return read(found->second);
    }

    // A member that may be absent or null.
    template <typename Read>
    auto optional(const rpc::JSONDict& dict, std::string_view key, Read read)
        -> std::optional<decltype(read(std::declval<const AnyCodable&>()))>
    {
        // Absent and null both give none, but a present value of the wrong kind still fails the
        // document.
        auto found = dict.find(key);
        if (found == dict.end() || found->second.isNull())
            return std::nullopt;
        Step step(*this, std::string(key));
        return read(found->second);
    }

    template <typename Read>
    auto list(const AnyCodable& value, Read read)
    {
        // Each element gets its index on the path, and a null element fails rather than being
        // skipped, so the result has one entry per element.
        const auto& elements = array(value);
        std::vector<decltype(read(std::declval<const AnyCodable&>()))> out;
        out.reserve(elements.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            Step step(*this, indexComponent(i));
            if (elements[i].isNull())
                fail("valueNotFound", "Expected a value but found null.");
            out.push_back(read(elements[i]));
        }
        return out;
    }

private:
    [[noreturn]] void mismatch(const char* expected, const AnyCodable& found)
    {
        fail("typeMismatch", std::string("Expected ") + expected + " but found " + kindName(found) + ".");
    }

    std::vector<std::string> path_;
};

// Member readers, one per record.

auto stringReader(StrictReader& r)
{
    return [&r](const AnyCodable& v) { return r.string(v); };
}

// Read member by member (not with CalendarRef::fromJSON) so that a failure
// names the member at fault.
CalendarRef readCalendarRef(StrictReader& r, const AnyCodable& value)
{
    const auto& dict = r.object(value);
    // A braced initializer evaluates its members left to right, so a missing accountId is reported
    // before calendarId.
    return CalendarRef{r.required(dict, "accountId", stringReader(r)),
                       r.required(dict, "calendarId", stringReader(r))};
}

CachedEvent readEvent(StrictReader& r, const AnyCodable& value)
{
    const auto& dict = r.object(value);
    auto number = [&r](const AnyCodable& v) { return r.number(v); };
    auto boolean = [&r](const AnyCodable& v) { return r.boolean(v); };
    CachedEvent event;
    // The six required members are read first and in this order, so when several are wrong the
    // failure names the earliest of them.
    event.id = r.required(dict, "id", stringReader(r));
    event.accountId = r.required(dict, "accountId", stringReader(r));
    // Must be a list of strings; an empty list is accepted.
    event.calendarIds = r.required(dict, "calendarIds",
                                   [&r](const AnyCodable& v) { return r.list(v, stringReader(r)); });
    event.title = r.required(dict, "title", stringReader(r));
    event.start = r.required(dict, "start", number);
    event.end = r.required(dict, "end", number);
    event.isAllDay = r.optional(dict, "isAllDay", boolean);
    event.eventType = r.optional(dict, "eventType", [&r](const AnyCodable& v) { return r.integer(v); });
    event.isCompleted = r.optional(dict, "isCompleted", boolean);
    event.colorHex = r.optional(dict, "colorHex", stringReader(r));
    event.joinUrl = r.optional(dict, "joinUrl", stringReader(r));
    event.conferenceService = r.optional(dict, "conferenceService", stringReader(r));
    event.openUrl = r.optional(dict, "openUrl", stringReader(r));
    return event;
}

CachedCalendar readCalendar(StrictReader& r, const AnyCodable& value)
{
    const auto& dict = r.object(value);
    return CachedCalendar{r.required(dict, "accountId", stringReader(r)),
                          r.required(dict, "calendarId", stringReader(r)),
                          r.required(dict, "accountName", stringReader(r)),
                          r.required(dict, "name", stringReader(r)),
                          r.required(dict, "colorHex", stringReader(r))};
}

CachedDot readDot(StrictReader& r, const AnyCodable& value)
{
    const auto& dict = r.object(value);
    return CachedDot{r.required(dict, "accountId", stringReader(r)),
                     r.required(dict, "calendarId", stringReader(r)),
                     r.required(dict, "colorHex", stringReader(r))};
}

// The events, decoded one by one while the document is still being read, so
// a large snapshot is never held as a whole tree. The first failure is kept
// and reported when decoding reaches the member "events".
struct StreamedEvents {
    std::vector<CachedEvent> events;
    std::optional<DecodingFailure> failure;
    // count advances for every element, even after a failure, so the index in a failure path
    // matches the element's position in the document.
    size_t count = 0;

    void add(AnyCodable&& element)
    {
        size_t index = count++;
        if (failure)
            return;
        // A fresh reader per element starts its path at events[i], matching what a tree walk would
        // report, such as events[4].start.
        StrictReader reader;
        StrictReader::Step member(reader, "events");
        StrictReader::Step position(reader, indexComponent(index));
        try {
            if (element.isNull())
                reader.fail("valueNotFound", "Expected a value but found null.");
            events.push_back(readEvent(reader, element));
        } catch (const DecodingFailure& f) {
            // Only the first failure is kept; events decoded so far are dropped, since readCache
            // will throw instead of returning them.
            failure = f;
            events.clear();
        }
    }
};

// Members are read in this order, so a bad updatedAt is reported ahead of a bad event, even though
// the event failure was found first during parsing.
WidgetCache readCache(StrictReader& r, const AnyCodable& value, StreamedEvents& streamed)
{
    const auto& dict = r.object(value);
    auto refs = [&r](const AnyCodable& v) {
        return r.list(v, [&r](const AnyCodable& e) { return readCalendarRef(r, e); });
    };
    WidgetCache cache;
    cache.updatedAt = r.required(dict, "updatedAt", [&r](const AnyCodable& v) { return r.number(v); });
    cache.events = r.required(dict, "events", [&r, &streamed](const AnyCodable& v) {
        r.array(v); // what was streamed was an array; anything else fails here
        // Rethrowing the stored failure keeps its own events[i] path rather than the path of this
        // lambda.
        if (streamed.failure)
            throw *streamed.failure;
        // The events come from the stream rather than from the tree's array, and they are moved
        // out.
        return std::move(streamed.events);
    });
    cache.densityDots = r.required(dict, "densityDots", [&r](const AnyCodable& v) {
        // Day keys are taken as given, not checked as dates; each key goes on the path, so a bad
        // dot reports densityDots.<key>[0].colorHex.
        std::map<std::string, std::vector<CachedDot>> days;
        for (const auto& [key, dots] : r.object(v)) {
            StrictReader::Step step(r, key);
            if (dots.isNull())
                r.fail("valueNotFound", "Expected a value but found null.");
            days.emplace(key, r.list(dots, [&r](const AnyCodable& e) { return readDot(r, e); }));
        }
        return days;
    });
    cache.calendars = r.required(dict, "calendars", [&r](const AnyCodable& v) {
        return r.list(v, [&r](const AnyCodable& e) { return readCalendar(r, e); });
    });
    // hiddenCalendars is required while silencedCalendars is optional, so only for
    // silencedCalendars do an empty list and an absent member stay distinct.
    cache.hiddenCalendars = r.required(dict, "hiddenCalendars", refs);
    cache.activeAccountId = r.optional(dict, "activeAccountId", stringReader(r));
    cache.isFocusActive = r.optional(dict, "isFocusActive", [&r](const AnyCodable& v) { return r.boolean(v); });
    cache.silencedCalendars = r.optional(dict, "silencedCalendars", refs);
    return cache;
}

// Each ref is written through CalendarRef::toJSON, the two-member form that readCalendarRef
// accepts.
AnyCodable encodeRefs(const std::vector<CalendarRef>& refs)
{
    rpc::JSONList list;
    for (const auto& ref : refs)
        list.push_back(ref.toJSON());
    return list;
}

// Writes nothing for none, so decode's optional reader later sees an absent member rather than
// null.
template <typename T>
void putOptional(rpc::JSONDict& dict, const char* key, const std::optional<T>& value)
{
    if (value)
        dict.emplace(key, AnyCodable(*value));
}

AnyCodable encodeEvent(const CachedEvent& event)
{
    // calendarIds is copied into a JSON list element by element.
    rpc::JSONList calendarIds(event.calendarIds.begin(), event.calendarIds.end());
    rpc::JSONDict dict{{"id", event.id},       {"accountId", event.accountId},
                       {"calendarIds", calendarIds}, {"title", event.title},
                       {"start", event.start}, {"end", event.end}};
    putOptional(dict, "isAllDay", event.isAllDay);
    putOptional(dict, "eventType", event.eventType);
    putOptional(dict, "isCompleted", event.isCompleted);
    putOptional(dict, "colorHex", event.colorHex);
    putOptional(dict, "joinUrl", event.joinUrl);
    putOptional(dict, "conferenceService", event.conferenceService);
    putOptional(dict, "openUrl", event.openUrl);
    return dict;
}

} // namespace

// Allocated once and never freed, so the returned reference stays valid even during static
// destruction at exit; the initialisation runs once even with concurrent first calls.
const WidgetCache& WidgetCache::empty()
{
    static const WidgetCache* empty = new WidgetCache();
    return *empty;
}

std::optional<std::filesystem::path> WidgetCache::fileURL()
{
    // None when there is no container; load reports that case as a missing entitlement.
    auto container = widgetAppGroupContainer();
    if (!container)
        return std::nullopt;
    return *container / kFileName;
}

WidgetCache WidgetCache::load()
{
    return load(fileURL(), WidgetsLogger::shared());
}

WidgetCache WidgetCache::load(const std::optional<std::filesystem::path>& file, WidgetsLogger& logger)
{
    // Each failure logs and returns the empty snapshot. A missing container or a file that cannot
    // be read or decoded is an error; an absent file is only a warning.
    if (!file) {
        logger.error("No App Group container; this build is not entitled for " +
                     widgetAppGroupId().value_or("any group"));
        return empty();
    }
    std::error_code ignored;
    // Asked with an error_code, so a failing check counts as a missing file instead of throwing.
    if (!std::filesystem::exists(*file, ignored)) {
        logger.warn("widget-cache.json not found at " + logger.redactText(file->string()));
        return empty();
    }
    platform::FileReadError readError;
    // kMaxFileSize is passed as the bound, so the size cap applies before any parsing.
    auto bytes = platform::readRegularFile(*file, kMaxFileSize, platform::FinalSymlink::Follow, &readError);
    if (!bytes) {
        logger.error("Failed to read widget-cache.json: " + readError.description());
        return empty();
    }
    std::string decodeError;
    auto cache = decode(*bytes, &decodeError);
    // The raw bytes are released before logging and returning, so the text and the decoded
    // snapshot are not held together after decoding.
    bytes.reset();
    if (!cache) {
        logger.error("Failed to decode widget-cache.json: " + decodeError);
        return empty();
    }
    logger.info("Loaded widget cache: " + std::to_string(cache->events.size()) + " event(s), " +
                std::to_string(cache->densityDots.size()) + " day(s) with dots");
    return std::move(*cache);
}

// Only DecodingFailure and bad_alloc are caught here; bad_alloc covers a document too large for
// memory.
std::optional<WidgetCache> WidgetCache::decode(std::string_view json, std::string* error)
{
    try {
        std::string parseError;
        StreamedEvents streamed;
        // The callback gets each element of "events" as it is parsed. streamed.add catches its own
        // failures, so parsing runs to the end and a later syntax error still wins as
        // dataCorrupted.
        auto document = rpc::parseJSONStreaming(
            json, "events", [&streamed](AnyCodable&& element) { streamed.add(std::move(element)); },
            &parseError);
        // Invalid JSON gives kind dataCorrupted with an empty path, described as at the top level.
        if (!document)
            throw DecodingFailure{"dataCorrupted", "",
                                  "The given data was not valid JSON (" + parseError + ")."};
        StrictReader reader;
        return readCache(reader, *document, streamed);
    } catch (const DecodingFailure& failure) {
        if (error)
            *error = failure.description();
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "dataCorrupted at the top level: The document is too large to decode.";
    }
    return std::nullopt;
}

// Uses the member names decode reads; isSilencedByFocus is not written, so it is false after a
// round trip.
AnyCodable WidgetCache::encoded() const
{
    rpc::JSONList eventList;
    eventList.reserve(events.size());
    for (const auto& event : events)
        eventList.push_back(encodeEvent(event));
    rpc::JSONDict dots;
    // densityDots is a std::map, so days are written in ascending key order.
    for (const auto& [day, list] : densityDots) {
        rpc::JSONList encoded;
        for (const auto& dot : list) {
            rpc::JSONDict member;
            member.emplace("accountId", dot.accountId);
            member.emplace("calendarId", dot.calendarId);
            member.emplace("colorHex", dot.colorHex);
            encoded.emplace_back(std::move(member));
        }
        dots.emplace(day, std::move(encoded));
    }
    rpc::JSONList calendarList;
    for (const auto& calendar : calendars)
        calendarList.push_back(rpc::JSONDict{{"accountId", calendar.accountId},
                                             {"calendarId", calendar.calendarId},
                                             {"accountName", calendar.accountName},
                                             {"name", calendar.name},
                                             {"colorHex", calendar.colorHex}});
    rpc::JSONDict dict{{"updatedAt", updatedAt},
                       {"events", std::move(eventList)},
                       {"densityDots", std::move(dots)},
                       {"calendars", std::move(calendarList)},
                       {"hiddenCalendars", encodeRefs(hiddenCalendars)}};
    putOptional(dict, "activeAccountId", activeAccountId);
    putOptional(dict, "isFocusActive", isFocusActive);
    // Written whenever present, even when empty, keeping an empty list distinct from an absent
    // one.
    if (silencedCalendars)
        dict.emplace("silencedCalendars", encodeRefs(*silencedCalendars));
    return dict;
}

} // namespace calvora
