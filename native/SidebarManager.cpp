/*
 * Shows the sidebar as a card pinned inside a host window's content view, rendering the sidebar UI
 * over the shared model. attach registers a will-close observer and a local scroll-wheel monitor,
 * and builds the card once. setVisible slides the card by animating its trailing constraint while
 * fading its alpha; it widens the window to minRequiredWidth when needed and records the added
 * width in lastExpandedDelta_ so that hiding can give it back. The window observer, the scroll
 * monitor and setVisible's completion hold a weak copy of alive_, so they do nothing once the
 * manager is destroyed. Horizontal swipes over the shown card in the week or four-day layout page
 * one day per swipe and are swallowed.
 */
#include "native/SidebarManager.h"

#include "CalvoraHelperLib/Sidebar/SidebarRootView.h"
#include "HelperRPC/JSON.h"
#include "Platform/DateFormatter.h"
#include "TreskNative/ActionBridge.h"
#include "native/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace calvora {

namespace {

// Only ASCII A–Z are folded, and every other byte is kept as is; "CustomWeek" becomes
// "customweek".
std::string asciiLowercased(std::string_view text)
{
    std::string lower(text);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Whole milliseconds since 1970, truncated toward zero, in decimal.
std::string millisecondsText(platform::Instant date)
{
    // The date is in seconds, so multiplying by 1000 gives milliseconds: 1.2345 becomes 1234.5,
    // which truncates to 1234, and -1.0009 truncates to -1000.
    double ms = std::trunc(date * 1000);
    // The 9.2e18 bound keeps the value inside the long long range, so the cast below is defined;
    // NaN, infinities and values past the bound all give "0".
    if (!std::isfinite(ms) || std::abs(ms) > 9.2e18)
        return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(ms));
    return text;
}

} // namespace

// Names are compared after ASCII lowercasing, so "Custom_Days" gives fourDay, "YEAR" gives
// fantastical and an empty name gives day.
SidebarViewMode sidebarLayoutForHostMode(std::string_view mode)
{
    auto lower = asciiLowercased(mode);
    for (const char* name : {"customday", "custom_days", "fourday", "four_day", "4day", "4_day"})
        if (lower == name)
            return SidebarViewMode::fourDay;
    for (const char* name : {"week", "customweek", "custom_weeks"})
        if (lower == name)
            return SidebarViewMode::week;
    for (const char* name : {"month", "year", "agenda", "schedule", "fantastical"})
        if (lower == name)
            return SidebarViewMode::fantastical;
    return SidebarViewMode::day;
}

// Both model callbacks capture nothing from the manager, so the model can still call them after
// the manager is gone.
SidebarManager::SidebarManager(SidebarModel& model, platform::MainLoop& loop, platform::EventMonitors& monitors)
    : model_(model), loop_(loop), animations_(loop), monitors_(monitors)
{
    model_.onAction = [](const std::string& action, const std::string& payload) {
        ActionBridge::emit(action, payload);
    };
    model_.onEnsureRange = [](platform::Instant date) {
        // The ensure-range payload is the date as decimal milliseconds text.
        ActionBridge::emit("sidebarEnsureRange", millisecondsText(date));
    };
}

// The monitor and observer are removed before the card is torn down; alive_ is released only
// afterwards, so a queued callback then finds its weak copy expired.
SidebarManager::~SidebarManager()
{
    if (scrollMonitor_)
        monitors_.removeMonitor(*scrollMonitor_);
    // Removal targets the window the observer was registered on, which may differ from the current
    // window_.
    if (auto observed = observedWindow_.lock(); observed && windowCloseObserver_)
        observed->removeObserver(*windowCloseObserver_);
    forgetCard();
}

SidebarManager& SidebarManager::shared()
{
    // The default shared event monitors are used; a function-local static is initialised once.
    static auto* manager = new SidebarManager(SidebarModel::shared(), native::mainLoop());
    return *manager;
}

