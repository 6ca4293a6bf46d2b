/*
 * Builds the widget entries. The placeholder is an entry over the shared empty snapshot. The
 * snapshot is a single entry. The timeline's entries all share one narrowed snapshot and mark now
 * and each coming start or end of an event.
 */
#include "widgets/CacheProvider.h"

#include <algorithm>
#include <cmath>

namespace calvora {

CacheProvider::CacheProvider(int maxEntries)
    : CacheProvider(maxEntries, [] { return WidgetCache::load(); }, WidgetsLogger::shared())
{
}

// A negative cap becomes zero, which makes every timeline empty.
CacheProvider::CacheProvider(int maxEntries, SnapshotLoader load, WidgetsLogger& logger)
    : maxEntries_(std::max(maxEntries, 0)), load_(std::move(load)), logger_(&logger)
{
}

CacheEntry CacheProvider::placeholder(platform::Instant now) const
{
    // The shared empty snapshot lives for the process: no ownership to share.
    return {now, std::shared_ptr<const WidgetCache>(std::shared_ptr<void>(), &WidgetCache::empty())};
}

CacheEntry CacheProvider::snapshot(const CalendarSelection& selection, platform::Instant now) const
{
    logger_->info("snapshot requested");
    return {now, std::make_shared<const WidgetCache>(showing(load_(), selection))};
}

Timeline CacheProvider::timeline(const CalendarSelection& selection, platform::Instant now) const
{
    logger_->info("timeline requested");
    // The snapshot is read and narrowed once, then shared by every entry.
    auto cache = std::make_shared<const WidgetCache>(showing(load_(), selection));
    auto moments = momentsThatChangeTheView(*cache, now);
    // Cut from the end, so the earliest moments are kept, with now first.
    if (moments.size() > static_cast<size_t>(maxEntries_))
        moments.resize(static_cast<size_t>(maxEntries_));

    Timeline timeline;
    timeline.entries.reserve(moments.size());
    for (auto moment : moments)
        timeline.entries.push_back({moment, cache});
    // Minutes are whole 60-second spans in every calendar, so adding 15 of
    // them is adding 900 seconds; an instant out of range keeps `now`.
    const double reload = now + kReloadAfterSeconds;
    timeline.reloadAfter = std::isfinite(reload) ? reload : now;
    return timeline;
}

std::vector<platform::Instant> CacheProvider::momentsThatChangeTheView(const WidgetCache& cache,
                                                                         platform::Instant now)
{
    std::vector<platform::Instant> moments{now};
    moments.reserve(1 + 2 * cache.events.size());
    for (const auto& event : cache.events)
        for (auto instant : {event.startInstant(), event.endInstant()})
            if (instant > now) // false for NaN too
                moments.push_back(instant);
    // Now stays first; every other moment is later, so sorting the rest orders the whole vector.
    std::sort(moments.begin() + 1, moments.end());
    // Drops repeated instants: with now at 100 and events 150–200 and 200–300,
    // {100,150,200,200,300} becomes {100,150,200,300}.
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    return moments;
}

} // namespace calvora
