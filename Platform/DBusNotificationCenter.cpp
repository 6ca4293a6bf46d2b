#include "Platform/DBusNotificationCenter.h"

#include "Platform/GLibThread.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <utility>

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
// How many posts past their timeout are kept awaiting their answers; the
// oldest is given up for a new one.
constexpr std::size_t kOverdueLimit = 32;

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

// What the connection's worker thread receives (signals, and answers to
// calls), in the order it came. A filter on that thread puts each message
// here and wakes the bus thread, which takes them all in that order. One
// queue for both is what keeps the order: GDBus hands signals and the
// answers to its own calls to their callbacks through separate idle
// sources, an answer sometimes through a second one, so a signal that came
// after an answer could run before it. So our calls go out as plain
// messages and their answers are matched here by serial.
struct NotificationInbox {
    explicit NotificationInbox(GMainContext* context) : context(g_main_context_ref(context)) {}
    ~NotificationInbox()
    {
        for (auto* message : messages)
            g_object_unref(message);
        g_main_context_unref(context);
    }

    std::mutex mutex;
    std::deque<GDBusMessage*> messages;
    GMainContext* const context; // the bus thread's
    // Bus thread: whom the messages are for; none once the connection was let go.
    DBusNotificationCenter* center = nullptr;
};

// The bus thread's state; only that thread touches it.
struct DBusNotificationCenter::Bus {
    // What a post does with the answer to its "Notify" when it comes after
    // the call's timeout: `apply` gets it, and whether the notification
    // `identifier` was withdrawn or posted again since. `replacesId` is the
    // banner the post asked to replace (0: none).
    struct Late {
        std::string identifier;
        std::uint32_t replacesId = 0;
        std::function<void(GVariant* reply, bool overtaken)> apply;
    };
    // A call waiting for its answer: `done` gets the reply's body, or none
    // with the reason.
    struct Call {
        std::string destination; // whom it went to
        std::function<void(GVariant* reply, const std::string& error)> done;
        std::unique_ptr<GLibTimeout> timer; // its timeout; gone with the call
        Late late; // a post's; none for other calls
    };
    // A post's call past its timeout, still awaiting its answer.
    struct Overdue {
        std::string destination;
        Late late;
        bool overtaken = false;
    };

    GDBusConnection* connection = nullptr;
    // While a new connection is being made, and while there is one; read by
    // the stopping thread.
    std::atomic<bool> connecting{false};
    std::atomic<bool> connected{false};
    std::vector<std::function<void()>> waiting; // work handed over while connecting, in order
    std::string failure; // why the last attempt to connect failed
    bool closed = false;
    guint filter = 0;
    gulong closedHandler = 0;
    std::shared_ptr<NotificationInbox> inbox;
    std::map<guint32, Call> calls; // by the serial of the call
    // Posts past their timeout, by the serial of the call: at most
    // kOverdueLimit, and only to the service's present owner.
    std::map<guint32, Overdue> overdue;
    std::string owner; // the service's unique name while it has one
    std::optional<std::set<std::string>> capabilities;
    int askingCapabilities = 0; // "GetCapabilities" calls waiting for their answer
    std::vector<std::function<void()>> waitingForCapabilities;
    // The identifiers with a post under way, from its start to the answer to
    // its "Notify", each with the work on it that waits for that, in order.
    std::map<std::string, std::deque<std::function<void()>>> posting;
    GLibThread thread; // last: it starts once the rest is in place

    explicit Bus(std::function<void()> last) : thread(std::move(last)) {}
    bool stopping() const { return thread.stopping(); }
};

// The GLib callbacks, on the bus thread unless said otherwise.
struct BusCallbacks {
    static constexpr const char* kBus = "org.freedesktop.DBus";
    static constexpr const char* kBusPath = "/org/freedesktop/DBus";
    // What a call to a service that gave up the name before answering gets.
    static constexpr const char* kOwnerChanged = "The notification service changed hands before answering";

