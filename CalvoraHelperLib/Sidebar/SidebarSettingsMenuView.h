// The gear menu of the companion sidebar's headers: "Show Completed Tasks"
// (writes the tray model and tells its callback) and "Refresh Calendars",
// which marks the tray model refreshing and calls `onRefresh`; it stays
// disabled until the next snapshot clears the flag. Main thread only.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/UI/ViewNode.h"

#include <functional>

namespace calvora {

struct SidebarSettingsMenuView {
    TrayModel& model;
    std::function<void()> onRefresh;

    platform::ui::ViewNode body() const;
};

} // namespace calvora
