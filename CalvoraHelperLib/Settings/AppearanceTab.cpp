/*
 * Builds the Appearance settings tab as a form of four sections, each control reading the model's
 * current value and writing back through one of its setters. Boolean settings go through
 * boolToggle, which pairs a getter and a setter member pointer into a binding. The pickers capture
 * a model pointer and pass the chosen tag straight to the setter. The Dock & Menu Bar rows are
 * assembled before the form because which of them appear depends on other settings.
 */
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

using Model = SettingsModel;

// A toggle bound to one of the model's settings.
ViewNode boolToggle(Model* model, const char* title, const char* id, bool (Model::*getter)() const,
                    void (Model::*setter)(bool))
{
    // Binding::to keeps the model pointer together with both member pointers, so the toggle reads
    // through the getter and writes through the setter; the model must outlive the view.
    return toggle(localized(title), Binding<bool>::to(model, getter, setter)).withId(id);
}

} // namespace

ViewNode makeAppearanceTab(SettingsModel& model)
{
    SettingsModel* m = &model;
    // The tags are the stored theme strings "system", "light" and "dark", and the segmented style
    // shows the three side by side.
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
        boolToggle(m, "Show menu bar icon", "showMenuBarIcon", &Model::showMenuBarIcon, &Model::setShowMenuBarIcon),
    };
    // Which rows exist is decided from the model's values while the tab is built. With the icon
    // hidden, neither the display picker nor the colour toggle is added, whatever their stored
    // values.
    if (model.showMenuBarIcon()) {
        dock.push_back(picker(localized("Menu bar display:"), model.menuBarDisplayMode(),
                              {option(localized("Next event"), "nextEvent"),
                               option(localized("Day of month"), "dayOfMonth"),
                               option(localized("Day and month"), "dayAndMonth"),
                               option(localized("Icon only"), "iconOnly")},
                              [m](const std::string& value) { m->setMenuBarDisplayMode(value); })
                           .withId("menuBarDisplayMode"));
        // The colour toggle is offered only for "nextEvent". "dayOfMonth", "dayAndMonth" and
        // "iconOnly" leave it out.
        if (model.menuBarDisplayMode() == "nextEvent")
            dock.push_back(boolToggle(m, "Color by account", "showMenuBarAccountColor",
                                      &Model::showMenuBarAccountColor, &Model::setShowMenuBarAccountColor));
    }

    return settingsform::form({
        section(localized("Theme"),
                {std::move(theme),
                 helpText(localized("Keep Google Calendar's own Appearance setting on \"Device\" and it will "
                                    "follow this."),
                          false)}),
        divider(),
        section(localized("Window"), {boolToggle(m, "Transparent background", "transparentBackground",
                                                 &Model::transparentBackground, &Model::setTransparentBackground)}),
        divider(),
        section(localized("Google Calendar"),
                {boolToggle(m, "Hide app sidebar", "hideSidebar", &Model::hideSidebar, &Model::setHideSidebar),
                 boolToggle(m, "Hide Tasks tab", "hideTasksTab", &Model::hideTasksTab, &Model::setHideTasksTab),
                 helpText(localized("Hides the Calendar/Tasks switcher at the top of the app. Tasks stays "
                                    "reachable from the sidebar.")),
                 boolToggle(m, "Show completed tasks", "showCompletedTasks", &Model::showCompletedTasks,
                            &Model::setShowCompletedTasks),
                 helpText(localized("Applies to the menu bar popover, the companion sidebar and the widgets, not "
                                    "the Tasks view inside the app."))}),
        divider(),
        section(localized("Dock & Menu Bar"), std::move(dock)),
    });
}

} // namespace calvora
