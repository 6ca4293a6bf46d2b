/*
 * Builds the settings window's description and hands it to the controller on each show, after
 * pointing the model at the host's transport. Each tab is a closure that makes its view when
 * asked. Model tabs redraw on the model's changes, and the Accounts tab also redraws on its own
 * changes.
 */
#include "CalvoraHelperLib/Settings/SettingsWindow.h"

#include "CalvoraHelperLib/Settings/AdvancedTab.h"
#include "CalvoraHelperLib/Settings/AppearanceTab.h"
#include "CalvoraHelperLib/Settings/GeneralTab.h"
#include "CalvoraHelperLib/Settings/NotificationsTab.h"
#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "HelperUI/AccountsTab.h"
#include "HelperUI/InstalledBrowsers.h"
#include "Platform/Localization.h"

namespace calvora {

using platform::localization::localized;

SettingsWindow::SettingsWindow(SettingsModel& model, SettingsWindowController& controller, Services services)
    : model_(model), controller_(controller), services_(services)
{
}

SettingsWindow& SettingsWindow::shared()
{
    // A function-local static built on first use from the shared model, controller and services.
    // It holds them by reference.
    static SettingsWindow window(SettingsModel::shared(), SettingsWindowController::shared(),
                                 Services{platform::Application::shared(), platform::AlertPresenter::shared(),
                                          platform::Workspace::shared(), InstalledBrowsers::shared()});
    return window;
}

const std::vector<std::string>& SettingsWindow::startingColors()
{
    static const std::vector<std::string> colors = {"#a855f7", "#3b82f6", "#22c55e", "#f97316",
                                                    "#ec4899", "#14b8a6", "#eab308", "#78716c"};
    return colors;
}

SettingsWindowLayout SettingsWindow::layout()
{
    SettingsWindowLayout layout;
    layout.title = localized("Calvora Settings");
    // The closures below capture this pointer and a copy of the services, not the window.
    SettingsModel* model = &model_;
    Services services = services_;
    // A tab drawn from the model alone.
    auto modelTab = [model](std::function<platform::ui::ViewNode()> draw) {
        return [model, draw] {
            return SettingsTabView{[draw](platform::ui::HostingView&) { return draw(); }, {&model->objectWillChange},
                                   nullptr};
        };
    };
    auto accounts = [model, services] {
        // Makes a new AccountsTab on each call. The tab view keeps it alive through the shared
        // pointer and redraws on both the model's and the tab's changes.
        auto tab = std::make_shared<AccountsTab>(*model, startingColors(), services.application, services.alerts);
        return SettingsTabView{[tab](platform::ui::HostingView& host) { return tab->body(host); },
                               {&model->objectWillChange, &tab->objectWillChange}, tab};
    };
    // Each entry gives id, localized title, symbol name, height and view factory.
    layout.tabs = {
        {"general", localized("General"), "gearshape", 200,
         modelTab([model, services] { return makeGeneralTab(*model, services.browsers); })},
        {"accounts", localized("Accounts"), "person.2", 240, accounts},
        {"appearance", localized("Appearance"), "paintbrush", 610,
         modelTab([model] { return makeAppearanceTab(*model); })},
        {"notifications", localized("Notifications"), "bell", 550,
         modelTab([model, services] { return makeNotificationsTab(*model, services.workspace); })},
        {"advanced", localized("Advanced"), "wrench.adjustable", 290,
         modelTab([model] { return makeAdvancedTab(*model); })},
    };
    return layout;
}

void SettingsWindow::registerAutomationSurfaces(platform::ui::AutomationRegistry& registry)
{
    registry.add("settings", controller_.automationSurface());
    services_.alerts.installAutomation(registry);
}

void SettingsWindow::show(std::shared_ptr<rpc::StdioTransport> transport, const std::optional<std::string>& pane)
{
    // Set before the layout is built, so changes made in the window go to this transport. A later
    // show replaces it.
    model_.transport = std::move(transport);
    controller_.show(layout(), pane);
}

} // namespace calvora
