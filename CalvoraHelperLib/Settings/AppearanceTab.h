// The Appearance tab: theme, window transparency, the application's
// sidebar and Tasks switcher, completed tasks, the Dock badge and the
// menu-bar status item. Bound to the settings model; sends nothing of its
// own. Pure view function; main thread only.
#pragma once

#include "Platform/UI/ViewNode.h"

namespace calvora {

class SettingsModel;

platform::ui::ViewNode makeAppearanceTab(SettingsModel& model);

} // namespace calvora
