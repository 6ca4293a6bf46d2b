// One entry of a widget's timeline: the instant from which it is shown and
// the snapshot it shows, already narrowed to the widget's calendar
// selection. All entries of one timeline share one snapshot value. A plain
// value; any thread.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "Platform/Clock.h"

#include <memory>

namespace calvora {

struct CacheEntry {
    // The views take it as their `now`.
    platform::Instant date = 0;
    std::shared_ptr<const WidgetCache> cache;
};

} // namespace calvora
