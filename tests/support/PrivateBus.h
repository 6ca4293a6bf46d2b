// A private session bus for tests (a dbus-daemon of its own, started by
// GLib's test bus) and a client connection to it, as a desktop's programs
// would hold one.
#pragma once

#include <functional>
#include <string>

typedef struct _GTestDBus GTestDBus;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace calvora::testing {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }
    GDBusConnection* client() const { return client_; }

    // A property of the status item, once `until` holds for it (or after a
    // while, whatever it is then); none when it cannot be read.
    GVariant* itemProperty(const char* name, const std::function<bool(GVariant*)>& until);

    // Calls `method` and waits for the answer (floating `parameters` are
    // taken); none, with the bus's error message in `error`, when it fails.
    GVariant* call(const std::string& destination, const char* path, const char* interface, const char* method,
                   GVariant* parameters, const char* replyType, std::string* error = nullptr);

private:
    GTestDBus* bus_;
    std::string address_;
    GDBusConnection* client_ = nullptr;
};

} // namespace calvora::testing