    // The connection's worker thread, for every message in and out.
    static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data)
    {
        if (!incoming || g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL)
            return message;
        const auto& inbox = *static_cast<std::shared_ptr<NotificationInbox>*>(data);
        bool wake = false;
        {
            std::lock_guard lock(inbox->mutex);
            wake = inbox->messages.empty();
            inbox->messages.push_back(G_DBUS_MESSAGE(g_object_ref(message)));
        }
        // One wake-up for what comes until the bus thread takes it.
        using Weak = std::weak_ptr<NotificationInbox>;
        if (wake)
            g_main_context_invoke_full(
                inbox->context, G_PRIORITY_DEFAULT,
                [](gpointer weak) -> gboolean {
                    if (auto inbox = static_cast<Weak*>(weak)->lock(); inbox && inbox->center)
                        take(*inbox->center);
                    return G_SOURCE_REMOVE;
                },
                new Weak(inbox), [](gpointer weak) { delete static_cast<Weak*>(weak); });
        return message;
    }

    // Handles what the inbox holds, in order.
    static void take(DBusNotificationCenter& center)
    {
        auto inbox = center.bus_->inbox;
        for (;;) {
            GDBusMessage* message = nullptr;
            {
                std::lock_guard lock(inbox->mutex);
                if (inbox->messages.empty())
                    return;
                message = inbox->messages.front();
                inbox->messages.pop_front();
            }
            if (inbox->center)
                receive(center, message);
            g_object_unref(message);
        }
    }

    static void receive(DBusNotificationCenter& center, GDBusMessage* message)
    {
        GVariant* body = g_dbus_message_get_body(message);
        switch (g_dbus_message_get_message_type(message)) {
        case G_DBUS_MESSAGE_TYPE_METHOD_RETURN:
        case G_DBUS_MESSAGE_TYPE_ERROR: {
            auto call = takeCall(center, message);
            if (!call) {
                takeLate(center, message);
                return;
            }
            GError* error = nullptr;
            if (g_dbus_message_to_gerror(message, &error)) {
                call->done(nullptr, errorText(error));
                return;
            }
            GVariant* empty = body ? nullptr : g_variant_ref_sink(g_variant_new_tuple(nullptr, 0));
            call->done(body ? body : empty, {});
            if (empty)
                g_variant_unref(empty);
            return;
        }
        case G_DBUS_MESSAGE_TYPE_SIGNAL:
            break;
        default:
            return;
        }
        std::string sender = g_dbus_message_get_sender(message) ? g_dbus_message_get_sender(message) : "";
        std::string interface = g_dbus_message_get_interface(message) ? g_dbus_message_get_interface(message) : "";
        std::string name = g_dbus_message_get_member(message) ? g_dbus_message_get_member(message) : "";
        std::string path = g_dbus_message_get_path(message) ? g_dbus_message_get_path(message) : "";
        if (sender == kBus && interface == kBus && name == "NameOwnerChanged" && body
            && g_variant_is_of_type(body, G_VARIANT_TYPE("(sss)"))) {
            const gchar* service = nullptr;
            const gchar* owner = nullptr;
            g_variant_get(body, "(&s&s&s)", &service, nullptr, &owner);
            if (std::string(service) == kService)
                ownerIs(center, owner);
            return;
        }
        if (interface != kInterface || path != kPath || !body)
            return;
        guint32 id = 0;
        guint32 reason = 0;
        const gchar* key = "";
        if (name == "ActionInvoked" && g_variant_is_of_type(body, G_VARIANT_TYPE("(us)")))
            g_variant_get(body, "(u&s)", &id, &key);
        else if (name == "NotificationClosed" && g_variant_is_of_type(body, G_VARIANT_TYPE("(uu)")))
            g_variant_get(body, "(uu)", &id, &reason);
        else
            return;
        center.handleSignal(sender, name, id, key, reason);
    }

    // The service's name has this owner now (none: empty). A service that
    // replaced another: the old one's notifications and capabilities went
    // with it, and nothing waits for the answers it still owes: its calls
    // end now, and what waited for them goes to the new owner (a question
    // for the capabilities is asked again). (The first owner is known
    // before any answer of the service.)
    static void ownerIs(DBusNotificationCenter& center, const std::string& owner)
    {
        auto& bus = *center.bus_;
        if (owner == bus.owner)
            return;
        std::string previous = std::exchange(bus.owner, owner);
        if (previous.empty())
            return;
        center.forgetShown();
        bus.capabilities.reset();
        bus.overdue.clear();
        // Its calls: those to its unique name, and those to the well-known
        // name, which the bus gave to the owner it had (ours was not known
        // yet, or one the bus started has been replaced since).
        std::vector<guint32> owed;
        for (const auto& [serial, call] : bus.calls)
            if (call.destination == previous || call.destination == kService)
                owed.push_back(serial);
        for (auto serial : owed)
            if (auto call = takeCall(center, serial))
                call->done(nullptr, kOwnerChanged);
    }

    // Whether `message` may answer a call that went to `destination`, by
    // its sender: the bus answers for itself, and fails any call (one to a
    // peer that left without answering, to a service with no owner); the
    // service answers through its present owner, the one the call went to
    // (or any, for a call made to its name while it had none).
    static bool answers(const DBusNotificationCenter::Bus& bus, GDBusMessage* message, const std::string& destination)
    {
        std::string sender = g_dbus_message_get_sender(message) ? g_dbus_message_get_sender(message) : "";
        if (sender == kBus)
            return destination == kBus || g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_ERROR;
        return !sender.empty() && sender == bus.owner && (destination == sender || destination == kService);
    }

    // The connection's end, after what came before it.
    static void closed(GDBusConnection*, gboolean, GError*, gpointer data)
    {
        auto& center = *static_cast<DBusNotificationCenter*>(data);
        take(center);
        center.bus_->closed = true;
        failCalls(center, "The connection is closed");
    }

    // The call `message` answers, if it still waits for its answer (which it
    // no longer does); a message from another connection answers nothing.
    static std::optional<DBusNotificationCenter::Bus::Call> takeCall(DBusNotificationCenter& center,
                                                                     GDBusMessage* message)
    {
        auto& calls = center.bus_->calls;
        auto found = calls.find(g_dbus_message_get_reply_serial(message));
        if (found == calls.end() || !answers(*center.bus_, message, found->second.destination))
            return std::nullopt;
        return takeCall(center, found->first);
    }

    // The call `serial` if it still waits for its answer, which it no longer does.
    static std::optional<DBusNotificationCenter::Bus::Call> takeCall(DBusNotificationCenter& center, guint32 serial)
    {
        auto& calls = center.bus_->calls;
        auto found = calls.find(serial);
        if (found == calls.end())
            return std::nullopt;
        auto call = std::move(found->second);
        calls.erase(found);
        call.timer->cancel();
        return call;
    }

    // The answer to a post's call past its timeout: applied to the
    // notification, or dropped when it failed.
    static void takeLate(DBusNotificationCenter& center, GDBusMessage* message)
    {
        auto& overdue = center.bus_->overdue;
        auto found = overdue.find(g_dbus_message_get_reply_serial(message));
        if (found == overdue.end() || !answers(*center.bus_, message, found->second.destination))
            return; // not ours
        auto late = std::move(found->second);
        overdue.erase(found);
        GVariant* body = g_dbus_message_get_body(message);
        if (g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_RETURN && body)
            late.late.apply(body, late.overtaken);
    }

    // The post `serial` is past its timeout: its answer may still come.
    static void keepOverdue(DBusNotificationCenter& center, guint32 serial, DBusNotificationCenter::Bus::Call call)
    {
        auto& overdue = center.bus_->overdue;
        overdue.emplace(serial, DBusNotificationCenter::Bus::Overdue{call.destination, std::move(call.late)});
        if (overdue.size() > kOverdueLimit)
            overdue.erase(overdue.begin());
    }

    // Whether the banner `id` is one a key holds, or one a post still
    // awaiting its answer asks to replace: closing it would close what
    // that key shows (or is about to show).
    static bool claimed(DBusNotificationCenter& center, std::uint32_t id)
    {
        if (id == 0)
            return false;
        const auto& bus = *center.bus_;
        bool pending = std::any_of(bus.calls.begin(), bus.calls.end(), [&](const auto& entry) {
            return entry.second.late.apply && entry.second.late.replacesId == id;
        });
        bool overdue = std::any_of(bus.overdue.begin(), bus.overdue.end(), [&](const auto& entry) {
            return !entry.second.overtaken && entry.second.late.replacesId == id;
        });
        return pending || overdue || center.holds(id);
    }

    // The notification `identifier` is withdrawn or posted again: a late
    // answer to an earlier post of it shows what is no longer wanted.
    static void overtake(DBusNotificationCenter& center, const std::string& identifier)
    {
        for (auto& [serial, late] : center.bus_->overdue)
            if (late.late.identifier == identifier)
                late.overtaken = true;
    }

    // Every call still waiting gets `error` as its answer, in the order they
    // were made (a call made meanwhile included).
    static void failCalls(DBusNotificationCenter& center, const std::string& error)
    {
        while (!center.bus_->calls.empty())
            takeCall(center, center.bus_->calls.begin()->first)->done(nullptr, error);
    }

    static void disconnect(DBusNotificationCenter& center)
    {
        auto& bus = *center.bus_;
        if (!bus.connection)
            return;
        bus.closed = true; // what the failures below lead to is not sent
        failCalls(center, "The connection is closed");
        g_dbus_connection_remove_filter(bus.connection, bus.filter);
        bus.inbox->center = nullptr;
        bus.inbox.reset();
        g_signal_handler_disconnect(bus.connection, bus.closedHandler);
        g_object_unref(bus.connection);
        bus.connection = nullptr;
        bus.connected = false;
        bus.closed = false;
        bus.owner.clear();
        bus.capabilities.reset();
        bus.overdue.clear();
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
            bus.inbox = std::make_shared<NotificationInbox>(bus.thread.context());
            bus.inbox->center = &center;
            using Shared = std::shared_ptr<NotificationInbox>;
            bus.filter = g_dbus_connection_add_filter(connection, filter, new Shared(bus.inbox), [](gpointer inbox) {
                delete static_cast<Shared*>(inbox);
            });
            // The service's signals, and its name's owner from now on, then
            // its owner now: the bus answers in that order, so no change of
            // owner falls between the two.
            const std::string rules[] = {
                std::string("type='signal',interface='") + kInterface + "',path='" + kPath + "'",
                std::string("type='signal',sender='") + kBus + "',interface='" + kBus
                    + "',member='NameOwnerChanged',path='" + kBusPath + "',arg0='" + kService + "'",
            };
            for (const auto& rule : rules)
                call(center, kBus, kBusPath, kBus, "AddMatch", g_variant_new("(s)", rule.c_str()), nullptr,
                     [](GVariant*, const std::string&) {});
            call(center, kBus, kBusPath, kBus, "GetNameOwner", g_variant_new("(s)", kService), "(s)",
                 [&center](GVariant* reply, const std::string&) {
                     const gchar* owner = "";
                     if (reply)
                         g_variant_get(reply, "(&s)", &owner);
                     ownerIs(center, owner);
                 });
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

    // The bus thread's last step: a connection still being made gets a
    // moment to come, and the work that waited for it runs then; what still
    // waits after that is dropped. The calls made so far get their answers
    // until the stopping thread gives up on them (it cancels); then the
    // connection is let go.
    static void finish(DBusNotificationCenter& center)
    {
        auto& bus = *center.bus_;
        bus.thread.runUntil([&bus] { return !bus.connecting; }, kConnectingWait);
        bus.waiting.clear();
        if (bus.connection) {
            GSource* cancelled = g_cancellable_source_new(bus.thread.cancellable());
            g_source_set_callback(cancelled, G_SOURCE_FUNC(givenUp), &center, nullptr);
            g_source_attach(cancelled, bus.thread.context());
            bus.thread.runUntil([&bus] { return bus.calls.empty(); }, 2 * kStoppingGrace);
            g_source_destroy(cancelled);
            g_source_unref(cancelled);
        }
        disconnect(center);
    }

    // The stopping thread gave up on the answers.
    static gboolean givenUp(GCancellable*, gpointer data)
    {
        failCalls(*static_cast<DBusNotificationCenter*>(data), "Operation was cancelled");
        return G_SOURCE_REMOVE;
    }

    static void connectionChanged(DBusNotificationCenter& center, const std::optional<std::string>& failure)
    {
        if (center.connectionFailure_ && *center.connectionFailure_ == failure)
            return;
        center.connectionFailure_ = failure;
        if (center.options_.connectionChanged && !center.bus_->stopping())
            center.options_.connectionChanged(failure);
    }

    // Sends one method call without waiting for it; `done` gets the answer
    // (the reply's body, checked against `replyType` when given) or the
    // reason there is none, on the bus thread, in the order the bus
    // delivered it among the service's signals. A call that cannot be sent
    // gets its answer at once. A post's call past its timeout keeps awaiting
    // its answer for `late`.
    static void call(DBusNotificationCenter& center, const char* destination, const char* path,
                     const char* interface, const char* method, GVariant* parameters, const char* replyType,
                     std::function<void(GVariant* reply, const std::string& error)> done,
                     DBusNotificationCenter::Bus::Late late = {})
    {
        auto& bus = *center.bus_;
        if (parameters)
            g_variant_ref_sink(parameters);
        std::string error;
        GDBusMessage* message = nullptr;
        if (g_cancellable_is_cancelled(bus.thread.cancellable()))
            error = "Operation was cancelled";
        else if (bus.closed)
            error = "The connection is closed";
        else if (connection(center, error))
            message = g_dbus_message_new_method_call(destination, path, interface, method);
        if (message && parameters)
            g_dbus_message_set_body(message, parameters);
        if (parameters)
            g_variant_unref(parameters);
        guint32 serial = 0;
        GError* failure = nullptr;
        if (message && !g_dbus_connection_send_message(bus.connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE,
                                                       &serial, &failure))
            error = errorText(failure);
        bool sent = message && error.empty();
        if (message)
            g_object_unref(message);
        if (!sent) {
            done(nullptr, error);
            return;
        }
        std::string expected = replyType ? replyType : "";
        auto checked = [method = std::string(method), expected, done = std::move(done)](GVariant* reply,
                                                                                         const std::string& error) {
            if (reply && !expected.empty() && !g_variant_is_of_type(reply, G_VARIANT_TYPE(expected.c_str()))) {
                done(nullptr, "Method \u201c" + method + "\u201d returned type \u201c"
                                  + g_variant_get_type_string(reply) + "\u201d, but expected \u201c" + expected
                                  + "\u201d");
                return;
            }
            done(reply, error);
        };
        int timeout = bus.stopping() ? std::min(center.options_.callTimeoutMilliseconds, kStoppingTimeoutMilliseconds)
                                     : center.options_.callTimeoutMilliseconds;
        auto timer = std::make_unique<GLibTimeout>();
        timer->start(timeout, [&center, serial] {
            auto call = takeCall(center, serial);
            if (!call)
                return;
            auto done = std::move(call->done);
            if (call->late.apply)
                keepOverdue(center, serial, std::move(*call));
            done(nullptr, "Timeout was reached");
        });
        bus.calls.emplace(serial, DBusNotificationCenter::Bus::Call{destination, std::move(checked), std::move(timer),
                                                                    std::move(late)});
    }

    // A call to the notification service: to its owner, or to its name while
    // it has none (the bus may start one).
    static void call(DBusNotificationCenter& center, const char* method, GVariant* parameters, const char* replyType,
                     std::function<void(GVariant* reply, const std::string& error)> done,
                     DBusNotificationCenter::Bus::Late late = {})
    {
        const std::string& owner = center.bus_->owner;
        call(center, owner.empty() ? kService : owner.c_str(), kPath, kInterface, method, parameters, replyType,
             std::move(done), std::move(late));
    }

    // Closes the service's notification `id`, without waiting for the answer.
    static void closeNotification(DBusNotificationCenter& center, std::uint32_t id)
    {
        call(center, "CloseNotification", g_variant_new("(u)", id), nullptr, [](GVariant*, const std::string&) {});
    }

    // The connection, or nothing with the reason in `error`.
    static GDBusConnection* connection(DBusNotificationCenter& center, std::string& error)
    {
        auto& bus = *center.bus_;
        if (!bus.connection)
            error = "No session bus: " + (bus.failure.empty() ? std::string("Operation was cancelled") : bus.failure);
        return bus.connection;
    }

    // Asks the service for its capabilities; `done` gets the reason when it
    // did not answer. The work waiting for capabilities runs after any answer.
    // The capabilities are those of the owner that answers: when the one
    // asked left the name (or another took it) without answering, which
    // ends the question with kOwnerChanged, the owner there now is asked, and
    // only its answer, or the lack of any owner, decides. A question that
    // went out before the first owner was known is that owner's: its
    // silence or refusal is the answer, and it is not asked again.
    static void askCapabilities(DBusNotificationCenter& center, std::function<void(const std::string& error)> done)
    {
        ++center.bus_->askingCapabilities;
        call(center, "GetCapabilities", nullptr, "(as)", [&center, done = std::move(done)](
                                                             GVariant* reply, const std::string& error) mutable {
            auto& bus = *center.bus_;
            --bus.askingCapabilities;
            if (!reply && error == kOwnerChanged && !bus.closed && !bus.stopping()) {
                askCapabilities(center, std::move(done));
                return;
            }
            if (reply) {
                std::set<std::string> capabilities;
                GVariantIter* iter = nullptr;
                const gchar* capability = nullptr;
                g_variant_get(reply, "(as)", &iter);
                while (g_variant_iter_loop(iter, "&s", &capability))
                    capabilities.insert(capability);
                g_variant_iter_free(iter);
                bus.capabilities = capabilities;
            }
            if (done)
                done(reply ? std::string() : error);
            auto waiting = std::move(bus.waitingForCapabilities);
            bus.waitingForCapabilities.clear();
            for (auto& work : waiting)
                work();
        });
    }

    // Runs `work` once the service's capabilities are known, or asking for
    // them failed.
    static void withCapabilities(DBusNotificationCenter& center, std::function<void()> work)
    {
        auto& bus = *center.bus_;
        if (bus.capabilities) {
            work();
            return;
        }
        bus.waitingForCapabilities.push_back(std::move(work));
        if (bus.askingCapabilities == 0)
            askCapabilities(center, nullptr);
    }

    // Runs `work` on the identifier `identifier` after the post of it under
    // way, if any, has its answer, and after the work that waits for that.
    static void afterPosting(DBusNotificationCenter& center, const std::string& identifier, std::function<void()> work)
    {
        auto& posting = center.bus_->posting;
        if (auto found = posting.find(identifier); found != posting.end())
            found->second.push_back(std::move(work));
        else
            work();
    }

    // The post of `identifier` has its answer: what waited for it runs, in
    // order, until the next post of it (the rest waits for that one).
    static void postingDone(DBusNotificationCenter& center, const std::string& identifier)
    {
        auto& posting = center.bus_->posting;
        auto found = posting.find(identifier);
        if (found == posting.end())
            return;
        auto waiting = std::move(found->second);
        posting.erase(found);
        for (auto& work : waiting)
            afterPosting(center, identifier, std::move(work));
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
        BusCallbacks::askCapabilities(*this, [this, completion](const std::string& error) {
            if (completion && !bus_->stopping())
                completion(error.empty(), error.empty() ? std::nullopt : std::optional<std::string>(error));
        });
    });
}