// The hosting view is told it disappears before the card leaves its superview; the constraint
// references are dropped too, so cardFrame and shownTree report nothing until a new card is built.
// Calling this without a card does nothing.
void SidebarManager::forgetCard()
{
    if (hostingView_)
        hostingView_->hosting().disappear();
    if (card_)
        card_->removeFromSuperview();
    card_.reset();
    hostingView_.reset();
    trailingConstraint_.reset();
    topConstraint_.reset();
}

void SidebarManager::attach(const std::shared_ptr<platform::HostWindow>& window)
{
    // window_ is replaced even for a null window or one without a content view; in those cases the
    // existing card, monitor and observer are left in place.
    window_ = window;
    if (!window)
        return;
    const auto& contentView = window->contentView();
    if (!contentView)
        return;
    // A card that lives in another content view is torn down, so a fresh one is built below.
    if (card_ && card_->superview() != contentView.get())
        forgetCard();

    // Re-attaching replaces the previous observer, so at most one will-close observer is
    // registered at a time.
    if (auto observed = observedWindow_.lock(); observed && windowCloseObserver_)
        observed->removeObserver(*windowCloseObserver_);
    std::weak_ptr<bool> alive = alive_;
    windowCloseObserver_ = window->addWillCloseObserver([this, alive] {
        if (alive.lock())
            windowWillClose();
    });
    observedWindow_ = window;

    // The monitor is created once and kept across re-attaches; windowWillClose clears it, so the
    // next attach installs a new one.
    if (!scrollMonitor_)
        scrollMonitor_ = monitors_.addLocalMonitor(platform::eventMask(platform::EventType::scrollWheel),
                                                   [this, alive](const platform::Event& event) {
                                                       // With the manager gone, the event passes on
                                                       // unchanged.
                                                       if (!alive.lock())
                                                           return std::optional<platform::Event>(event);
                                                       return handleScrollWheel(event);
                                                   });

    // A new card takes the current visibility at once, without animation.
    if (!card_) {
        buildCard(*contentView);
        card_->alphaValue = isVisible_ ? 1 : 0;
        card_->isHidden = !isVisible_;
        applyTransparency();
        if (isVisible_)
            hostingView_->hosting().appear();
    }

    // For example, the minimum is 1320 by 600 while the card is shown and 980 by 600 while it is
    // hidden.
    window->minSize = {isVisible_ ? minRequiredWidth : calendarMinWidth, minHeight};
    // This widening records no lastExpandedDelta_, so a later hide falls back to giving back width
    // (340).
    if (isVisible_ && window->frame().width < minRequiredWidth) {
        auto frame = window->frame();
        frame.width = minRequiredWidth;
        window->setFrame(frame, true);
    }
}

void SidebarManager::buildCard(platform::View& contentView)
{
    auto card = std::make_shared<platform::VisualEffectView>();
    // These settings are the same ones applyTransparency sets for a transparent background.
    card->material = "sidebar";
    card->blendingMode = "behindWindow";
    card->state = "followsWindowActiveState";
    card->wantsLayer = true;
    card->cornerRadius = cornerRadius;
    card->cornerCurve = "continuous";
    card->masksToBounds = true;
    card->borderWidth = 1;
    card->borderColorName = "separatorColor";
    card->borderColorAlpha = 0.35;

    auto& model = model_;
    // The root view is built from the model reference on demand; the closure captures the model,
    // not the manager.
    auto hosting = std::make_shared<platform::HostedContentView>(
        loop_, [&model](platform::ui::HostingView& host) { return sidebarRootView(model, host); });
    // Changes to either the model or its tray model trigger a re-render.
    hosting->hosting().observe(model_.objectWillChange);
    hosting->hosting().observe(model_.trayModel().objectWillChange);
    card->addSubview(hosting);
    // The hosting view is pinned to all four edges of the card.
    for (const char* edge : {"leading", "trailing", "top", "bottom"})
        hosting->constraints.push_back(std::make_shared<platform::LayoutConstraint>(
            platform::LayoutConstraint{edge, 0, true}));

    contentView.addSubview(card);
    // The card is 324 wide, its top sits 60 below the content top, and its bottom sits 8 above the
    // content bottom.
    auto widthConstraint = std::make_shared<platform::LayoutConstraint>(platform::LayoutConstraint{"width", cardWidth, true});
    auto top = std::make_shared<platform::LayoutConstraint>(platform::LayoutConstraint{"top", cardTop, true});
    auto bottom = std::make_shared<platform::LayoutConstraint>(platform::LayoutConstraint{"bottom", -margin, true});
    // The trailing constant is -8 when the card is shown (8 inside the right edge) and 340 when it
    // is hidden, which places it past the edge.
    auto trailing = std::make_shared<platform::LayoutConstraint>(
        platform::LayoutConstraint{"trailing", isVisible_ ? -margin : width, true});
    card->constraints = {widthConstraint, top, bottom, trailing};

    card_ = card;
    hostingView_ = hosting;
    trailingConstraint_ = trailing;
    topConstraint_ = top;
}

