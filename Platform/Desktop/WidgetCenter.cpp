/*
 * Provides the single process-wide widget centre, created on first use and never deleted.
 */
#include "Platform/Desktop/WidgetCenter.h"

namespace platform {

WidgetCenter& WidgetCenter::shared()
{
    static auto* center = new WidgetCenter;
    return *center;
}

} // namespace platform
