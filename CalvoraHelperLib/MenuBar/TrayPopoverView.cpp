#include "CalvoraHelperLib/MenuBar/TrayPopoverView.h"

#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"

namespace calvora {

// The popover's frame, for now with nothing in it.
platform::ui::ViewNode makeTrayPopoverView(platform::ui::HostingView& host, const TrayModel& model,
                                          const TrayPopoverCallbacks&)
{
    host.state<std::string>("searchQuery", "");
    platform::ui::ViewNode root = platform::ui::vstack();
    root.withId("trayPopover").frame(platform::ui::Frame{
        .width = TrayPopoverMetrics::defaultWidth, .height = TrayPopoverMetrics::height(model.isCalendarCollapsed())});
    return root;
}

} // namespace calvora
