// One kind of calendar content the system keeps a default application for:
// the row names the application that handles it now and, when this
// application may claim the role and does not hold it, offers a button
// that claims it. The row only displays; the claim is the owner's action.
// Pure view function; main thread only.
#pragma once

#include "Platform/UI/ViewNode.h"

#include <functional>
#include <string>

namespace calvora {

struct DefaultHandlerRow {
    struct Item {
        std::string id; // "ics", "webcal", …
        std::string label;
        std::string handler; // the current handler's name; empty for none
        bool isClaimed = false;
        bool operator==(const Item&) const = default;
    };

    Item item;
    std::string appName;
    bool canClaim = false;
    std::function<void()> claim;

    std::string subtitle() const;
    platform::ui::ViewNode body() const;
};

} // namespace calvora
