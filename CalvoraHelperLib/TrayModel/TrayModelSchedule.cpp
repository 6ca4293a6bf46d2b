// Day groups, the agenda feed with its gap and month rows, density dots, and
// the reset before the popover opens.
#include "CalvoraHelperLib/TrayModel/TrayModel.h"

#include "CalvoraHelperLib/TrayModel/DayResolver.h"
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "HelperUI/HexColor.h"
#include "Platform/NoDestructor.h"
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
        return parts ? std::to_string(parts->day) : std::string();
    };
    auto firstDay = dayOfMonth(first);
    auto lastDay = dayOfMonth(last);
    if (firstMonth != lastMonth)
        return firstMonth + " " + firstDay + " \u2013 " + lastMonth + " " + lastDay;
    if (firstDay == lastDay)
        return firstMonth + " " + firstDay;
    return firstMonth + " " + firstDay + " \u2013 " + lastDay;
}

} // namespace

const std::string& TrayModel::ScheduleFeedItem::id() const
{
    return std::visit([](const auto& payload) -> const std::string& { return payload.id; }, row);
}

platform::Instant TrayModel::ScheduleFeedItem::date() const
{
    return std::visit([](const auto& payload) { return payload.date; }, row);
}

const std::vector<TrayModel::DayScheduleGroup>& TrayModel::groupedScheduleDays() const
{
    if (cachedGroupedDays_)
        return *cachedGroupedDays_;
    auto calendar = platform::Calendar::current();
    auto formatters = TrayFormatters::current();

    struct Bucket {
        std::string key;
        platform::Instant firstDay; // of the bucket's first event
        std::vector<TrayEvent> events;
    };
    std::vector<Bucket> buckets;
    std::unordered_map<std::string, std::size_t> bucketOfKey;
    DayResolver days(calendar, *formatters);
    for (const auto& event : filteredEvents()) {
        auto day = days.firstDay(event);
        const auto& key = days.key(day);
        auto [slot, added] = bucketOfKey.try_emplace(key, buckets.size());
        if (added)
            buckets.push_back({key, day, {}});
        buckets[slot->second].events.push_back(event);
    }
    std::stable_sort(buckets.begin(), buckets.end(),
                     [](const Bucket& a, const Bucket& b) { return a.firstDay < b.firstDay; });

    std::vector<DayScheduleGroup> groups;
    groups.reserve(buckets.size());
    for (auto& bucket : buckets) {
        std::stable_sort(bucket.events.begin(), bucket.events.end(),
                         [](const TrayEvent& a, const TrayEvent& b) { return a.startTime < b.startTime; });
        auto day = days.firstDay(bucket.events.front());
        groups.push_back({std::move(bucket.key), days.startOfDay(day),
                          platform::text::uppercased(formatters->dayOfWeekFormatter.format(day)),
                          formatters->dayNumberFormatter.format(day), std::move(bucket.events)});
    }
    cachedGroupedDays_ = std::move(groups);
    return *cachedGroupedDays_;
}

const std::vector<TrayModel::ScheduleFeedItem>& TrayModel::scheduleFeedItems() const
{
    static const platform::NoDestructor<std::vector<ScheduleFeedItem>> kNone;
    if (cachedFeedItems_)
        return *cachedFeedItems_;
    const auto& groups = groupedScheduleDays();
    if (groups.empty())
        return *kNone;
    auto calendar = platform::Calendar::current();
    auto formatters = TrayFormatters::current();

    std::vector<ScheduleFeedItem> items;
    items.reserve(groups.size() * 2);
    std::optional<platform::Instant> previous;
    for (const auto& group : groups) {
        auto start = calendar.startOfDay(group.date);
        if (previous) {
            // Counted noon to noon: a day that starts after a skipped
            // midnight (01:00) is still a whole day before the next midnight.
            auto previousNoon = calendar.bySettingTime(12, 0, 0, *previous);
            auto noon = calendar.bySettingTime(12, 0, 0, start);
            auto days = previousNoon && noon ? calendar.daysBetween(*previousNoon, *noon) : std::nullopt;
            if (days && *days >= 2) {
                auto first = calendar.addingDays(*previous, 1);
                auto last = calendar.addingDays(start, -1);
                if (first && last) {
                    first = calendar.startOfDay(*first);
                    last = calendar.startOfDay(*last);
                    auto& keys = formatters->dateFormatter;
                    items.push_back({EmptyPeriod{"gap_" + keys.format(*first) + "_" + keys.format(*last),
                                                 gapText(*first, *last, calendar, *formatters), *first}});
                }
            }
            if (!calendar.isSameMonth(*previous, start))
                items.push_back({MonthHeader{"month_" + formatters->dateFormatter.format(start),
                                             formatters->monthYearFormatter.format(start), start}});
        }
        items.push_back({group});
        previous = start;
    }
    cachedFeedItems_ = std::move(items);
    return *cachedFeedItems_;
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
        auto color = colorFromStrictHex(event.colorHex);
        auto day = days.firstDay(event);
        auto last = days.lastCoveredDay(event);
        if (last < day)
            continue;
        for (int step = 0; step < kMaxDotDaysPerEvent; ++step) {
            auto& colors = dots[days.key(day)];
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
    setHoveredDate(std::nullopt);
    if (!calendar.isSameDay(selectedDate_, now))
        setSelectedDate(now);
    if (!calendar.isSameMonth(displayedMonthDate_, now))
        setDisplayedMonthDate(now);
    if (!requestedScrollDate_ || !calendar.isSameDay(*requestedScrollDate_, now))
        setRequestedScrollDate(now);
}

} // namespace calvora
