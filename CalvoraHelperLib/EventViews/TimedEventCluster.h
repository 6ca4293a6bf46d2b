// A day's timed events that overlap in time, grouped: `cluster` orders the
// events (start ascending, longer first on equal starts, input order kept
// otherwise) and cuts them into maximal runs in which each event starts
// before the latest end of those ahead of it. Events that merely touch fall
// apart. Pure values; any thread.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayEvent.h"
#include "Platform/Clock.h"

#include <string>
#include <vector>

namespace calvora {

struct TimedEventCluster {
    std::string id; // the first event's id
    std::vector<TrayEvent> events;

    static std::vector<TimedEventCluster> cluster(const std::vector<TrayEvent>& timedEvents);

    // The first event's start / the latest end; `now` when there are no events.
    double startTime(double now) const;
    double endTime(double now) const;
    bool isConcurrent() const { return events.size() > 1; }
    // Points the card at `index` is pushed down: 0.75 per minute after the
    // first event's start, at most 36; 0 for index 0 and outside the list.
    double topOffset(long index) const;

    bool operator==(const TimedEventCluster&) const = default;
};

} // namespace calvora
