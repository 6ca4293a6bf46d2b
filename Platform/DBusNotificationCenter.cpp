#include "Platform/DBusNotificationCenter.h"

#include "Platform/GLibThread.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <filesystem>

namespace platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// While the program exits: how long one call may take, and how long the
// work handed over before may take in all before the rest is cancelled.
constexpr int kStoppingTimeoutMilliseconds = 1000;
constexpr auto kStoppingGrace = std::chrono::seconds(2);
// While the program exits without a connection: how long making one may
// take, and how long the last step waits for the answer to one being made
// (a cancelled one answers at once, unless the bus took the connection and
// never answered it).
constexpr auto kConnectingGrace = std::chrono::milliseconds(200);
constexpr auto kConnectingWait = std::chrono::milliseconds(500);

std::string errorText(GError* error)
{
    if (!error)
        return "Unknown error";
    if (g_dbus_error_is_remote_error(error))
        g_dbus_error_strip_remote_error(error);
    std::string text = error->message ? error->message : "Unknown error";
    g_error_free(error);
    return text;
}

// The bus carries only UTF-8 text without NUL: a text is cut at its first
// NUL and any byte that is not UTF-8 becomes U+FFFD.
std::string validText(const std::string& text)
{
    std::string cut = text.substr(0, text.find('\0'));
    gchar* valid = g_utf8_make_valid(cut.data(), static_cast<gssize>(cut.size()));
    std::string result = valid;
    g_free(valid);
    return result;
}

bool has(const std::set<std::string>& capabilities, const char* capability)
{
    return capabilities.count(capability) > 0;
}

GVariant* toVariant(const DBusNotificationCenter::NotifyCall& call)
{
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& text : call.actions)
        g_variant_builder_add(&actions, "s", text.c_str());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    if (!call.desktopEntry.empty())
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(call.desktopEntry.c_str()));
    if (call.suppressSound)
        g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    return g_variant_new("(susssasa{sv}i)", call.appName.c_str(), call.replacesId, "", call.summary.c_str(),
                         call.body.c_str(), &actions, &hints, -1);
}

} // namespace

// The bus thread's state; only that thread touches it.
struct DBusNotificationCenter::Bus {
    GDBusConnection* connection = nullptr;
    // While a new connection is being made, and while there is one; read by
    // the stopping thread.
    std::atomic<bool> connecting{false};
    std::atomic<bool> connected{false};
    std::vector<std::function<void()>> waiting; // work handed over while connecting, in order
    std::string failure; // why the last attempt to connect failed
    bool closed = false;
    guint subscription = 0;
    guint watch = 0;
    gulong closedHandler = 0;
    std::string owner; // the service's unique name while it has one
    std::optional<std::set<std::string>> capabilities;
    GLibThread thread; // last: it starts once the rest is in place

    explicit Bus(std::function<void()> last) : thread(std::move(last)) {}
    bool stopping() const { return thread.stopping(); }
};

