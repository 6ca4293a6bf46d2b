// Asks the desktop's widget centre to reload every timeline of the
// application's widgets, on the calling thread. Any thread.
#pragma once

namespace calvora::WidgetReloader {

void reloadAllTimelines();

} // namespace calvora::WidgetReloader
