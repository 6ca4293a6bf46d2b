// The sidebar card in the host window: a rounded translucent card pinned to
// the right edge of the window's content view, hosting the companion
// sidebar over the shared sidebar model. Showing it widens the window so
// that the calendar page keeps 980 points, hiding it gives the width back.
// Main thread only (the sidebar exports hop there).
#pragma once

#include "CalvoraHelperLib/Sidebar/SidebarModel.h"
#include "Platform/Desktop/AnimationContext.h"
#include "Platform/Desktop/EventMonitor.h"
#include "Platform/Desktop/HostedContentView.h"
#include "Platform/Desktop/HostWindow.h"
#include "Platform/Desktop/VisualEffectView.h"

#include <memory>
#include <optional>
#include <string>

namespace calvora {

// The layout of a host page's view name, matched in any letter case;
// anything unknown is the day layout.
SidebarViewMode sidebarLayoutForHostMode(std::string_view mode);

class SidebarManager {
public:
    static constexpr double cardWidth = 324;
    static constexpr double margin = 8;
    static constexpr double topMargin = 8;
    static constexpr double cornerRadius = 10;
    static constexpr double calendarMinWidth = 980;
    static constexpr double width = cardWidth + 2 * margin;          // 340
    static constexpr double minRequiredWidth = calendarMinWidth + width; // 1320
    static constexpr double minHeight = 600;
    static constexpr double cardTop = topMargin + 52; // 60
    static constexpr double animationDuration = 0.25;

    // Installs the model's action and ensure-range callbacks: both leave
    // through the library's action bridge.
    SidebarManager(SidebarModel& model, platform::MainLoop& loop,
                   platform::EventMonitors& monitors = platform::EventMonitors::shared());
    ~SidebarManager();
    SidebarManager(const SidebarManager&) = delete;
    SidebarManager& operator=(const SidebarManager&) = delete;

    // Over SidebarModel::shared() and the library's main loop; never destroyed.
    static SidebarManager& shared();

    void attach(const std::shared_ptr<platform::HostWindow>& window);
    // The new window width, or 0 when the frame does not change.
    double setVisible(bool visible, bool animated);
    void updateData(std::string_view json);
    void setViewMode(std::string_view mode, std::optional<std::string> anchorDate, std::optional<int> firstWeekday);
    void setTransparency(bool transparent, bool isDark);
    void setScrollPosition(double hour, double hourHeight, double gridTop, double gridHeight, double cardTop);

    // Whether a scroll event lies over the shown card in its window: the
    // card then pages its own days and the toolbar leaves the event alone.
    bool ownsGesture(const platform::Event& event) const;
    // The scroll monitor's filter: the event to pass on, or none.
    std::optional<platform::Event> handleScrollWheel(const platform::Event& event);
    // The card's frame in the content view (y down from the top).
    std::optional<platform::Rect> cardFrame() const;

    static constexpr double swipePageTravel = 28;
    static constexpr double swipeResetInterval = 0.3;

    // ---- For the automation state and tests

    SidebarModel& model() const { return model_; }
    std::shared_ptr<platform::HostWindow> window() const { return window_.lock(); }
    const std::shared_ptr<platform::VisualEffectView>& card() const { return card_; }
    const std::shared_ptr<platform::HostedContentView>& hostingView() const { return hostingView_; }
    // The sidebar's tree while the card is shown; null when there is no
    // card or it is hidden.
    const platform::ui::ViewNode* shownTree() const;
    const std::shared_ptr<platform::LayoutConstraint>& trailingConstraint() const { return trailingConstraint_; }
    const std::shared_ptr<platform::LayoutConstraint>& topConstraint() const { return topConstraint_; }
    bool isVisible() const { return isVisible_; }
    double lastExpandedDelta() const { return lastExpandedDelta_; }
    platform::AnimationContext& animations() { return animations_; }

private:
    void buildCard(platform::View& contentView);
    void forgetCard();
    void applyTransparency();
    void windowWillClose();
    void resetSwipe();

    SidebarModel& model_;
    platform::MainLoop& loop_;
    platform::AnimationContext animations_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::weak_ptr<platform::HostWindow> window_;
    std::shared_ptr<platform::VisualEffectView> card_;
    std::shared_ptr<platform::HostedContentView> hostingView_;
    std::shared_ptr<platform::LayoutConstraint> trailingConstraint_;
    std::shared_ptr<platform::LayoutConstraint> topConstraint_;
    std::weak_ptr<platform::HostWindow> observedWindow_;
    std::optional<platform::HostWindow::ObserverToken> windowCloseObserver_;
    bool isVisible_ = true;
    double lastExpandedDelta_ = 0;
    platform::EventMonitors& monitors_;
    std::optional<platform::EventMonitors::Token> scrollMonitor_;
    double accumulatedScrollDeltaX_ = 0;
    bool didMoveThisSwipe_ = false;
    double lastScrollTime_ = 0; // monotonic seconds
};

} // namespace calvora
