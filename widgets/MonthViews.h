// The Month widget: the month grid with today's first two events. Medium:
// the grid beside today's list; large: a larger grid above it. Pure
// functions of the entry's snapshot and instant; main thread.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "Platform/UI/ViewNode.h"

namespace calvora {

platform::ui::ViewNode makeMonthMediumView(const WidgetCache& cache, platform::Instant now);

struct MonthLargeView {
    // How many of today's events are listed.
    static constexpr size_t shown = 2;
};
platform::ui::ViewNode makeMonthLargeView(const WidgetCache& cache, platform::Instant now);

} // namespace calvora
