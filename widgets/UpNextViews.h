// The Up Next widget: the next meeting with its countdown, its time and a
// Join button; without one, today's date and today's all-day events. The
// small and the medium family, and the date block both use. Pure functions
// of the entry's snapshot and instant; main thread.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "Platform/UI/ViewNode.h"

namespace calvora {

platform::ui::ViewNode makeUpNextSmallView(const WidgetCache& cache, platform::Instant now);
platform::ui::ViewNode makeUpNextMediumView(const WidgetCache& cache, platform::Instant now);
// The full weekday name of `now` upper-cased, over the day of the month.
platform::ui::ViewNode makeDateHero(platform::Instant now);

} // namespace calvora
