#include "CalvoraHelperLib/Settings/SettingsWindow.h"

#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "Platform/Localization.h"

namespace calvora {

using platform::localization::localized;

SettingsWindow::SettingsWindow(SettingsModel& model, SettingsWindowController& controller)
    : model_(model), controller_(controller)
{
}

SettingsWindow& SettingsWindow::shared()
{
    static SettingsWindow window(SettingsModel::shared(), SettingsWindowController::shared());
    return window;
}

const std::vector<std::string>& SettingsWindow::startingColors()
{
    static const std::vector<std::string> colors = {"#a855f7", "#3b82f6", "#22c55e", "#f97316",
                                                    "#ec4899", "#14b8a6", "#eab308", "#78716c"};
    return colors;
}

SettingsWindowSpec SettingsWindow::spec()
{
    SettingsWindowSpec spec;
    spec.title = localized("Calvora Settings");
    spec.tabs = {
        {"general", localized("General"), "gearshape", 200, nullptr},
        {"accounts", localized("Accounts"), "person.2", 240, nullptr},
        {"appearance", localized("Appearance"), "paintbrush", 610, nullptr},
        {"notifications", localized("Notifications"), "bell", 550, nullptr},
        {"advanced", localized("Advanced"), "wrench.adjustable", 290, nullptr},
    };
    return spec;
}

void SettingsWindow::show(std::shared_ptr<rpc::StdioTransport> transport, const std::optional<std::string>& pane)
{
    model_.transport = std::move(transport);
    controller_.show(spec(), pane);
}

} // namespace calvora
