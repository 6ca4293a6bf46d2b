// The helper's method table: every RPC method the host may call, with the
// parameters it reads and the service it calls. Main thread only.
#pragma once

#include "CalvoraHelperLib/Core/MethodDispatcher.h"
#include "CalvoraHelperLib/Notifications/NotificationController.h"

#include <memory>

namespace calvora {

// The services the methods call. Each is optional so tests can build a
// dispatcher with only what they exercise; a method whose service is
// missing is not installed and is answered as an unknown method.
struct HelperServices {
    // "notify.setup", "notify.clearAll", "alert.dispatch", "alert.withdraw".
    std::shared_ptr<NotificationController> notifications;
};

void installHelperMethods(MethodDispatcher& dispatcher, HelperServices& services);

} // namespace calvora