double SidebarManager::setVisible(bool visible, bool animated)
{
    // A repeated request changes nothing and returns 0.
    if (visible == isVisible_)
        return 0;
    isVisible_ = visible;
    // The model and isVisible_ change even without a card, and a later attach builds the card in
    // this state.
    model_.setIsVisible(visible);
    if (!card_ || !trailingConstraint_)
        return 0;

    auto window = window_.lock();
    std::optional<platform::Rect> plannedFrame;
    double trailingTarget;
    if (!visible) {
        // By default the card slides fully past the edge: 324 + 8 = 332.
        trailingTarget = cardWidth + margin;
        if (window) {
            window->minSize = {calendarMinWidth, minHeight};
            double giveBack = lastExpandedDelta_ > 0 ? lastExpandedDelta_ : width;
            // The window shrinks only when it is within 2 points of 1320. For example, at 1320
            // wide with lastExpandedDelta_ 200, it becomes max(1120, 980) = 1120 and the trailing
            // target is 192; at 1500 wide it is left alone and the target stays 332.
            if (window->frame().width <= minRequiredWidth + 2) {
                auto frame = window->frame();
                frame.width = std::max(frame.width - giveBack, calendarMinWidth);
                plannedFrame = frame;
                trailingTarget = giveBack - margin;
            }
            lastExpandedDelta_ = 0;
        }
    } else {
        // The card is unhidden and the hosting view appears before the fade, so the content is
        // drawn while it fades in.
        card_->isHidden = false;
        hostingView_->hosting().appear();
        double startConstant = cardWidth + margin;
        if (window && window->frame().width < minRequiredWidth) {
            auto frame = window->frame();
            // For example, a 1000-wide window gives a delta of 320; the frame grows to 1320 and
            // the card starts at 312.
            lastExpandedDelta_ = minRequiredWidth - frame.width;
            frame.width = minRequiredWidth;
            // Without the window's own screen frame, the main screen's visible frame is used.
            auto screen = window->screenVisibleFrame ? window->screenVisibleFrame
                                                     : platform::WindowRegistry::shared().mainScreenVisibleFrame();
            // For example, on a screen spanning 0 to 1440, a frame at x 300 and 1320 wide ends at
            // 1620, so x moves to max(0, 120) = 120.
            if (screen && frame.maxX() > screen->maxX())
                frame.x = std::max(screen->minX(), screen->maxX() - minRequiredWidth);
            plannedFrame = frame;
            startConstant = lastExpandedDelta_ - margin;
        } else if (window) {
            // A window that is already wide enough has nothing to give back later.
            lastExpandedDelta_ = 0;
        }
        trailingConstraint_->constant = startConstant;
        card_->alphaValue = 0;
        // Laying out now puts the card at its start position, so the animation slides from there.
        if (window)
            window->contentView()->layoutSubtreeIfNeeded();
        trailingTarget = -margin;
    }

    // Local copies let the closures keep working even if forgetCard resets the members meanwhile.
    auto card = card_;
    auto hosting = hostingView_;
    auto trailing = trailingConstraint_;
    std::weak_ptr<platform::HostWindow> weakWindow = window;
    auto changes = [=] {
        trailing->constant = trailingTarget;
        card->alphaValue = visible ? 1 : 0;
        if (plannedFrame)
            if (auto w = weakWindow.lock())
                w->setFrame(*plannedFrame, true);
    };
    std::weak_ptr<bool> alive = alive_;
    // A completion that comes after the visibility changed again (hidden and
    // shown within the animation) leaves the newer state alone.
    auto completion = [=, this] {
        if (!alive.lock() || isVisible_ != visible)
            return;
        // When showing, the minimum width rises to 1320 only here, after the window has grown;
        // when hiding, it was already lowered above.
        if (auto w = weakWindow.lock())
            w->minSize = {visible ? minRequiredWidth : calendarMinWidth, minHeight};
        // The card is hidden and the hosting view disappears only after the fade-out has finished.
        if (!visible) {
            card->isHidden = true;
            hosting->hosting().disappear();
        }
    };
    if (animated) {
        animations_.runAnimationGroup(animationDuration, "easeInEaseOut", changes, completion);
    } else {
        // Without animation, both steps run immediately and in order.
        changes();
        completion();
    }
    return plannedFrame ? plannedFrame->width : 0;
}

