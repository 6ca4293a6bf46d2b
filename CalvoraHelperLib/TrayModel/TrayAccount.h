// One signed-in account as the host describes it, decoded leniently from
// its JSON object. A plain value; any thread.
#pragma once

#include "HelperRPC/AnyCodable.h"

#include <cstdint>
#include <string>

namespace calvora {

struct TrayAccount {
    std::string id;
    std::string name;
    std::string color = "#039be5"; // hex colour text
    std::int64_t unreadCount = 0;
    std::string email;
    bool needsAuth = false;

    // Every key is taken only with its own JSON kind, else the default
    // applies; "unreadCount" that is no integer falls through to
    // "pendingRsvpCount". Never fails.
    static TrayAccount decode(const rpc::JSONDict& object);

    bool operator==(const TrayAccount&) const = default;
};

} // namespace calvora
