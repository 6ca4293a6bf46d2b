#include "CalvoraHelperLib/Settings/GeneralTab.h"

#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "HelperUI/DefaultHandlerRow.h"
#include "HelperUI/LinksBrowserPicker.h"
#include "HelperUI/SettingsForm.h"
#include "Platform/Localization.h"

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;

ViewNode makeGeneralTab(SettingsModel& model, InstalledBrowsers& installed)
{
    SettingsModel* m = &model;
    std::vector<ViewNode> items;
    // The rows below show the default applications as they are when the
    // tab appears.
    items.push_back(toggle(localized("Launch Calvora at login"),
                           Binding<bool>::to(m, &SettingsModel::launchAtLogin, &SettingsModel::setLaunchAtLogin))
                        .withId("launchAtLogin")
                        .onAppear([m] { m->refreshHandlers(); }));
    items.push_back(divider());
    items.push_back(picker(localized("New event account:"), model.addEventAccountPicker(),
                           {option(localized("Use active account"), "active"), option(localized("Always ask"), "ask")},
                           [m](const std::string& value) { m->setAddEventAccountPicker(value); })
                        .withId("addEventAccountPicker")
                        .help(localized("Applies to the menu bar, widgets and links. Inside the app, the account on "
                                        "screen is always used.")));
    items.push_back(divider());
    // The picker starts from the stored choice, the model's browser list and the default browser,
    // and reports a new choice through setOpenLinksIn.
    LinksBrowserPicker links{model.openLinksIn(), [m](const std::string& value) { m->setOpenLinksIn(value); },
                             model.browsers(), model.defaultBrowser(), installed};
    items.push_back(links.body().help(localized("Each account chooses its own Chromium profile in Accounts.")));
    items.push_back(toggle(localized("Open Todoist links in the Todoist app"),
                           Binding<bool>::to(m, &SettingsModel::openTodoistLinksInApp,
                                             &SettingsModel::setOpenTodoistLinksInApp))
                        .withId("openTodoistLinksInApp")
                        .help(localized("Off sends Todoist task and project links to the browser and account "
                                        "profile.")));
    items.push_back(divider());
    for (const auto& entry : model.handlerRows()) {
        // The target is copied so the claim closure owns its own string and does not refer back to
        // the handler entry; a claim passes it to claimHandler.
        std::string target = entry.target;
        // Whether a row offers claiming comes from canClaimDefaults, read once while the tab is
        // built.
        DefaultHandlerRow row{{entry.target, entry.label, entry.handler, entry.isCalvora},
                              "Calvora",
                              model.canClaimDefaults(),
                              [m, target] { m->claimHandler(target); }};
        items.push_back(row.body());
    }
    return settingsform::form(std::move(items));
}

} // namespace calvora