void SidebarManager::updateData(std::string_view json)
{
    // Text that fails to parse, or that is not a JSON object, is ignored.
    auto document = rpc::parseJSON(json);
    const rpc::JSONDict* snapshot = document ? document->dictValue() : nullptr;
    if (!snapshot)
        return;
    model_.trayModel().update(*snapshot);
    // The week days are recomputed after the tray model takes the new snapshot.
    model_.recomputeWeekDays();
}

void SidebarManager::setViewMode(std::string_view mode, std::optional<std::string> anchorDate,
                                 std::optional<int> firstWeekday)
{
    std::optional<platform::Instant> anchor;
    // An empty or missing anchor text leaves the anchor unset.
    if (anchorDate && !anchorDate->empty())
        anchor = platform::DayKeyFormatter(platform::currentTimeZone()).parse(*anchorDate);
    // A weekday outside 1 to 7, such as 0 or 8, is dropped rather than clamped.
    if (firstWeekday && (*firstWeekday < 1 || *firstWeekday > 7))
        firstWeekday.reset();
    // The raw mode text goes to the model alongside the layout derived from it.
    model_.setViewMode(sidebarLayoutForHostMode(mode), anchor, std::string(mode), firstWeekday);
}

void SidebarManager::applyTransparency()
{
    if (!card_)
        return;
    if (model_.transparentBackground()) {
        card_->material = "sidebar";
        card_->blendingMode = "behindWindow";
        card_->state = "followsWindowActiveState";
    } else {
        // The opaque branch leaves the blending mode as it was.
        card_->material = "underWindowBackground";
        card_->state = "inactive";
    }
}

void SidebarManager::setTransparency(bool transparent, bool isDark)
{
    model_.setTransparentBackground(transparent);
    model_.setIsDarkMode(isDark);
    applyTransparency();
}

void SidebarManager::setScrollPosition(double hour, double hourHeight, double gridTop, double gridHeight,
                                       double cardTopValue)
{
    // The card's top constraint is snapped back to 60 if it has drifted by more than half a point;
    // cardTopValue goes only to the model.
    if (topConstraint_ && std::abs(topConstraint_->constant - cardTop) > 0.5)
        topConstraint_->constant = cardTop;
    model_.setScrollPosition(hour, hourHeight, gridTop, gridHeight, cardTopValue);
}

const platform::ui::ViewNode* SidebarManager::shownTree() const
{
    if (!card_ || card_->isHidden || !hostingView_)
        return nullptr;
    // A change still waiting for the loop's turn is evaluated first.
    return &hostingView_->hosting().tree();
}

