/*
 * Builds the sidebar's gear menu as a view tree: a toggle bound to the tray model's
 * completed-tasks flag, a divider, and a Refresh button that marks the model refreshing before it
 * calls the callback. The button's action holds the model by pointer, so the model must outlive
 * the built nodes.
 */
#include "CalvoraHelperLib/Sidebar/SidebarSettingsMenuView.h"

#include "Platform/Localization.h"

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;

ViewNode SidebarSettingsMenuView::body() const
{
    TrayModel* m = &model;
    ViewNode refresh = button(localized("Refresh Calendars"), [m, onRefresh = onRefresh] {
        // The button is disabled while refreshing; a click that still gets
        // here (a queued shortcut) must not ask twice.
        if (m->isRefreshing())
            return;
        // Set before the callback runs, so a rebuild that the callback causes already builds the
        // button disabled.
        m->setIsRefreshing(true);
        if (onRefresh)
            onRefresh();
    });
    refresh.withId("sidebarRefresh").set("keyEquivalent", std::string("cmd+r")).disabled(model.isRefreshing());

    ViewNode settings = menu("", {toggle(localized("Show Completed Tasks"),
                                         Binding<bool>::to(m, &TrayModel::showCompletedTasks,
                                                           &TrayModel::setShowCompletedTasks)),
                                  divider(), std::move(refresh)});
    settings.withId("sidebarSettings")
        .font(11, FontWeight::Medium)
        .foreground(Paint::secondary())
        .frame(Frame{.width = 18, .height = 18})
        .help(localized("Settings"))
        .style("borderlessButton");
    settings.symbol = "gearshape";
    settings.set("menuIndicator", false).set("fixedSize", true);
    return settings;
}

} // namespace calvora
