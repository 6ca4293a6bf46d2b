// The General tab: start at login, the account new events go to, the
// browser links open in, Todoist links, and the default applications for
// calendar files and feeds. Bound to the settings model; sends nothing of
// its own. Pure view function; main thread only.
#pragma once

#include "Platform/UI/ViewNode.h"

namespace calvora {

class InstalledBrowsers;
class SettingsModel;

platform::ui::ViewNode makeGeneralTab(SettingsModel& model, InstalledBrowsers& installed);

} // namespace calvora
