/*
 * Registers the helper's RPC methods on a MethodDispatcher, grouped by the service each needs.
 * installHelperMethods installs a group only when its service pointer is set, so those method
 * names stay unregistered otherwise. Handlers capture the services by reference and the
 * dispatcher's transport by shared pointer, so the services must outlive the handlers. Most
 * handlers apply what they can read from the params, ignore values of the wrong kind and reply
 * "ok". defaults.claim replies later, from its completion.
 */
#include "CalvoraHelperLib/Core/HelperMethods.h"

#include "CalvoraHelperLib/Core/DefaultHandler.h"
#include "CalvoraHelperLib/MenuBar/MenuBarController.h"
#include "CalvoraHelperLib/Notifications/NotificationController.h"
#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "CalvoraHelperLib/Settings/SettingsWindow.h"
#include "HelperRPC/HelperLog.h"
#include "HelperRPC/JSON.h"
#include "Platform/UI/Automation.h"

namespace calvora {

namespace {

void installDefaultHandlerMethods(MethodDispatcher& dispatcher, DefaultHandler& handler)
{
    // Without an id nothing happens: the report is not even built.
    dispatcher.add("defaults.query", [&handler](const RPCParams&, const RPCReply& reply) {
        // A request without an id expects no reply, so the report is skipped.
        if (reply.expectsReply())
            reply.result(handler.report());
    });

    // The only method that answers after its handler returns: the event
    // "defaults.changed" first, then the reply, once the claim completes.
    auto transport = dispatcher.transport();
    // The completion runs after this handler returns. It therefore holds its own shared transport
    // and a copy of the reply.
    dispatcher.add("defaults.claim", [&handler, transport](const RPCParams& params, const RPCReply& reply) {
        const std::string* raw = params.text("target");
        // A missing or non-text target is looked up as the empty string.
        std::string rawTarget = raw ? *raw : "";
        auto target = DefaultHandler::target(rawTarget);
        if (!target) {
            reply.error("Unknown target " + rawTarget);
            return;
        }
        // The report is built inside the completion, so the event carries the state after the
        // claim; on success "ok" is true and "error" is "".
        handler.claim(*target, [&handler, transport, reply](std::optional<std::string> error) {
            transport->sendEvent("defaults.changed", handler.report());
            reply.result(rpc::JSONDict{{"ok", !error.has_value()}, {"error", error.value_or("")}});
        });
    });
}

// The host's lists for the settings window; each is used only with its kind.
void applyBrowserProfiles(const RPCParams& params, SettingsModel& settings)
{
    // browserProfiles goes to decodeBrowserProfiles as any JSON value; when decoding fails, the
    // stored profiles stay as they were.
    if (auto* all = params.all(); all && all->count("browserProfiles"))
        if (auto profiles = SettingsModel::decodeBrowserProfiles(all->at("browserProfiles")))
            settings.setBrowserProfiles(std::move(*profiles));
}

void applyCalendars(const RPCParams& params, SettingsModel& settings)
{
    // A missing or non-list "calendars" leaves the stored calendars untouched, unlike
    // calendars.update, which then stores an empty list.
    if (auto calendars = params.dictList("calendars"))
        settings.setCalendars(SettingsModel::decodeCalendars(*calendars));
}

void installSettingsMethods(MethodDispatcher& dispatcher, SettingsModel& settings)
{
    dispatcher.add("settings.update", [&settings](const RPCParams& params, const RPCReply& reply) {
        rpc::HelperLog::info("Settings", "Settings updated");
        // Settings are applied before calendars, so calendars sent in the same request are set
        // last.
        if (auto* values = params.dict("settings"))
            settings.update(*values);
        applyCalendars(params, settings);
        reply.ok();
    });

    dispatcher.add("accounts.update", [&settings](RPCParams& params, const RPCReply& reply) {
        // takeDictList moves the list out of params, which is why params is not const here; a
        // missing list empties the stored accounts.
        auto accounts = params.takeDictList("accounts").value_or(std::vector<rpc::JSONDict>{});
        rpc::HelperLog::info("Accounts", "Accounts updated: " + std::to_string(accounts.size()) + " account(s)");
        settings.setAccounts(std::move(accounts));
        applyBrowserProfiles(params, settings);
        applyCalendars(params, settings);
        reply.ok();
    });

    dispatcher.add("calendars.update", [&settings](const RPCParams& params, const RPCReply& reply) {
        // Here a missing list clears the calendars.
        auto calendars = params.dictList("calendars").value_or(std::vector<rpc::JSONDict>{});
        rpc::HelperLog::info("Calendars", "Calendars updated: " + std::to_string(calendars.size()) + " calendar(s)");
        settings.setCalendars(SettingsModel::decodeCalendars(calendars));
        reply.ok();
    });
}

// Logs first, applies the host's values in a fixed order, and shows the
// window last, whether or not any parameters came.
void installSettingsWindowMethod(MethodDispatcher& dispatcher, SettingsModel& settings, SettingsWindow& window)
{
    auto transport = dispatcher.transport();
    dispatcher.add("settings.show", [&settings, &window, transport](RPCParams& params, const RPCReply& reply) {
        // pane stays empty when the text is absent; the log then shows "default" and show receives
        // nothing.
        std::optional<std::string> pane;
        if (auto* text = params.text("pane"))
            pane = *text;
        rpc::HelperLog::info("Settings", "Showing settings window, pane=" + pane.value_or("default"));
        if (auto* values = params.dict("settings"))
            settings.update(*values);
        // Unlike accounts.update, a missing list keeps the stored accounts.
        if (auto accounts = params.takeDictList("accounts"))
            settings.setAccounts(std::move(*accounts));
        applyBrowserProfiles(params, settings);
        if (auto browsers = params.takeDictList("browsers"))
            settings.setBrowsers(std::move(*browsers));
        if (auto* defaultBrowser = params.dict("defaultBrowser"))
            settings.setDefaultBrowser(*defaultBrowser);
        applyCalendars(params, settings);
        if (auto* version = params.text("appVersion"))
            settings.setAppVersion(*version);
        // The window is shown after every setter has run, so it opens on the new values.
        window.show(transport, pane);
        reply.ok();
    });
}

void installNotificationMethods(MethodDispatcher& dispatcher, NotificationController& notifications)
{
    auto transport = dispatcher.transport();
    dispatcher.add("notify.setup", [&notifications, transport](const RPCParams&, const RPCReply& reply) {
        notifications.prepare(transport);
        reply.ok();
    });
    dispatcher.add("notify.clearAll", [&notifications](const RPCParams&, const RPCReply& reply) {
        notifications.clearAll();
        reply.ok();
    });
    dispatcher.add("alert.dispatch", [&notifications, transport](const RPCParams& params, const RPCReply& reply) {
        // When params.all() gives nothing, no alert is dispatched, yet the reply is still "ok".
        if (auto* all = params.all())
            notifications.dispatch(transport, *all);
        reply.ok();
    });
    dispatcher.add("alert.withdraw", [&notifications](const RPCParams& params, const RPCReply& reply) {
        // A missing "keys" list withdraws nothing and still replies "ok".
        if (auto keys = params.textList("keys"))
            notifications.withdraw(*keys);
        reply.ok();
    });
}

void installTrayMethods(MethodDispatcher& dispatcher, MenuBarController& menuBar)
{
    auto transport = dispatcher.transport();
    dispatcher.add("tray.create", [&menuBar, transport](const RPCParams&, const RPCReply& reply) {
        menuBar.create(transport);
        reply.ok();
    });
    dispatcher.add("tray.destroy", [&menuBar](const RPCParams&, const RPCReply& reply) {
        menuBar.destroy();
        reply.ok();
    });
    // Params of any other kind leave the tray as it is, and still get "ok".
    dispatcher.add("tray.update", [&menuBar](const RPCParams& params, const RPCReply& reply) {
        if (auto* snapshot = params.all())
            menuBar.updateData(*snapshot);
        reply.ok();
    });
}

// The automation requests as the registry reads them (JSON values of the
// view layer); the reply's tree back in the channel's own values.
nlohmann::json toAutomationJSON(const rpc::AnyCodable& value)
{
    // Converts through text: the value is written as JSON and parsed with exceptions off, so text
    // that fails to parse gives a discarded value instead of throwing.
    return nlohmann::json::parse(rpc::toJSONText(value), nullptr, false);
}

rpc::AnyCodable fromAutomationJSON(const nlohmann::json& value)
{
    // The replace handler substitutes invalid UTF-8 instead of throwing. If the channel's parser
    // still rejects the text, the result is an empty AnyCodable.
    auto text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto parsed = rpc::parseJSON(text))
        return std::move(*parsed);
    return rpc::AnyCodable();
}

void installAutomationMethods(MethodDispatcher& dispatcher, platform::ui::AutomationRegistry& registry)
{
    dispatcher.add("automation.tree", [&registry](const RPCParams& params, const RPCReply& reply) {
        const std::string* surface = params.text("surface");
        std::string error;
        // A missing surface is passed as the empty string. Any error text that tree sets turns the
        // reply into an error, and the tree is dropped.
        auto tree = registry.tree(surface ? *surface : "", &error);
        if (!error.empty())
            reply.error(error);
        else
            reply.result(fromAutomationJSON(tree));
    });
    // Runs the action now, on the main thread, as the user's click would:
    // the events it sends come before the reply.
    dispatcher.add("automation.perform", [&registry](const RPCParams& params, const RPCReply& reply) {
        auto* all = params.all();
        // Without params the registry receives an empty object.
        auto outcome = registry.perform(all ? toAutomationJSON(*all) : nlohmann::json::object());
        if (outcome)
            reply.ok();
        else
            reply.error(outcome.error);
    });
}

} // namespace

void installHelperMethods(MethodDispatcher& dispatcher, HelperServices& services)
{
    // Each group is guarded by its own pointer, so any service may be left out.
    if (services.defaultHandler)
        installDefaultHandlerMethods(dispatcher, *services.defaultHandler);
    if (services.settings)
        installSettingsMethods(dispatcher, *services.settings);
    // settings.show is registered only when both the settings model and the window are given.
    if (services.settings && services.settingsWindow)
        installSettingsWindowMethod(dispatcher, *services.settings, *services.settingsWindow);
    if (services.notifications)
        installNotificationMethods(dispatcher, *services.notifications);
    if (services.menuBar)
        installTrayMethods(dispatcher, *services.menuBar);
    if (services.automation)
        installAutomationMethods(dispatcher, *services.automation);
}

} // namespace calvora
