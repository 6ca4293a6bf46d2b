// What the tray popover's root view reports: one closure per user action,
// in the view's order. The menu-bar controller supplies them, turning each
// into a tray event to the host and closing the popover where the action
// leaves it. Main thread only.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayEvent.h"

#include <functional>
#include <optional>
#include <string>

namespace calvora {

struct TrayPopoverCallbacks {
    std::function<void()> onOpenApp;
    std::function<void(const std::string& query, const std::optional<std::string>& accountId)> onSearch;
    std::function<void(const std::optional<std::string>& accountId)> onQuickAdd;
    std::function<void()> onOpenSettings;
    std::function<void()> onQuit;
    std::function<void(const std::string& url, const std::string& accountId)> onJoinCall;
    std::function<void(const std::string& url, const std::string& accountId)> onOpenUrl;
    std::function<void(const TrayEvent&)> onSelectEvent;
    std::function<void(const TrayEvent&, const std::string& response)> onRsvp;
    std::function<void(const std::string& accountId)> onShowAccount;
    std::function<void()> onRefresh;
    std::function<void(const TrayEvent&)> onDeleteEvent;
    std::function<void(const TrayEvent&, bool completed)> onCompleteTask;
};

} // namespace calvora
