// Arbitrary bytes as the widget snapshot file: decoding never crashes, a
// decoded snapshot survives writing and re-reading unchanged, and the
// queries and the calendar selection run on whatever decodes.
#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "HelperRPC/JSON.h"
#include "widgets/CalendarSelection.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto cache = calvora::WidgetCache::decode(text);
    if (!cache)
        return 0;
    auto again = calvora::WidgetCache::decode(rpc::toJSONText(cache->encoded()));
    if (!again || !(*again == *cache))
        std::abort();

    // The views' queries at a fixed moment and at the snapshot's own dates.
    std::vector<double> moments{1797141287.0};
    if (!cache->events.empty())
        moments.push_back(cache->events.front().startInstant());
    for (double now : moments) {
        (void)cache->nextEvent(now);
        (void)cache->todayEvents(now);
        (void)cache->byDay(now);
        (void)cache->dots(now);
        (void)cache->dayDestination(now);
    }
    for (size_t i = 0; i < cache->events.size() && i < 8; ++i) {
        (void)cache->events[i].timeRange();
        (void)cache->events[i].kindGlyph();
    }

    // Every calendar selected, then none, then the first one only.
    auto entities = calvora::WidgetCalendarQuery([&] { return *cache; }).loadEntities();
    (void)calvora::showing(*cache, entities);
    (void)calvora::showing(*cache, std::vector<calvora::WidgetCalendarEntity>{});
    if (!entities.empty())
        (void)calvora::showing(*cache, std::vector<calvora::WidgetCalendarEntity>{entities.front()});
    return 0;
}
