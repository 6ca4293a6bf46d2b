// Active, upcoming and next events, and the next start or end of one.
#include "CalvoraHelperLib/TrayModel/TrayModel.h"

#include <cmath>

namespace calvora {

namespace {

constexpr std::int64_t kHeroWindowMinutes = 240;

// All-day events and anything marked completed are ignored, even when `showCompletedTasks` keeps
// them in the filtered list.
bool isTimedAndOpen(const TrayEvent& event) { return !event.isAllDay && !event.isCompleted; }

} // namespace

std::optional<TrayEvent> TrayModel::activeEvent(platform::Instant now) const
{
    const TrayEvent* chosen = nullptr;
    // The start is inclusive and the end exclusive, so an event ending exactly at `now` is over.
    // On equal starts, the first in filtered order is kept.
    for (const auto& event : filteredEvents())
        if (isTimedAndOpen(event) && event.startTime <= now && event.endTime > now)
            if (!chosen || event.startTime > chosen->startTime)
                chosen = &event;
    return chosen ? std::optional(*chosen) : std::nullopt;
}

std::optional<TrayModel::UpcomingEvent> TrayModel::upcomingEvent(std::optional<std::int64_t> within,
                                                                  platform::Instant now,
                                                                  const platform::Calendar& calendar) const
{
    // If setting the time fails, the window collapses to `now`, and no event can be both after
    // `now` and at or before it.
    auto endOfDay = calendar.bySettingTime(23, 59, 59, now).value_or(now);
    const TrayEvent* chosen = nullptr;
    for (const auto& event : filteredEvents())
        if (isTimedAndOpen(event) && event.startTime > now && event.startTime <= endOfDay)
            if (!chosen || event.startTime < chosen->startTime)
                chosen = &event;
    if (!chosen)
        return std::nullopt;
    // Truncated toward zero: a start 90 seconds away gives 1, and one 59 seconds away gives 0.
    auto minutes = static_cast<std::int64_t>(std::trunc((chosen->startTime - now) / 60));
    // Checked only against the earliest candidate. If that one is too far away, every later one is
    // too.
    if (within && minutes > *within)
        return std::nullopt;
    return UpcomingEvent{*chosen, minutes};
}

std::optional<TrayModel::UpcomingEvent> TrayModel::nextEvent(std::optional<std::int64_t> within,
                                                              platform::Instant now,
                                                              const platform::Calendar& calendar) const
{
    // An event in progress wins whatever `within` is, and it reports 0 minutes.
    if (auto active = activeEvent(now))
        return UpcomingEvent{std::move(*active), 0};
    return upcomingEvent(within, now, calendar);
}

std::optional<TrayModel::UpcomingEvent> TrayModel::heroNextEvent() const
{
    // An event starting later today but 4 hours 30 minutes away is not returned; nor is one
    // tomorrow, even if it is only minutes away.
    return nextEvent(kHeroWindowMinutes, clock_.now(), platform::Calendar::current());
}

std::optional<platform::Instant> TrayModel::nextScheduleTransitionDate(platform::Instant after) const
{
    std::optional<platform::Instant> result;
    for (const auto& event : filteredEvents()) {
        if (!isTimedAndOpen(event))
            continue;
        // Both starts and ends count, so an event in progress yields its end. An instant equal to
        // `after` is skipped.
        for (auto instant : {event.startTime, event.endTime})
            if (instant > after && (!result || instant < *result))
                result = instant;
    }
    return result;
}

} // namespace calvora
