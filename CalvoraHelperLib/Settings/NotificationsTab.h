// The Notifications tab: meeting alerts and their lead time, alert mutes
// per calendar and per account in a scrolling box of checkboxes, calls in
// the browser, and the Focus filter's status with a way to its settings.
// Bound to the settings model; sends nothing of its own. Pure view
// function; main thread only.
#pragma once

#include "Platform/UI/ViewNode.h"
#include "Platform/Workspace.h"

namespace calvora {

class SettingsModel;

// Where "Open Focus Settings…" leads: the system settings' Focus page.
inline constexpr const char* kFocusSettingsURL = "x-apple.systempreferences:com.apple.Focus-Settings.extension";

platform::ui::ViewNode makeNotificationsTab(SettingsModel& model, platform::Workspace& workspace);
// The calendar box's content alone.
platform::ui::ViewNode makeCalendarAlertBox(SettingsModel& model);

} // namespace calvora
