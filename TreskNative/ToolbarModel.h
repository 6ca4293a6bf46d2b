// The account switcher's data from the host's accounts document: the
// accounts in the host's order, each with its colour, unread count, Focus
// marks and sign-in flag, and the id of the account the host shows.
// Main thread only.
#pragma once

#include "HelperRPC/AnyCodable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

struct ToolbarAccount {
    std::string id;
    std::string name;
    std::string color = "#a855f7";
    std::int64_t unreadCount = 0;
    bool excludedByFocus = false;
    bool disabledByFocus = false;
    bool needsAuth = false;

    // Each key of another type takes its default.
    static ToolbarAccount from(const rpc::JSONDict& object);
    bool operator==(const ToolbarAccount&) const = default;
};

struct ToolbarModel {
    std::vector<ToolbarAccount> accounts;
    std::string activeAccountId;

    // Applies an accounts document; false when it is not a JSON object
    // (nothing changes). "accounts" replaces the list only when it is an
    // array of objects; "activeAccountId" only when it is a string.
    bool apply(std::string_view json);
};

} // namespace calvora
