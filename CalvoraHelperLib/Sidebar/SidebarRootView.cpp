#include "CalvoraHelperLib/Sidebar/SidebarRootView.h"

namespace calvora {

platform::ui::ViewNode sidebarRootView(SidebarModel&, platform::ui::HostingView&)
{
    platform::ui::ViewNode root = platform::ui::vstack();
    root.withId("sidebarRoot");
    return root;
}

} // namespace calvora
