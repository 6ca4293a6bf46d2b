/*
 * Runs a dbus-daemon of its own through GLib's test bus and opens one client connection to it, so
 * tests reach services on a bus no other program shares. call makes one blocking method call with
 * a five-second timeout, and the caller owns and must unref any reply; itemProperty repeats
 * Properties.Get on the status item every 10 ms until the value passes a predicate or 30 seconds
 * go by. The destructor closes the client before the daemon is taken down.
 */
#include "tests/support/PrivateBus.h"

#include "Platform/Desktop/StatusNotifierItem.h"

#include <gio/gio.h>

#include <chrono>
#include <thread>

namespace calvora::testing {

PrivateBus::PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE))
{
    g_test_dbus_up(bus_);
    address_ = g_test_dbus_get_bus_address(bus_);
    // As a message-bus connection it registers with the daemon and gets a unique name, which calls
    // to named services need.
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                   | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    client_ = g_dbus_connection_new_for_address_sync(address_.c_str(), flags, nullptr, nullptr, nullptr);
}

PrivateBus::~PrivateBus()
{
    // client_ stays null when the connection could not be made.
    if (client_) {
        g_dbus_connection_close_sync(client_, nullptr, nullptr);
        g_object_unref(client_);
    }
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
}

GVariant* PrivateBus::call(const std::string& destination, const char* path, const char* interface,
                           const char* method, GVariant* parameters, const char* replyType, std::string* error)
{
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(client_, destination.c_str(), path, interface, method, parameters,
                                                  replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
    if (failure) {
        if (error)
            *error = failure->message;
        g_error_free(failure);
    }
    return reply;
}

GVariant* PrivateBus::itemProperty(const char* name, const std::function<bool(GVariant*)>& until)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        GVariant* reply = call(platform::StatusNotifierItem::serviceName(), platform::StatusNotifierItem::kItemPath,
                               "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), "(v)");
        GVariant* value = nullptr;
        if (reply) {
            g_variant_get(reply, "(v)", &value);
            g_variant_unref(reply);
        }
        // until is never called on a null value; past the deadline the last value comes back even
        // if it fails the predicate, or null.
        if ((value && until(value)) || std::chrono::steady_clock::now() > deadline)
            return value;
        if (value)
            g_variant_unref(value);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace calvora::testing