void DBusNotificationCenter::add(NotificationRequest request, AddCompletion completion)
{
    onBusThread([this, request = std::move(request), completion = std::move(completion)]() mutable {
        std::string identifier = request.identifier;
        BusCallbacks::afterPosting(*this, identifier, [this, request = std::move(request),
                                                       completion = std::move(completion)]() mutable {
            post(std::move(request), std::move(completion));
        });
    });
}

void DBusNotificationCenter::post(NotificationRequest request, AddCompletion completion)
{
    // From here until the answer, what comes for this identifier waits: a
    // second post needs the id this one gets, a removal needs it shown. A
    // late answer to an earlier post of it is no longer wanted.
    bus_->posting[request.identifier];
    BusCallbacks::overtake(*this, request.identifier);
    BusCallbacks::withCapabilities(*this, [this, request = std::move(request), completion = std::move(completion)] {
        NotifyCall call;
        {
            std::lock_guard lock(mutex_);
            auto earlier = shown_.find(request.identifier);
            call = makeNotifyCall(request, categories_, bus_->capabilities.value_or(std::set<std::string>{}),
                                  options_, earlier == shown_.end() ? 0 : earlier->second.id);
        }
        std::set<std::string> actionKeys;
        for (std::size_t i = 0; i < call.actions.size(); i += 2)
            actionKeys.insert(call.actions[i]);
        // An answer after the timeout shows this request under its id, or
        // closes it when what it was for is gone (unless that id is the one
        // its key, or a later post of it, holds: the service replaced in place).
        Bus::Late late{request.identifier, call.replacesId,
                       [this, request, actionKeys](GVariant* reply, bool overtaken) {
                           if (!g_variant_is_of_type(reply, G_VARIANT_TYPE("(u)")))
                               return;
                           guint32 id = 0;
                           g_variant_get(reply, "(u)", &id);
                           if (!overtaken)
                               shows(request, id, actionKeys);
                           else if (!BusCallbacks::claimed(*this, id))
                               BusCallbacks::closeNotification(*this, id);
                       }};
        BusCallbacks::call(
            *this, "Notify", toVariant(call), "(u)",
            [this, request, completion, actionKeys](GVariant* reply, const std::string& error) {
                // A click or close that came before this answer was for the
                // notification shown then; whatever it did, this one is
                // shown under the id now. Without an answer (refused, or not
                // yet: past the timeout) the key keeps the banner it showed,
                // which a refusal leaves on screen; a late answer replaces it.
                if (reply) {
                    guint32 id = 0;
                    g_variant_get(reply, "(u)", &id);
                    shows(request, id, actionKeys);
                }
                if (completion && !bus_->stopping())
                    completion(reply ? std::nullopt : std::optional<std::string>(error));
                BusCallbacks::postingDone(*this, request.identifier);
            },
            std::move(late));
    });
}

