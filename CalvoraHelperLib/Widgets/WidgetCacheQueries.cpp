// The snapshot's queries for the widget views (declared in WidgetCache.h).
#include "CalvoraHelperLib/Widgets/WidgetCache.h"

#include "CalvoraHelperLib/Widgets/CalendarDay.h"
#include "CalvoraHelperLib/Widgets/LenientHexColor.h"
#include "CalvoraHelperLib/Widgets/WidgetFormat.h"
#include "Platform/DateFormatter.h"
#include "Platform/Localization.h"
#include "Platform/PercentEncoding.h"
#include "Platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace calvora {

namespace {

constexpr double kSecondsPerDay = 86'400;

using EventRefs = std::vector<const CachedEvent*>;

// The queries share one calendar per call and pass events by pointer; only
// the public answers copy them. Day starts are remembered for the call, since
// thousands of events fall on a few dozen days.
class Today {
    // First, as `today` is computed with them.
    std::map<platform::Instant, platform::Instant> days_; // start → end
    std::unordered_map<platform::Instant, platform::Instant> allDayDays_;
    std::optional<platform::Instant> todayEnd_; // NaN when the calendar gave no interval

public:
    explicit Today(platform::Instant at) : now(at), today(startOfDay(at)) {}

    platform::Calendar calendar = platform::Calendar::current();
    const platform::Instant now;
    const platform::Instant today;

    // The calendar's start of the day that holds the instant.
    platform::Instant startOfDay(platform::Instant instant)
    {
        auto next = days_.upper_bound(instant);
        if (next != days_.begin() && instant < std::prev(next)->second)
            return std::prev(next)->first;
        auto day = calendar.dateInterval(platform::CalendarUnit::day, instant);
        if (!day || !day->contains(instant))
            return calendar.startOfDay(instant);
        days_.emplace(day->start, day->end);
        return day->start;
    }

    // allDayCalendarDay for all-day instants, remembered per instant.
    platform::Instant allDayDay(platform::Instant instant)
    {
        auto [found, isNew] = allDayDays_.try_emplace(instant, 0);
        if (isNew)
            found->second = allDayCalendarDay(instant, true, calendar);
        return found->second;
    }

    // Whether a timed event that started at `start` is listed under today:
    // it started before today ends (an earlier start counts as today).
    bool startsByEndOfToday(platform::Instant start)
    {
        if (!todayEnd_) {
            auto day = days_.find(today);
            todayEnd_ = day != days_.end() ? day->second : std::nan("");
        }
        return std::isnan(*todayEnd_) ? startOfDay(start) <= today : start < *todayEnd_;
    }

    platform::Instant lastCoveredDay(const CachedEvent& event)
    {
        return allDayDay(event.endInstant() - kSecondsPerDay);
    }
};

EventRefs upcomingRefs(const std::vector<CachedEvent>& events, Today& t)
{
    EventRefs kept;
    for (const auto& event : events) {
        bool relevant = event.allDay() ? !(t.lastCoveredDay(event) < t.today) : event.endInstant() > t.now;
        if (relevant)
            kept.push_back(&event);
    }
    return kept;
}

EventRefs allDayTodayRefs(const EventRefs& upcoming, Today& t)
{
    EventRefs kept;
    for (const CachedEvent* event : upcoming)
        if (event->allDay() && !(t.allDayDay(event->startInstant()) > t.today) &&
            !(t.lastCoveredDay(*event) < t.today))
            kept.push_back(event);
    return kept;
}

struct RefGroup {
    platform::Instant day;
    EventRefs events;
};

// The first `dayLimit` days, earliest first, each with its first
// `eventLimit` events; later days are dropped as soon as enough earlier
// ones are known, so a short list costs no grouping of the whole snapshot.
std::vector<RefGroup> byDayRefs(const EventRefs& upcoming, Today& t, size_t dayLimit = SIZE_MAX,
                                size_t eventLimit = SIZE_MAX)
{
    std::map<platform::Instant, EventRefs> days;
    if (dayLimit == 0)
        return {};
    for (const CachedEvent* event : upcoming) {
        platform::Instant key;
        if (event->allDay()) {
            key = t.allDayDay(event->startInstant());
        } else {
            platform::Instant started = t.startOfDay(event->startInstant());
            key = t.today >= started ? t.today : started;
        }
        if (std::isnan(key)) // no day at all (never from a decoded file); it would unorder the map
            continue;
        if (days.size() == dayLimit && key > days.rbegin()->first)
            continue;
        auto& events = days[key];
        if (events.size() < eventLimit)
            events.push_back(event);
        if (days.size() > dayLimit)
            days.erase(std::prev(days.end()));
    }
    std::vector<RefGroup> groups;
    groups.reserve(days.size());
    for (auto& [day, events] : days)
        groups.push_back({day, std::move(events)});
    return groups;
}

// The first `limit` of the events (all of them by default), copied.
std::vector<CachedEvent> copies(const EventRefs& refs, size_t limit = SIZE_MAX)
{
    std::vector<CachedEvent> out;
    out.reserve(std::min(refs.size(), limit));
    for (const CachedEvent* event : refs) {
        if (out.size() == limit)
            break;
        out.push_back(*event);
    }
    return out;
}

// Every character but letters, marks and digits (of any script) as
// percent-encoded UTF-8; none for text that is not UTF-8, which no link can
// carry.
std::optional<std::string> percentEncodedAlphanumerics(std::string_view text)
{
    if (!platform::text::isWellFormedUTF8(text))
        return std::nullopt;
    return platform::percentEncoded(text, platform::AllowedCharacters::alphanumerics());
}

} // namespace

