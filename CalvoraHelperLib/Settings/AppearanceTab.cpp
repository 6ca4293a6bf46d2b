#include "CalvoraHelperLib/Settings/AppearanceTab.h"

#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "HelperUI/SettingsForm.h"
#include "Platform/Localization.h"

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;
using settingsform::helpText;
using settingsform::section;

namespace {

ViewNode boolToggle(const char* title, const char* id, bool isOn, std::function<void(bool)> set)
{
    return toggle(localized(title), isOn, std::move(set)).withId(id);
}

} // namespace

ViewNode makeAppearanceTab(SettingsModel& model)
{
    SettingsModel* m = &model;
    auto theme = picker(localized("Theme:"), model.theme(),
                        {option(localized("System Default"), "system"), option(localized("Light"), "light"),
                         option(localized("Dark"), "dark")},
                        [m](const std::string& value) { m->setTheme(value); })
                     .withId("theme")
                     .style("segmented");

    std::vector<ViewNode> dock = {
        picker(localized("Dock badge:"), model.dockBadgeMode(),
               {option(localized("All outstanding invitations"), "allPending"),
                option(localized("Unread invitations"), "newInvitations")},
               [m](const std::string& value) { m->setDockBadgeMode(value); })
            .withId("dockBadgeMode"),
        helpText(localized("The badge counts invitations, never meetings. All outstanding keeps counting every "
                           "invitation awaiting a reply. Unread invitations counts only those that arrived and "
                           "have not been answered or marked read. Either way, only answering an invitation "
                           "takes the number down.")),
        boolToggle("Show menu bar icon", "showMenuBarIcon", model.showMenuBarIcon(),
                   [m](bool on) { m->setShowMenuBarIcon(on); }),
    };
    if (model.showMenuBarIcon()) {
        dock.push_back(picker(localized("Menu bar display:"), model.menuBarDisplayMode(),
                              {option(localized("Next event"), "nextEvent"),
                               option(localized("Day of month"), "dayOfMonth"),
                               option(localized("Day and month"), "dayAndMonth"),
                               option(localized("Icon only"), "iconOnly")},
                              [m](const std::string& value) { m->setMenuBarDisplayMode(value); })
                           .withId("menuBarDisplayMode"));
        if (model.menuBarDisplayMode() == "nextEvent")
            dock.push_back(boolToggle("Color by account", "showMenuBarAccountColor", model.showMenuBarAccountColor(),
                                      [m](bool on) { m->setShowMenuBarAccountColor(on); }));
    }

    return settingsform::form({
        section(localized("Theme"),
                {std::move(theme),
                 helpText(localized("Keep Google Calendar's own Appearance setting on \"Device\" and it will "
                                    "follow this."),
                          false)}),
        divider(),
        section(localized("Window"), {boolToggle("Transparent background", "transparentBackground",
                                                 model.transparentBackground(),
                                                 [m](bool on) { m->setTransparentBackground(on); })}),
        divider(),
        section(localized("Google Calendar"),
                {boolToggle("Hide app sidebar", "hideSidebar", model.hideSidebar(),
                            [m](bool on) { m->setHideSidebar(on); }),
                 boolToggle("Hide Tasks tab", "hideTasksTab", model.hideTasksTab(),
                            [m](bool on) { m->setHideTasksTab(on); }),
                 helpText(localized("Hides the Calendar/Tasks switcher at the top of the app. Tasks stays "
                                    "reachable from the sidebar.")),
                 boolToggle("Show completed tasks", "showCompletedTasks", model.showCompletedTasks(),
                            [m](bool on) { m->setShowCompletedTasks(on); }),
                 helpText(localized("Applies to the menu bar popover, the companion sidebar and the widgets, not "
                                    "the Tasks view inside the app."))}),
        divider(),
        section(localized("Dock & Menu Bar"), std::move(dock)),
    });
}

} // namespace calvora
