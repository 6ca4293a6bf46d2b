// Day groups, the agenda feed with its gap and month rows, density dots, and
// the reset before the popover opens.
#include "CalvoraHelperLib/TrayModel/TrayModel.h"

#include "CalvoraHelperLib/TrayModel/DayResolver.h"
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "HelperUI/HexColor.h"
#include "Platform/Text.h"

#include <algorithm>

namespace calvora {

namespace {

constexpr int kMaxDotsPerDay = 4;
constexpr int kMaxDotDaysPerEvent = 60;

// "January 4", "January 4 – 6" or "January 31 – February 1".
std::string gapText(platform::Instant first, platform::Instant last, const platform::Calendar& calendar,
                    const TrayFormatters& formatters)
{
    auto firstMonth = formatters.monthNameFormatter.format(first);
    auto lastMonth = formatters.monthNameFormatter.format(last);
    auto dayOfMonth = [&](platform::Instant day) {
        auto parts = calendar.parts(day);
        // A day that the calendar cannot split into parts yields an empty day number rather than
        // failing.
        return parts ? std::to_string(parts->day) : std::string();
    };
    auto firstDay = dayOfMonth(first);
    auto lastDay = dayOfMonth(last);
    // Jan 31 to Feb 1 gives "January 31 – February 1". Jan 4 to Jan 6 gives "January 4 – 6". A
    // single day, Jan 4 to Jan 4, gives "January 4".
    if (firstMonth != lastMonth)
        return firstMonth + " " + firstDay + " \u2013 " + lastMonth + " " + lastDay;
    if (firstDay == lastDay)
        return firstMonth + " " + firstDay;
    return firstMonth + " " + firstDay + " \u2013 " + lastDay;
}

} // namespace

const std::string& TrayModel::ScheduleFeedItem::id() const
{
    // Every alternative has `id` and `date` members, so one generic lambda serves all three row
    // kinds.
    return std::visit([](const auto& payload) -> const std::string& { return payload.id; }, row);
}

platform::Instant TrayModel::ScheduleFeedItem::date() const
{
    return std::visit([](const auto& payload) { return payload.date; }, row);
}

const std::vector<TrayModel::DayScheduleGroup>& TrayModel::groupedScheduleDays() const
{
    // Built once per change of inputs. `scheduleFeed` reuses this cache when it is already
    // present.
    if (!cachedGroupedDays_)
        cachedGroupedDays_ = buildDayGroups();
    return *cachedGroupedDays_;
}

std::vector<TrayModel::DayScheduleGroup> TrayModel::buildDayGroups() const
{
    auto calendar = platform::Calendar::current();
    auto formatters = TrayFormatters::current();

    // Each day's events are gathered as positions first, then copied once
    // into a list of the right size, in start order.
    struct Bucket {
        std::string key;
        platform::Instant firstDay; // of the bucket's first event
        std::vector<std::size_t> events;
    };
    const auto& events = filteredEvents();
    std::vector<Bucket> buckets;
    std::unordered_map<std::string, std::size_t> bucketOfKey;
    DayResolver days(calendar, *formatters);
    for (std::size_t i = 0; i < events.size(); ++i) {
        // An event goes only into the bucket of its first day, so a multi-day event appears once
        // in the agenda.
        auto day = days.firstDay(events[i]);
        const auto& key = days.key(day);
        // `try_emplace` leaves the existing index for a key already seen. A new key gets the
        // position the bucket is about to take.
        auto [slot, added] = bucketOfKey.try_emplace(key, buckets.size());
        if (added)
            buckets.push_back({key, day, {}});
        buckets[slot->second].events.push_back(i);
    }
    // The sort is stable, so buckets whose first days are equal keep the order in which they were
    // first met.
    std::stable_sort(buckets.begin(), buckets.end(),
                     [](const Bucket& a, const Bucket& b) { return a.firstDay < b.firstDay; });

    std::vector<DayScheduleGroup> groups;
    groups.reserve(buckets.size());
    for (auto& bucket : buckets) {
        // The sort is stable, so events with equal starts keep `filteredEvents` order, which is
        // `events` order.
        std::stable_sort(bucket.events.begin(), bucket.events.end(),
                         [&](std::size_t a, std::size_t b) { return events[a].startTime < events[b].startTime; });
        std::vector<TrayEvent> dayEvents;
        dayEvents.reserve(bucket.events.size());
        for (auto i : bucket.events)
            dayEvents.push_back(events[i]);
        // A bucket always holds at least one event, so `front` is defined. The group's date is the
        // start of the earliest-starting event's first day.
        auto day = days.firstDay(dayEvents.front());
        groups.push_back({std::move(bucket.key), days.startOfDay(day),
                          platform::text::uppercased(formatters->dayOfWeekFormatter.format(day)),
                          formatters->dayNumberFormatter.format(day), std::move(dayEvents)});
    }
    return groups;
}

const std::vector<TrayModel::ScheduleFeedItem>& TrayModel::scheduleFeedItems() const
{
    return *scheduleFeed();
}

TrayModel::ScheduleFeed TrayModel::scheduleFeed() const
{
    if (cachedFeedItems_)
        return cachedFeedItems_;
    // The feed takes the day groups over rather than copying them: each
    // event is copied once, into its day, whatever the size of the calendar.
    std::vector<DayScheduleGroup> groups = cachedGroupedDays_ ? *cachedGroupedDays_ : buildDayGroups();
    auto calendar = platform::Calendar::current();
    auto formatters = TrayFormatters::current();

    std::vector<ScheduleFeedItem> items;
    items.reserve(groups.size() * 2);
    std::optional<platform::Instant> previous;
    for (auto& group : groups) {
        // Groups are compared by local midnight, so `previous` always holds a start of day.
        auto start = calendar.startOfDay(group.date);
        if (previous) {
            // Counted noon to noon: a day that starts after a skipped
            // midnight (01:00) is still a whole day before the next midnight.
            auto previousNoon = calendar.bySettingTime(12, 0, 0, *previous);
            auto noon = calendar.bySettingTime(12, 0, 0, start);
            auto days = previousNoon && noon ? calendar.daysBetween(*previousNoon, *noon) : std::nullopt;
            // Previous group Jan 3 and this group Jan 7 give 4 days, so a gap row covers Jan 4 to
            // Jan 6. Jan 3 and Jan 5 give 2 days, so the gap row is Jan 4 alone. Consecutive days
            // give 1, so no gap row.
            if (days && *days >= 2) {
                auto first = calendar.addingDays(*previous, 1);
                auto last = calendar.addingDays(start, -1);
                // If either day step fails, the gap row is skipped but the group itself still
                // follows.
                if (first && last) {
                    first = calendar.startOfDay(*first);
                    last = calendar.startOfDay(*last);
                    auto& keys = formatters->dateFormatter;
                    items.push_back({EmptyPeriod{"gap_" + keys.format(*first) + "_" + keys.format(*last),
                                                 gapText(*first, *last, calendar, *formatters), *first}});
                }
            }
            // The header comes after any gap row and directly before the first group of the new
            // month. The first group never gets a header, since it has no `previous`.
            if (!calendar.isSameMonth(*previous, start))
                items.push_back({MonthHeader{"month_" + formatters->dateFormatter.format(start),
                                             formatters->monthYearFormatter.format(start), start}});
        }
        items.push_back({std::move(group)});
        previous = start;
    }
    // A new vector is made each time the cache is empty. Holders of an older pointer keep the old
    // feed unchanged.
    cachedFeedItems_ = std::make_shared<const std::vector<ScheduleFeedItem>>(std::move(items));
    return cachedFeedItems_;
}

const TrayModel::DensityDots& TrayModel::densityDotsByDay() const
{
    if (cachedDensityDots_)
        return *cachedDensityDots_;
    auto calendar = platform::Calendar::current();
    auto formatters = TrayFormatters::current();
    DayResolver days(calendar, *formatters);
    DensityDots dots;
    for (const auto& event : filteredEvents()) {
        // The colour is parsed once per event, and every day the event covers gets that same
        // colour.
        auto color = colorFromStrictHex(event.colorHex);
        auto day = days.firstDay(event);
        auto last = days.lastCoveredDay(event);
        // An event whose last covered day falls before its first day contributes no dots at all.
        if (last < day)
            continue;
        // A three-day event starting Jan 4 adds Jan 4, 5 and 6, then stops when `nextDay` gives
        // Jan 7, which is past its last day. Days beyond the 60th get no dot from that event.
        for (int step = 0; step < kMaxDotDaysPerEvent; ++step) {
            // `operator[]` creates the day's entry even when no colour is added to it.
            auto& colors = dots[days.key(day)];
            // A colour already on the day is skipped, so four events of one colour make one dot. A
            // fifth distinct colour is dropped.
            if (colors.size() < kMaxDotsPerDay && std::find(colors.begin(), colors.end(), color) == colors.end())
                colors.push_back(color);
            auto next = days.nextDay(day);
            if (!next)
                break;
            day = *next;
            if (day > last)
                break;
        }
    }
    cachedDensityDots_ = std::move(dots);
    return *cachedDensityDots_;
}

void TrayModel::prepareForPresentation()
{
    auto now = clock_.now();
    auto calendar = platform::Calendar::current();
    // Each setter announces on its own, so observers may hear several will-change signals here.
    // Fields already on today are left untouched.
    setHoveredDate(std::nullopt);
    if (!calendar.isSameDay(selectedDate_, now))
        setSelectedDate(now);
    if (!calendar.isSameMonth(displayedMonthDate_, now))
        setDisplayedMonthDate(now);
    // The scroll target is reset when it is absent or points at another day.
    if (!requestedScrollDate_ || !calendar.isSameDay(*requestedScrollDate_, now))
        setRequestedScrollDate(now);
}

} // namespace calvora
