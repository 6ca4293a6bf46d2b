/*
 * Builds the Advanced settings tab as a form of two sections. The first is a picker for how many
 * minutes an inactive account stays loaded; the second is a button that sends the diagnostics
 * request through the model's transport. Both closures keep a pointer to the model, so the model
 * must outlive the returned view.
 */
#include "CalvoraHelperLib/Settings/AdvancedTab.h"

#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "HelperUI/SettingsForm.h"
#include "Platform/Localization.h"

#include <charconv>

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;
using settingsform::helpText;
using settingsform::section;

void collectDiagnostics(const SettingsModel& model)
{
    // Without a transport a press does nothing. The value sent is always true, so each press sends
    // the same event.
    if (model.transport)
        model.transport->sendEvent("settings.changed", rpc::JSONDict{{"key", "collectDiagnostics"}, {"value", true}});
}

ViewNode makeAdvancedTab(SettingsModel& model)
{
    SettingsModel* m = &model;
    // Each choice's tag is its minute count as decimal text. "Never" is 0, so a stored 0 selects
    // it.
    const std::pair<const char*, std::int64_t> choices[] = {
        {"1 minute", 1}, {"5 minutes", 5}, {"10 minutes", 10}, {"30 minutes", 30}, {"1 hour", 60}, {"Never", 0},
    };
    std::vector<ViewNode> options;
    for (const auto& [label, minutes] : choices)
        options.push_back(option(localized(label), std::to_string(minutes)));
    auto unload = picker(localized("Unload inactive after:"), std::to_string(model.inactiveAccountSuspendMinutes()),
                         std::move(options),
                         [m](const std::string& tag) {
                             std::int64_t minutes = 0;
                             // The tag is applied only when it parses whole as an integer: "30"
                             // sets 30, while text with trailing characters or no digits leaves
                             // the setting unchanged.
                             auto [end, error] = std::from_chars(tag.data(), tag.data() + tag.size(), minutes);
                             if (error == std::errc() && end == tag.data() + tag.size())
                                 m->setInactiveAccountSuspendMinutes(minutes);
                         })
                      .withId("inactiveAccountSuspendMinutes");
    return settingsform::form({
        section(localized("Memory"),
                {std::move(unload),
                 helpText(localized("An account you switch away from stays in memory for this long, then unloads "
                                    "to free around 300MB. Background events and alerts keep arriving either way, "
                                    "and returning to an unloaded account reopens it where you left off."))}),
        divider(),
        section(localized("Diagnostics"),
                {helpText(localized("Assembles application and extension logs along with system environment info "
                                    "into a redacted archive for troubleshooting.")),
                 button(localized("Collect Diagnostics…"), [m] { collectDiagnostics(*m); })
                     .withId("collectDiagnostics")}),
    });
}

} // namespace calvora
