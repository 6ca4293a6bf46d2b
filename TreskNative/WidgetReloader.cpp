/*
 * Passes the reload straight to the shared widget centre, on the calling thread.
 */
#include "TreskNative/WidgetReloader.h"

#include "Platform/Desktop/WidgetCenter.h"

namespace calvora::WidgetReloader {

void reloadAllTimelines() { platform::WidgetCenter::shared().reloadAllTimelines(); }

} // namespace calvora::WidgetReloader
