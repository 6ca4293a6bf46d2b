// The Advanced tab: how long an inactive account stays loaded, and the
// "Collect Diagnostics…" button, which asks the host for diagnostics with
// a "settings.changed" of its own on every press. Pure view function; main
// thread only.
#pragma once

#include "Platform/UI/ViewNode.h"

namespace calvora {

class SettingsModel;

platform::ui::ViewNode makeAdvancedTab(SettingsModel& model);
// The button's action: one "settings.changed" {"key":"collectDiagnostics",
// "value":true} while the model has a transport; otherwise nothing.
void collectDiagnostics(const SettingsModel& model);

} // namespace calvora
