// The helper's method table: every RPC method the host may call, with the
// parameters it reads and the service it calls. Main thread only.
#pragma once

#include "CalvoraHelperLib/Core/MethodDispatcher.h"

namespace platform::ui {
class AutomationRegistry;
}

namespace calvora {

class DefaultHandler;
class MenuBarController;
class NotificationController;
class SettingsModel;
class SettingsWindow;

// The services the methods call. Each is optional so tests can build a
// dispatcher with only what they exercise; a method whose service is
// missing is not installed and is answered as an unknown method.
struct HelperServices {
    DefaultHandler* defaultHandler = nullptr;
    SettingsModel* settings = nullptr;
    // "settings.show" needs both the model and the window.
    SettingsWindow* settingsWindow = nullptr;
    NotificationController* notifications = nullptr;
    MenuBarController* menuBar = nullptr;
    // "automation.tree" and "automation.perform" on these surfaces; only
    // when the program was started with automation on.
    platform::ui::AutomationRegistry* automation = nullptr;
};

void installHelperMethods(MethodDispatcher& dispatcher, HelperServices& services);

} // namespace calvora
