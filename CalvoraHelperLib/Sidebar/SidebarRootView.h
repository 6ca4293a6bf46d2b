// The companion sidebar's root view, drawn from the sidebar model: it picks
// the layout from the model's view mode. The layouts are still to come; the
// root is an empty stack the card can host and find. Main thread only.
#pragma once

#include "CalvoraHelperLib/Sidebar/SidebarModel.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/ViewNode.h"

namespace calvora {

platform::ui::ViewNode sidebarRootView(SidebarModel& model, platform::ui::HostingView& host);

} // namespace calvora