// The GLib callbacks, on the bus thread.
struct BusCallbacks {
    static void signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* name,
                       GVariant* parameters, gpointer data)
    {
        auto* center = static_cast<DBusNotificationCenter*>(data);
        std::string signalName = name ? name : "";
        guint32 id = 0;
        guint32 reason = 0;
        const gchar* key = "";
        if (signalName == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
            g_variant_get(parameters, "(u&s)", &id, &key);
        else if (signalName == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)")))
            g_variant_get(parameters, "(uu)", &id, &reason);
        else
            return;
        center->handleSignal(sender ? sender : "", signalName, id, key, reason);
    }

    static void appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data)
    {
        auto* center = static_cast<DBusNotificationCenter*>(data);
        std::string newOwner = owner ? owner : "";
        if (newOwner == center->bus_->owner)
            return;
        // A service replaced another: the old one's notifications went with
        // it. (The first report may come after the first posts: those stay.)
        if (!center->bus_->owner.empty())
            serviceGone(*center);
        center->bus_->owner = newOwner;
    }

    static void vanished(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* center = static_cast<DBusNotificationCenter*>(data);
        if (!center->bus_->owner.empty())
            serviceGone(*center);
    }

    static void serviceGone(DBusNotificationCenter& center)
    {
        center.forgetShown();
        center.bus_->owner.clear();
        center.bus_->capabilities.reset();
    }

    static void closed(GDBusConnection*, gboolean, GError*, gpointer data)
    {
        static_cast<DBusNotificationCenter*>(data)->bus_->closed = true;
    }

    static void disconnect(DBusNotificationCenter& center)
    {
        auto& bus = *center.bus_;
        if (!bus.connection)
            return;
        g_dbus_connection_signal_unsubscribe(bus.connection, bus.subscription);
        g_bus_unwatch_name(bus.watch);
        g_signal_handler_disconnect(bus.connection, bus.closedHandler);
        g_object_unref(bus.connection);
        bus.connection = nullptr;
        bus.connected = false;
        bus.closed = false;
        bus.owner.clear();
        bus.capabilities.reset();
        center.forgetShown();
    }

    // Runs `work` once there is a connection, or an attempt to make one
    // failed: without one it starts an attempt (not once the program gave
    // up on the bus at exit), and while one is under way the work waits for
    // it after the work handed over before.
    static void run(DBusNotificationCenter& center, std::function<void()> work)
    {
        auto& bus = *center.bus_;
        if (bus.closed)
            disconnect(center);
        if (!bus.connection && !bus.connecting && !g_cancellable_is_cancelled(bus.thread.cancellable()))
            connect(center);
        if (bus.connecting)
            bus.waiting.push_back(std::move(work));
        else
            work();
    }

    static void connect(DBusNotificationCenter& center)
    {
        auto& bus = *center.bus_;
        bus.connecting = true;
        bus.thread.connectToBus(center.options_.busAddress, [&center](GDBusConnection* connection, const GError* error) {
            connected(center, connection, error);
        });
    }

    static void connected(DBusNotificationCenter& center, GDBusConnection* connection, const GError* error)
    {
        auto& bus = *center.bus_;
        bus.connecting = false;
        bus.connected = connection != nullptr;
        if (connection) {
            bus.connection = connection;
            bus.failure.clear();
            connectionChanged(center, std::nullopt);
            bus.closedHandler = g_signal_connect(connection, "closed", G_CALLBACK(closed), &center);
            bus.subscription = g_dbus_connection_signal_subscribe(connection, nullptr, kInterface, nullptr, kPath,
                                                                  nullptr, G_DBUS_SIGNAL_FLAGS_NONE, signal, &center,
                                                                  nullptr);
            bus.watch = g_bus_watch_name_on_connection(connection, kService, G_BUS_NAME_WATCHER_FLAGS_NONE, appeared,
                                                       vanished, &center, nullptr);
        } else {
            bus.failure = errorText(error ? g_error_copy(error) : nullptr);
            if (!g_cancellable_is_cancelled(bus.thread.cancellable())) // not when given up at exit
                connectionChanged(center, bus.failure);
        }
        auto waiting = std::move(bus.waiting);
        bus.waiting.clear();
        for (auto& work : waiting)
            work();
    }

    // The connection, or nothing with the reason in `error`.
    static GDBusConnection* connection(DBusNotificationCenter& center, std::string& error)
    {
        auto& bus = *center.bus_;
        if (!bus.connection)
            error = "No session bus: " + (bus.failure.empty() ? std::string("Operation was cancelled") : bus.failure);
        return bus.connection;
    }

    // The bus thread's last step: a connection still being made gets a
    // moment to come, and the work that waited for it runs then; what still
    // waits after that is dropped, and the connection let go.
    static void finish(DBusNotificationCenter& center)
    {
        auto& bus = *center.bus_;
        bus.thread.runUntil([&bus] { return !bus.connecting; }, kConnectingWait);
        bus.waiting.clear();
        disconnect(center);
    }

    static void connectionChanged(DBusNotificationCenter& center, const std::optional<std::string>& failure)
    {
        if (center.connectionFailure_ && *center.connectionFailure_ == failure)
            return;
        center.connectionFailure_ = failure;
        if (center.options_.connectionChanged && !center.bus_->stopping())
            center.options_.connectionChanged(failure);
    }

    // One method call to the service; the reply, or nothing with the reason in `error`.
    static GVariant* call(DBusNotificationCenter& center, const char* method, GVariant* parameters,
                          const char* replyType, std::string& error)
    {
        GDBusConnection* connection = BusCallbacks::connection(center, error);
        if (!connection) {
            if (parameters)
                g_variant_unref(g_variant_ref_sink(parameters));
            return nullptr;
        }
        GError* failure = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            connection, kService, kPath, kInterface, method, parameters,
            replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NONE,
            center.bus_->stopping() ? std::min(center.options_.callTimeoutMilliseconds, kStoppingTimeoutMilliseconds)
                                    : center.options_.callTimeoutMilliseconds,
            center.bus_->thread.cancellable(), &failure);
        if (!reply)
            error = errorText(failure);
        return reply;
    }

    static std::optional<std::set<std::string>> capabilities(DBusNotificationCenter& center, std::string& error)
    {
        GVariant* reply = call(center, "GetCapabilities", nullptr, "(as)", error);
        if (!reply)
            return std::nullopt;
        std::set<std::string> capabilities;
        GVariantIter* iter = nullptr;
        const gchar* capability = nullptr;
        g_variant_get(reply, "(as)", &iter);
        while (g_variant_iter_loop(iter, "&s", &capability))
            capabilities.insert(capability);
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        center.bus_->capabilities = capabilities;
        return capabilities;
    }
};

