// Arbitrary JSON as the parameters of an automation request against a tree
// with every kind of control, a context menu and an alert: never crashes,
// every answer is "ok" or an error text, and the trees still dump.
#include "Platform/Desktop/Alert.h"
#include "Platform/UI/Automation.h"
#include "Platform/UI/ViewDump.h"

#include <cstdlib>

namespace ui = platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto params = nlohmann::json::parse(data, data + size, nullptr, false);
    if (params.is_discarded())
        return 0;

    platform::AlertPresenter alerts;
    alerts.runModal({platform::Alert::Style::Warning, "Delete?", "", {{"Delete", true}, {"Cancel"}}}, [](int) {});
    bool shown = true;
    std::string typed;
    ui::ViewNode tree =
        ui::vstack({ui::button("Card", [] {}, {ui::text("Standup"), ui::button("Join", [] {}).opacity(0)})
                        .contextMenu([] { return ui::menu("", {ui::menuItem("Open", [] {}),
                                                               ui::menu("RSVP", {ui::menuItem("Yes", [] {})})}); })
                        .onHover([](bool) {}),
                    ui::toggle("Wifi", {[] { return false; }, [](bool) {}}),
                    ui::picker("Mode", "a", {ui::option("Alpha", "a"), ui::option("Beta", "b")}, [](const std::string&) {}),
                    ui::textField("Name", "", [&](const std::string& value) { typed = value; }).onSubmit([] {}),
                    ui::vstack({ui::button("Save", [] {})}).disabled()});
    ui::AutomationRegistry registry;
    registry.add("popover", {[&]() -> const ui::ViewNode* { return shown ? &tree : nullptr; },
                             [&](const ui::AutomationRequest& request) -> std::optional<ui::ActionResult> {
                                 if (request.action != "close")
                                     return std::nullopt;
                                 shown = false;
                                 return ui::ActionResult{};
                             }});
    registry.add("alert", alerts.automationSurface());

    // A request, then the same again (a context menu may be open by then).
    for (int round = 0; round < 2; ++round) {
        ui::ActionResult outcome = registry.perform(params);
        if (outcome.menu)
            std::abort(); // the registry keeps menus; it never hands one out
        for (const auto& name : registry.names())
            (void)registry.tree(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    (void)ui::dump(tree);
    return 0;
}
