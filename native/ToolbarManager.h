// This application's toolbar in the host window: the account switcher,
// navigation control, invitations menu, new-task, new-event and sidebar
// buttons and the optional search field, their default and allowed
// arrangements, the invitations document, and back/forward navigation
// (side buttons go back and forward in the page; swipes and wheel travel
// page the calendar, except over the sidebar card). Main thread only.
#pragma once

#include "TreskNative/ToolbarManagerBase.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

struct PendingInviteItem {
    std::string key;
    std::string summary;
    std::string detail;
    bool isNew = false;
    bool operator==(const PendingInviteItem&) const = default;
};

class ToolbarManager : public ToolbarManagerBase {
public:
    // `cardOwnsGesture` answers whether a scroll event belongs to the
    // sidebar card (then it pages the card's days, not the calendar).
    ToolbarManager(platform::MainLoop& loop, std::function<bool(const platform::Event&)> cardOwnsGesture,
                   platform::EventMonitors& monitors = platform::EventMonitors::shared());
    ~ToolbarManager() override;

    // Over the library's main loop and sidebar card; never destroyed.
    static ToolbarManager& shared();

    std::vector<PendingInviteItem> invites;
    std::optional<std::int64_t> badgeCount;

    std::string toolbarIdentifier() const override { return "CalvoraToolbar"; }
    bool showUnreadCountsInSwitcher() const override { return false; }
    bool shouldIgnoreMouseNavigation(const platform::Event& event) override;
    void handleMouseNavigation(MouseNavigationMonitor::Direction direction,
                               MouseNavigationMonitor::Sources source) override;

    void updateInvites(std::string_view json);

    std::shared_ptr<platform::ToolbarItem> itemForIdentifier(platform::Toolbar& toolbar, const std::string& identifier,
                                                             bool willBeInserted) override;
    std::vector<std::string> defaultItemIdentifiers(platform::Toolbar& toolbar) override;
    std::vector<std::string> allowedItemIdentifiers(platform::Toolbar& toolbar) override;

private:
    std::shared_ptr<platform::ToolbarItem> makeInvitesItem(const std::string& identifier);
    void configureInvitesItem(platform::ToolbarItem& item);
    std::shared_ptr<platform::Menu> buildInvitesMenu();
    std::shared_ptr<platform::Menu> buildAnswerMenu(const PendingInviteItem& invite);

    std::function<bool(const platform::Event&)> cardOwnsGesture_;
};

} // namespace calvora