std::optional<std::string> DBusNotificationCenter::sessionBusAddress(const Environment& environment)
{
    if (auto address = environment.value("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty())
        return address;
    auto runtime = environment.value("XDG_RUNTIME_DIR");
    if (!runtime || runtime->empty())
        return std::nullopt;
    std::filesystem::path socket = std::filesystem::path(*runtime) / "bus";
    std::error_code error;
    if (!std::filesystem::is_socket(socket, error))
        return std::nullopt;
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

DBusNotificationCenter::NotifyCall DBusNotificationCenter::makeNotifyCall(const NotificationRequest& request,
                                                                          const NotificationCategorySet& categories,
                                                                          const std::set<std::string>& capabilities,
                                                                          const Options& options,
                                                                          std::uint32_t replacesId)
{
    const auto& content = request.content;
    NotifyCall call;
    call.appName = validText(options.appName);
    call.replacesId = replacesId;
    call.summary = validText(content.title);
    std::string body = validText(content.subtitle);
    if (std::string text = validText(content.body); !text.empty())
        body += (body.empty() ? "" : "\n") + text;
    if (has(capabilities, "body-markup")) {
        gchar* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
        body = escaped;
        g_free(escaped);
    }
    call.body = body;
    if (has(capabilities, "actions")) {
        call.actions = {kDefaultActionKey, ""};
        for (const auto& category : categories)
            if (category.identifier == content.categoryIdentifier)
                for (const auto& action : category.actions)
                    call.actions.insert(call.actions.end(), {validText(action.identifier), validText(action.title)});
    }
    call.desktopEntry = validText(options.desktopEntry);
    call.suppressSound = content.sound == NotificationSound::none;
    return call;
}

DBusNotificationCenter::DBusNotificationCenter(Options options)
    : options_(std::move(options)), bus_(std::make_unique<Bus>([this] { BusCallbacks::finish(*this); }))
{
}

DBusNotificationCenter::~DBusNotificationCenter()
{
    // Work already handed over still reaches the service (a withdrawal must
    // not leave a notification on screen), without completions; a service
    // that does not answer in time has the rest cancelled. A bus that has not
    // taken our connection holds nothing of ours: one that is still being
    // asked is given up at once, with the work waiting for it, and a new one
    // gets a moment, not the grace. Either way the thread ends without
    // waiting for the bus's answer to "Hello", which nothing can cancel.
    if (bus_->connecting)
        g_cancellable_cancel(bus_->thread.cancellable());
    bus_->thread.stop(bus_->connected ? kStoppingGrace : kConnectingGrace);
}

void DBusNotificationCenter::onBusThread(std::function<void()> work)
{
    bus_->thread.post([this, work = std::move(work)]() mutable { BusCallbacks::run(*this, std::move(work)); });
}

void DBusNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void DBusNotificationCenter::setNotificationCategories(NotificationCategorySet categories)
{
    std::lock_guard lock(mutex_);
    categories_ = std::move(categories);
}

void DBusNotificationCenter::requestAuthorization(NotificationAuthorizationOptions,
                                                  AuthorizationCompletion completion)
{
    onBusThread([this, completion = std::move(completion)] {
        std::string error;
        bool granted = BusCallbacks::capabilities(*this, error).has_value();
        if (completion && !bus_->stopping())
            completion(granted, granted ? std::nullopt : std::optional<std::string>(error));
    });
}

void DBusNotificationCenter::add(NotificationRequest request, AddCompletion completion)
{
    onBusThread([this, request = std::move(request), completion = std::move(completion)] {
        std::string error;
        if (!bus_->capabilities)
            BusCallbacks::capabilities(*this, error);
        std::set<std::string> capabilities = bus_->capabilities.value_or(std::set<std::string>{});
        NotifyCall call;
        {
            std::lock_guard lock(mutex_);
            auto earlier = shown_.find(request.identifier);
            call = makeNotifyCall(request, categories_, capabilities, options_,
                                  earlier == shown_.end() ? 0 : earlier->second.id);
        }
        GVariant* reply = BusCallbacks::call(*this, "Notify", toVariant(call), "(u)", error);
        if (reply) {
            guint32 id = 0;
            g_variant_get(reply, "(u)", &id);
            g_variant_unref(reply);
            std::lock_guard lock(mutex_);
            shown_[request.identifier] = {id, {request, options_.clock->now()}};
        }
        if (completion && !bus_->stopping())
            completion(reply ? std::nullopt : std::optional<std::string>(error));
    });
}

void DBusNotificationCenter::close(const std::vector<std::string>& identifiers)
{
    std::vector<std::uint32_t> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& identifier : identifiers)
            if (auto shown = shown_.find(identifier); shown != shown_.end()) {
                ids.push_back(shown->second.id);
                shown_.erase(shown);
            }
    }
    for (auto id : ids) {
        std::string error;
        if (GVariant* reply = BusCallbacks::call(*this, "CloseNotification", g_variant_new("(u)", id), nullptr, error))
            g_variant_unref(reply);
    }
}

void DBusNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    onBusThread([this, identifiers] { close(identifiers); });
}

void DBusNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>&) {}

void DBusNotificationCenter::removeAllDeliveredNotifications()
{
    onBusThread([this] {
        std::vector<std::string> identifiers;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [identifier, shown] : shown_)
                identifiers.push_back(identifier);
        }
        close(identifiers);
    });
}

void DBusNotificationCenter::removeAllPendingNotificationRequests() {}

NotificationCategorySet DBusNotificationCenter::notificationCategories() const
{
    std::lock_guard lock(mutex_);
    return categories_;
}

std::vector<Notification> DBusNotificationCenter::deliveredNotifications() const
{
    std::lock_guard lock(mutex_);
    std::vector<Notification> notifications;
    for (const auto& [identifier, shown] : shown_)
        notifications.push_back(shown.notification);
    return notifications;
}

std::vector<NotificationRequest> DBusNotificationCenter::pendingNotificationRequests() const
{
    return {};
}

void DBusNotificationCenter::forgetShown()
{
    std::lock_guard lock(mutex_);
    shown_.clear();
}

void DBusNotificationCenter::handleSignal(const std::string& sender, const std::string& name, std::uint32_t id,
                                          const std::string& actionKey, std::uint32_t reason)
{
    // Only the service itself speaks for our notifications; ids we did not
    // post belong to other programs.
    if (sender.empty() || sender != bus_->owner)
        return;
    std::optional<Notification> notification;
    bool dismissReported = false;
    {
        std::lock_guard lock(mutex_);
        auto shown = std::find_if(shown_.begin(), shown_.end(), [&](const auto& entry) { return entry.second.id == id; });
        if (shown == shown_.end())
            return;
        notification = shown->second.notification;
        shown_.erase(shown);
        for (const auto& category : categories_)
            if (category.identifier == notification->request.content.categoryIdentifier)
                dismissReported = category.customDismissAction;
    }
    if (name == "ActionInvoked")
        respond(*notification, actionKey == kDefaultActionKey ? kNotificationDefaultActionIdentifier : actionKey);
    else if (reason == kClosedByUser && dismissReported)
        respond(*notification, kNotificationDismissActionIdentifier);
}

void DBusNotificationCenter::respond(const Notification& notification, const std::string& actionIdentifier)
{
    std::shared_ptr<UserNotificationCenterDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    if (delegate && !bus_->stopping())
        delegate->didReceive({actionIdentifier, notification}, [] {});
}

} // namespace platform