void DBusNotificationCenter::close(const std::vector<std::string>& identifiers)
{
    for (const auto& identifier : identifiers)
        BusCallbacks::afterPosting(*this, identifier, [this, identifier] {
            BusCallbacks::overtake(*this, identifier);
            std::optional<std::uint32_t> id;
            {
                std::lock_guard lock(mutex_);
                if (auto shown = shown_.find(identifier); shown != shown_.end()) {
                    id = shown->second.id;
                    shown_.erase(shown);
                }
            }
            if (id)
                BusCallbacks::closeNotification(*this, *id);
        });
}

void DBusNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    onBusThread([this, identifiers] { close(identifiers); });
}

void DBusNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>&) {}

void DBusNotificationCenter::removeAllDeliveredNotifications()
{
    onBusThread([this] {
        // Those shown, those on their way, and those whose answer is late.
        std::set<std::string> identifiers;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [identifier, shown] : shown_)
                identifiers.insert(identifier);
        }
        for (const auto& [identifier, waiting] : bus_->posting)
            identifiers.insert(identifier);
        for (const auto& [serial, late] : bus_->overdue)
            identifiers.insert(late.late.identifier);
        close({identifiers.begin(), identifiers.end()});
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

void DBusNotificationCenter::shows(const NotificationRequest& request, std::uint32_t id,
                                   const std::set<std::string>& actionKeys)
{
    std::lock_guard lock(mutex_);
    shown_[request.identifier] = {id, {request, options_.clock->now()}, actionKeys};
}

void DBusNotificationCenter::forgetShown()
{
    std::lock_guard lock(mutex_);
    shown_.clear();
}

bool DBusNotificationCenter::holds(std::uint32_t id) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(shown_.begin(), shown_.end(), [id](const auto& entry) { return entry.second.id == id; });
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
        // A button the notification did not offer (another notification's,
        // or none of ours) answers nothing; the notification stays shown,
        // its own buttons still to be pressed.
        if (name == "ActionInvoked" && !shown->second.actionKeys.count(actionKey))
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
