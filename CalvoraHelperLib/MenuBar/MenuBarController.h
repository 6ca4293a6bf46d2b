// The menu-bar tray apart from its views: the status item with its title,
// the 30-second tick and the meeting-transition timer, the click routing
// and right-click quick menu, the popover with its hosted content, and the
// tray events that report the user's actions to the host. The helper's
// dispatcher drives it through create, destroy and updateData. Main thread
// only.
#pragma once

#include "CalvoraHelperLib/MenuBar/TrayPopoverCallbacks.h"
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "HelperRPC/StdioTransport.h"
#include "Platform/Desktop/Popover.h"
#include "Platform/Desktop/StatusBar.h"
#include "Platform/MainLoop.h"
#include "Platform/UI/Automation.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace calvora {

class MenuBarController final : public platform::PopoverDelegate {
public:
    // Drops Focus-filter entries of accounts the host no longer reports.
    using FocusPrune = std::function<void(const std::set<std::string>& accountIds)>;

    static constexpr double kTickInterval = 30;
    // How long after a start or end the transition timer fires.
    static constexpr double kTransitionDelay = 0.05;
    // A click this soon after the popover closed is the click that closed it.
    static constexpr double kClickDebounce = 0.25;

    MenuBarController(platform::MainLoop& loop, TrayModel& tray, platform::StatusBar& statusBar, FocusPrune prune);
    ~MenuBarController() override;
    MenuBarController(const MenuBarController&) = delete;
    MenuBarController& operator=(const MenuBarController&) = delete;

    // The program's controller, on the program's loop, tray model, menu bar
    // and Focus filter; made on first use, never released.
    static MenuBarController& shared();

    // Draws the status item's brand glyph; nothing when the artwork cannot
    // be drawn (the "calendar" symbol then stands in). Replaceable before `create`.
    std::function<std::optional<platform::Image>()> drawGlyph;

    // ---- Entry points of "tray.create", "tray.destroy", "tray.update"

    void create(std::shared_ptr<rpc::StdioTransport> transport);
    void destroy();
    void updateData(const rpc::JSONDict& params);

    // ---- Title and timers

    void updateTitle();
    void checkMeetingTransitions(platform::Instant now);
    void startTicking();
    void scheduleNextTransitionTimer();
    void handleScheduleTransition(platform::Instant targetDate);

    // The log form of a link: scheme, host and path only.
    static std::string redactUrl(const std::optional<std::string>& url);

    // ---- Clicks, quick menu and popover

    // The status item's action: a right or control click opens the quick
    // menu, any other click toggles the popover (unless it is the click that
    // just closed it).
    void handleClick();
    void showQuickMenu();
    // The quick menu for `meeting` (the current or next one), as a right
    // click opens it; each item runs its action when chosen.
    std::shared_ptr<platform::Menu> makeQuickMenu(const std::optional<TrayModel::UpcomingEvent>& meeting);
    platform::Popover& getOrCreatePopover();
    void showPopover();
    void togglePopover();
    void dismissPopover();
    TrayPopoverCallbacks makePopoverCallbacks();

    void popoverWillClose(platform::Popover&) override { recordPopoverClose(); }
    void popoverDidClose(platform::Popover&) override { recordPopoverClose(); }

    // ---- Automation

    // Adds the surfaces "statusItem", "popover" and "quickMenu".
    void registerAutomationSurfaces(platform::ui::AutomationRegistry& registry);

    // ---- State, for the helper's automation and for tests

    const std::shared_ptr<platform::StatusItem>& statusItem() const { return statusItem_; }
    const std::shared_ptr<platform::Popover>& popover() const { return popover_; }
    // The quick menu while it is open.
    std::shared_ptr<platform::Menu> openQuickMenu() const;
    bool isTicking() const { return tickTimer_.has_value(); }
    // The wall-clock instant the transition timer is armed for, if armed.
    std::optional<platform::Instant> transitionTimerFireDate() const { return transitionFireDate_; }
    const std::optional<std::string>& lastActiveEventId() const { return lastActiveEventId_; }
    const std::optional<std::string>& lastUpcomingEventId() const { return lastUpcomingEventId_; }
    // The monotonic instant of the last close of the popover; none before the first.
    std::optional<double> popoverClosedAt() const { return popoverClosedAt_; }

private:
    struct Target;

    void send(const std::string& method, std::optional<rpc::JSONDict> params);
    void installModelCallbacks();
    void recordPopoverClose();
    // Hands the status item's title, image and quick menu to the status bar,
    // which shows them on the desktop when it has a presenter.
    void publishStatusItem(platform::Instant now);
    void cancelTimer(std::optional<platform::MainLoop::TimerId>& timer);
    void resizePopover();
    std::optional<TrayModel::UpcomingEvent> currentMeeting(platform::Instant now) const;
    platform::Instant now() const { return loop_.clock().now(); }

    platform::MainLoop& loop_;
    TrayModel& tray_;
    platform::StatusBar& statusBar_;
    FocusPrune prune_;
    std::shared_ptr<Target> target_;

    std::shared_ptr<platform::StatusItem> statusItem_;
    std::shared_ptr<platform::Popover> popover_;
    std::shared_ptr<rpc::StdioTransport> transport_;
    std::optional<platform::MainLoop::TimerId> tickTimer_;
    std::optional<platform::MainLoop::TimerId> transitionTimer_;
    std::optional<platform::Instant> transitionFireDate_;
    std::optional<std::string> lastActiveEventId_;
    std::optional<std::string> lastUpcomingEventId_;
    std::optional<double> popoverClosedAt_;
    // Cleared when the controller goes, so queued timer work finds it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace calvora