platform::Instant CachedEvent::lastCoveredDay(const platform::Calendar& calendar) const
{
    return allDayCalendarDay(endInstant() - kSecondsPerDay, true, calendar);
}

platform::Instant CachedEvent::lastCoveredDay() const
{
    return lastCoveredDay(platform::Calendar::current());
}

std::optional<EventKindGlyph> CachedEvent::kindGlyph() const
{
    return calvora::kindGlyph(eventType, isCompleted, title);
}

std::string CachedEvent::timeRange() const
{
    if (allDay())
        return platform::localization::localized("All day");
    auto formatter = WidgetFormat::timeFormatter();
    return formatter->format(startInstant()) + " \u2013 " + formatter->format(endInstant());
}

std::vector<CachedEvent> WidgetCache::upcoming(platform::Instant now) const
{
    Today t(now);
    return copies(upcomingRefs(events, t));
}

std::vector<CachedEvent> WidgetCache::upcoming(platform::Instant now, size_t limit,
                                               const std::optional<std::string>& exceptId) const
{
    Today t(now);
    EventRefs kept;
    for (const CachedEvent* event : upcomingRefs(events, t)) {
        if (kept.size() == limit)
            break;
        if (!exceptId || event->id != *exceptId)
            kept.push_back(event);
    }
    return copies(kept);
}

std::optional<CachedEvent> WidgetCache::nextEvent(platform::Instant now) const
{
    Today t(now);
    for (const CachedEvent* event : upcomingRefs(events, t))
        if (!event->allDay() && !event->isCompleted.value_or(false))
            return *event;
    return std::nullopt;
}

std::vector<CachedEvent> WidgetCache::allDayToday(platform::Instant now) const
{
    Today t(now);
    return copies(allDayTodayRefs(upcomingRefs(events, t), t));
}

std::vector<DayGroup> WidgetCache::byDay(platform::Instant now) const
{
    return byDay(now, SIZE_MAX, SIZE_MAX);
}

std::vector<DayGroup> WidgetCache::byDay(platform::Instant now, size_t dayLimit, size_t eventLimit) const
{
    Today t(now);
    std::vector<DayGroup> groups;
    for (auto& group : byDayRefs(upcomingRefs(events, t), t, dayLimit, eventLimit))
        groups.push_back({group.day, copies(group.events)});
    return groups;
}

std::vector<CachedEvent> WidgetCache::todayEvents(platform::Instant now) const
{
    return todayEvents(now, SIZE_MAX);
}

std::vector<CachedEvent> WidgetCache::todayEvents(platform::Instant now, size_t limit) const
{
    Today t(now);
    const EventRefs upcoming = upcomingRefs(events, t);
    EventRefs today = allDayTodayRefs(upcoming, t);
    std::unordered_set<std::string_view> listed;
    for (const CachedEvent* event : today)
        listed.insert(event->id);
    // Today's group of byDay, found without grouping every other day.
    for (const CachedEvent* event : upcoming) {
        if (today.size() >= limit)
            break;
        bool inTodaysGroup = event->allDay() ? t.calendar.isSameDay(t.allDayDay(event->startInstant()), now)
                                             : t.startsByEndOfToday(event->startInstant());
        if (inTodaysGroup && !listed.contains(event->id))
            today.push_back(event);
    }
    return copies(today, limit);
}

std::vector<platform::Color> WidgetCache::dots(platform::Instant day) const
{
    return dots(std::string_view(WidgetFormat::dayKeyFormatter()->format(day)));
}

std::vector<platform::Color> WidgetCache::dots(std::string_view dayKey) const
{
    std::vector<platform::Color> colours;
    auto found = densityDots.find(std::string(dayKey));
    if (found == densityDots.end())
        return colours;
    std::vector<std::string_view> distinct;
    for (const auto& dot : found->second) {
        if (std::find(distinct.begin(), distinct.end(), dot.colorHex) != distinct.end())
            continue;
        distinct.push_back(dot.colorHex);
        if (distinct.size() == 4)
            break;
    }
    for (auto text : distinct)
        colours.push_back(colorFromLenientHex(text));
    return colours;
}

std::optional<platform::URL> WidgetCache::dayDestination(platform::Instant day) const
{
    return dayDestination(day, platform::Calendar::current());
}

std::optional<platform::URL> WidgetCache::dayDestination(platform::Instant day,
                                                         const platform::Calendar& calendar) const
{
    if (!activeAccountId)
        return std::nullopt;
    auto account = percentEncodedAlphanumerics(*activeAccountId);
    if (!account)
        return std::nullopt;
    auto midnight = calendar.startOfDay(day);
    auto at = percentEncodedAlphanumerics(platform::iso8601::formatUTC(midnight));
    if (!at)
        return std::nullopt;
    return platform::URL::parse("calvora://date?account=" + *account + "&at=" + *at);
}

} // namespace calvora
