// The application's settings window: hands the host's transport to the
// settings model and describes the window (title, the five tabs with their
// symbols, heights and views, the starting colours of new accounts) for the
// generic window controller. Main thread only.
#pragma once

#include "HelperRPC/StdioTransport.h"
#include "HelperUI/SettingsWindowController.h"
#include "Platform/Desktop/Alert.h"
#include "Platform/Workspace.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

class InstalledBrowsers;
class SettingsModel;

class SettingsWindow {
public:
    // What the tabs use besides the model.
    struct Services {
        platform::Application& application;
        platform::AlertPresenter& alerts;
        platform::Workspace& workspace;
        InstalledBrowsers& browsers;
    };

    SettingsWindow(SettingsModel& model, SettingsWindowController& controller, Services services);
    static SettingsWindow& shared();

    // Every "settings.show" ends here: the model reports to `transport` from
    // now on, and the window shows `pane` (or its first tab).
    void show(std::shared_ptr<rpc::StdioTransport> transport, const std::optional<std::string>& pane);

    // The colours new accounts take, in order of preference.
    static const std::vector<std::string>& startingColors();
    SettingsWindowLayout layout();

    // The surfaces "settings" (the window) and "alert" (the alert in front),
    // and the alerts' refusal of other actions while one is in front.
    void registerAutomationSurfaces(platform::ui::AutomationRegistry& registry);

    SettingsModel& model() { return model_; }
    SettingsWindowController& controller() { return controller_; }

private:
    SettingsModel& model_;
    SettingsWindowController& controller_;
    Services services_;
};

} // namespace calvora
