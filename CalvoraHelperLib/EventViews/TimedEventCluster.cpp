/*
 * Groups a day's timed events into overlap clusters and answers each cluster's span and card
 * offsets. `cluster` sorts a copy and sweeps it once while tracking the latest end so far; the
 * other methods only read the finished event list.
 */
#include "CalvoraHelperLib/EventViews/TimedEventCluster.h"

#include <algorithm>

namespace calvora {

std::vector<TimedEventCluster> TimedEventCluster::cluster(const std::vector<TrayEvent>& timedEvents)
{
    std::vector<TrayEvent> sorted = timedEvents;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TrayEvent& a, const TrayEvent& b) {
        if (a.startTime != b.startTime)
            return a.startTime < b.startTime;
        // On equal starts the later end sorts first, so the longest event heads its cluster and
        // gives the cluster its id.
        return a.endTime > b.endTime;
    });
    std::vector<TimedEventCluster> clusters;
    double runningEnd = 0;
    for (auto& event : sorted) {
        // Strict `<`: an event starting exactly at the running end (10:00 after one ending 10:00)
        // opens a new cluster.
        if (!clusters.empty() && event.startTime < runningEnd) {
            runningEnd = std::max(runningEnd, event.endTime);
            clusters.back().events.push_back(std::move(event));
            continue;
        }
        runningEnd = event.endTime;
        clusters.push_back({event.id, {std::move(event)}});
    }
    return clusters;
}

double TimedEventCluster::startTime(double now) const
{
    return events.empty() ? now : events.front().startTime;
}

double TimedEventCluster::endTime(double now) const
{
    if (events.empty())
        return now;
    double latest = events.front().endTime;
    for (const auto& event : events)
        latest = std::max(latest, event.endTime);
    return latest;
}

double TimedEventCluster::topOffset(long index) const
{
    if (index <= 0 || static_cast<size_t>(index) >= events.size())
        return 0;
    // Example: an event starting 20 minutes after the first gives 20 × 0.75 = 15 points; one 60
    // minutes after would give 45, capped to 36.
    double minutes = (events[static_cast<size_t>(index)].startTime - events.front().startTime) / 60;
    if (minutes < 0)
        return 0;
    return std::min(minutes * 0.75, 36.0);
}

} // namespace calvora