void SidebarManager::windowWillClose()
{
    // Because the monitor is cleared, the next attach installs a fresh one.
    if (scrollMonitor_)
        monitors_.removeMonitor(*scrollMonitor_);
    scrollMonitor_.reset();
    resetSwipe();
    forgetCard();
    window_.reset();
}

void SidebarManager::resetSwipe()
{
    accumulatedScrollDeltaX_ = 0;
    didMoveThisSwipe_ = false;
}

// The frame comes from the constraint constants, not from the card's live frame, so during an
// animation it reflects the target position.
std::optional<platform::Rect> SidebarManager::cardFrame() const
{
    auto window = window_.lock();
    if (!card_ || !trailingConstraint_ || !topConstraint_ || !window)
        return std::nullopt;
    auto content = window->contentView()->frame;
    // For example, in a 1320 by 800 content view with trailing -8, maxX is 1312, x is 988, top is
    // 60 and the height is 800 - 8 - 60 = 732.
    double maxX = content.width + trailingConstraint_->constant;
    double top = topConstraint_->constant;
    return platform::Rect{maxX - cardWidth, top, cardWidth, std::max(0.0, content.height - margin - top)};
}

bool SidebarManager::ownsGesture(const platform::Event& event) const
{
    auto window = window_.lock();
    // Events from any other window handle are never claimed.
    if (!isVisible_ || !card_ || card_->isHidden || !window || !event.window || *event.window != window->handle())
        return false;
    auto frame = cardFrame();
    // Window coordinates have y up from the bottom; the content view's go down.
    platform::Point location{event.locationX, window->contentView()->frame.height - event.locationY};
    return frame && frame->contains(location);
}

std::optional<platform::Event> SidebarManager::handleScrollWheel(const platform::Event& event)
{
    if (!ownsGesture(event))
        return event;
    bool ending = event.phase & (platform::EventPhase::ended | platform::EventPhase::cancelled);
    double dx = event.scrollingDeltaX;
    double dy = event.scrollingDeltaY;
    // Only events with |dx| > 1.5 and |dy| < |dx| go on; dx 3 with dy 2 passes this check, while
    // dx 3 with dy 3 is returned unchanged. The negated comparisons also send NaN deltas back
    // unchanged.
    if (!(std::abs(dx) > 1.5) || !(std::abs(dy) < std::abs(dx))) {
        if (ending)
            resetSwipe();
        return event;
    }
    auto mode = model_.viewMode();
    // In other layouts, an owned horizontal scroll is swallowed without paging.
    if (mode == SidebarViewMode::week || mode == SidebarViewMode::fourDay) {
        double now = loop_.clock().monotonic();
        // A began phase or a gap of more than 0.3 seconds starts a new swipe.
        if ((event.phase & platform::EventPhase::began) || now - lastScrollTime_ > swipeResetInterval)
            resetSwipe();
        lastScrollTime_ = now;
        // Momentum events are ignored, and a swipe moves at most one day.
        if (event.momentumPhase == platform::EventPhase::none && !didMoveThisSwipe_) {
            // For example, with inverted direction, three events of dx -10 sum to -30; since |-30|
            // ≥ 28, the next day is selected.
            accumulatedScrollDeltaX_ += event.isDirectionInvertedFromDevice ? dx : -dx;
            if (std::abs(accumulatedScrollDeltaX_) >= swipePageTravel) {
                didMoveThisSwipe_ = true;
                bool next = accumulatedScrollDeltaX_ < 0;
                animations_.runAnimationGroup(0.2, "easeInOut", [this, next] {
                    if (next)
                        model_.selectNextDay();
                    else
                        model_.selectPreviousDay();
                }, nullptr);
            }
        }
    }
    // An ending event clears the swipe after it has been counted.
    if (ending)
        resetSwipe();
    return std::nullopt;
}

} // namespace calvora
