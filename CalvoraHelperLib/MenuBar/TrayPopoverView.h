// The tray popover's root view: everything the popover shows, built from
// the tray model and reporting every action through the popover's
// callbacks. Its search text lives in the hosting view's state
// "searchQuery" (empty at first), so it survives closing and reopening.
// Main thread only.
#pragma once

#include "CalvoraHelperLib/MenuBar/TrayPopoverCallbacks.h"
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/ViewNode.h"

namespace calvora {

platform::ui::ViewNode makeTrayPopoverView(platform::ui::HostingView& host, TrayModel& model,
                                          const TrayPopoverCallbacks& callbacks);

} // namespace calvora
