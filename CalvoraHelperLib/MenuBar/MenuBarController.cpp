#include "CalvoraHelperLib/MenuBar/MenuBarController.h"

#include "CalvoraHelperLib/Core/FocusFilterController.h"
#include "CalvoraHelperLib/Core/TrayCountdown.h"
#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"
#include "CalvoraHelperLib/MenuBar/TrayPopoverView.h"
#include "HelperBrand/MenuBarGlyph.h"
#include "HelperRPC/HelperLog.h"
#include "Platform/Calendar.h"
#include "Platform/DateFormatter.h"
#include "Platform/Desktop/DesktopAutomation.h"
#include "Platform/Localization.h"
#include "Platform/PercentEncoding.h"
#include "Platform/Text.h"
#include "Platform/URL.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace calvora {

namespace {

constexpr const char* kLogCategory = "Tray";
constexpr const char* kEllipsis = "\u2026";

void log(const std::string& message) { rpc::HelperLog::info(kLogCategory, message); }

std::string localized(std::string_view key) { return platform::localization::localized(key); }

// Whole seconds of a span, fraction dropped, never below 0 and never beyond
// what an integer holds (the host may send instants far out of range).
std::int64_t wholeSecondsClamped(double seconds)
{
    if (!(seconds > 0))
        return 0;
    if (seconds >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(seconds);
}

// The platform's default description of an instant: UTC, "2026-01-05
// 09:00:00 +0000". An instant no calendar can hold is written as its
// seconds since 1970, so the line still says what came in.
std::string dateDescription(platform::Instant instant)
{
    static const platform::Calendar utc = platform::Calendar::gregorian(platform::TimeZone::utc());
    char text[64];
    auto parts = std::isfinite(instant) ? utc.parts(instant) : std::nullopt;
    if (!parts || parts->year < 0 || parts->year > 9999) {
        std::snprintf(text, sizeof text, "(%g seconds since 1970)", instant);
        return text;
    }
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", parts->year, parts->month, parts->day,
                  parts->hour, parts->minute, parts->second);
    return text;
}

// The summary without white space at its ends, cut to `keep` characters and
// an ellipsis when it has `limit` or more.
std::string shortened(std::string_view summary, std::size_t limit, std::size_t keep)
{
    auto trimmed = platform::text::trimmingWhitespaceAndNewlines(summary);
    if (platform::text::graphemeCount(trimmed) >= limit)
        return platform::text::graphemePrefix(trimmed, keep) + kEllipsis;
    return std::string(trimmed);
}

std::shared_ptr<const platform::DateFormatter> dayAndMonthFormatter()
{
    static const platform::PerDateEnvironment<platform::DateFormatter> shared([] {
        return platform::DateFormatter::withTemplate("E d MMM", platform::currentLocale(), platform::currentTimeZone());
    });
    return shared.get();
}

bool isPresent(const std::optional<std::string>& text) { return text && !text->empty(); }

// The identifier of a quick-menu item in `role` for the meeting `event`: its
// account and event id (the account id's length first keeps "a" + "b:c"
// apart from "a:b" + "c").
std::string meetingItemIdentifier(std::string_view role, const TrayEvent& event)
{
    return std::string(role) + ":" + std::to_string(event.accountId.size()) + ":" + event.accountId + ":" + event.id;
}

} // namespace

// The action target of the status item's button and of the quick menu's
// items. It outlives neither the controller's wish nor the controller: the
// controller clears `controller` when it goes.
struct MenuBarController::Target {
    MenuBarController* controller = nullptr;
    TrayModel* tray = nullptr;

    void handleClick()
    {
        if (controller)
            controller->handleClick();
    }
    // The link and account of the meeting the join item was built for.
    void joinCall(const std::string& url, const std::string& accountId)
    {
        if (!controller)
            return;
        rpc::JSONDict params{{"url", url}};
        if (!accountId.empty())
            params["accountId"] = accountId;
        controller->send("tray.joinCall", params);
    }
    void sendEmpty(const char* method)
    {
        if (controller)
            controller->send(method, rpc::JSONDict{});
    }
    // Sets the opposite of the tick the item showed (`shown`), whatever the
    // host pushed since. Goes to the model, not the controller: its
    // callback reports it, also when the model already holds that value
    // (the host hears the user's choice and confirms it).
    void toggleShowCompletedTasks(bool shown) { tray->setShowCompletedTasks(!shown); }
};

MenuBarController::MenuBarController(platform::MainLoop& loop, TrayModel& tray, platform::StatusBar& statusBar,
                                     FocusPrune prune)
    : loop_(loop), tray_(tray), statusBar_(statusBar), prune_(std::move(prune)), target_(std::make_shared<Target>())
{
    target_->controller = this;
    target_->tray = &tray;
    drawGlyph = [] { return MenuBarGlyph{BrandMarkKind::calvora}.statusItemImage(); };
}

MenuBarController::~MenuBarController()
{
    target_->controller = nullptr;
    cancelTimer(tickTimer_);
    cancelTimer(transitionTimer_);
    if (popover_)
        popover_->delegate = nullptr;
}

MenuBarController& MenuBarController::shared()
{
    static auto* controller = new MenuBarController(
        platform::MainLoop::shared(), TrayModel::shared(), platform::StatusBar::system(),
        [](const std::set<std::string>& accountIds) { FocusFilterController::shared().prune(accountIds); });
    return *controller;
}

void MenuBarController::send(const std::string& method, std::optional<rpc::JSONDict> params)
{
    if (transport_)
        transport_->sendEvent(method, std::move(params));
}

// ---- Entry points

void MenuBarController::create(std::shared_ptr<rpc::StdioTransport> transport)
{
    transport_ = std::move(transport);
    if (statusItem_)
        return; // a repeated "tray.create" only swaps the transport

    statusItem_ = statusBar_.statusItem(platform::StatusItem::variableLength);
    auto* button = statusItem_->button();
    MenuBarGlyph glyph{BrandMarkKind::calvora};
    std::optional<platform::Image> image = drawGlyph ? drawGlyph() : std::nullopt;
    if (!image) {
        // The system symbol stands in; the bar draws it into the image's
        // size, as a template like the glyph.
        button->symbolName = "calendar";
        image = platform::Image{};
    }
    image->size = glyph.size();
    image->isTemplate = true;
    button->image = std::move(*image);
    button->accessibilityDescription = "Calvora";
    button->imageScaling = platform::ImageScaling::proportionallyDown;
    button->imagePosition = platform::ImagePosition::imageLeading;
    button->setAction([target = std::weak_ptr<Target>(target_)] {
        if (auto strong = target.lock())
            strong->handleClick();
    });
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseDown)
                         | platform::eventMask(platform::EventType::rightMouseDown));

    // A status area on the desktop draws the glyph at its own pixel sizes.
    if (button->image)
        button->imageSource = [glyph](double scale) { return glyph.statusItemImage(scale); };

    installModelCallbacks();
    updateTitle();
    startTicking();
    getOrCreatePopover();
}

void MenuBarController::installModelCallbacks()
{
    std::weak_ptr<bool> alive = alive_;
    tray_.onCollapseToggled = [this, alive](bool isCollapsed) {
        if (alive.expired())
            return;
        send("tray.setCalendarCollapsed", rpc::JSONDict{{"isCollapsed", isCollapsed}});
        if (popover_ && popover_->isShown())
            popover_->contentSize = {TrayPopoverMetrics::defaultWidth, TrayPopoverMetrics::height(isCollapsed)};
    };
    tray_.onCalendarFilterChanged = [this, alive](const TrayModel::SerialisedFilter& hidden) {
        if (alive.expired())
            return;
        rpc::JSONList list;
        for (const auto& entry : hidden) {
            rpc::JSONDict calendar;
            for (const auto& [key, value] : entry)
                calendar[key] = value;
            list.emplace_back(std::move(calendar));
        }
        send("tray.setHiddenCalendars", rpc::JSONDict{{"hiddenCalendars", std::move(list)}});
        updateTitle();
        scheduleNextTransitionTimer();
    };
    tray_.onEnsureRange = [this, alive](double date) {
        if (alive.expired())
            return;
        send("tray.ensureRange", rpc::JSONDict{{"targetDateMs", date * 1000}});
    };
    tray_.onShowCompletedTasksChanged = [this, alive](bool show) {
        if (alive.expired())
            return;
        send("tray.setShowCompletedTasks", rpc::JSONDict{{"showCompletedTasks", show}});
        updateTitle();
        scheduleNextTransitionTimer();
    };
}

void MenuBarController::destroy()
{
    recordPopoverClose();
    if (popover_) {
        popover_->performClose();
        popover_->delegate = nullptr;
        popover_.reset();
    }
    cancelTimer(tickTimer_);
    cancelTimer(transitionTimer_);
    transitionFireDate_.reset();
    if (statusItem_) {
        statusBar_.removeStatusItem(statusItem_);
        statusItem_.reset();
    }
}

void MenuBarController::updateData(const rpc::JSONDict& params)
{
    tray_.update(params);
    std::set<std::string> accountIds;
    for (const auto& account : tray_.accounts())
        accountIds.insert(account.id);
    if (prune_)
        prune_(accountIds);
    updateTitle();
    scheduleNextTransitionTimer();
}

// ---- Title

std::optional<TrayModel::UpcomingEvent> MenuBarController::currentMeeting(platform::Instant now) const
{
    return tray_.nextEvent(std::nullopt, now, platform::Calendar::current());
}

void MenuBarController::updateTitle()
{
    platform::Instant now = this->now();
    checkMeetingTransitions(now);
    if (!statusItem_)
        return;

    platform::AttributedString title;
    auto appendText = [&title](std::string text) {
        title.appendText(std::move(text), MenuBarTitle::font(), "labelColor");
    };
    auto appendImage = [&title](platform::Image image, double width) {
        title.appendAttachment(MenuBarTitle::attachment(std::move(image), width));
    };

    const std::string& mode = tray_.menuBarDisplayMode();
    if (mode == "dayOfMonth") {
        if (auto parts = platform::Calendar::current().parts(now))
            appendText(" " + std::to_string(parts->day));
    } else if (mode == "dayAndMonth") {
        appendText(" " + dayAndMonthFormatter()->format(now));
    } else if (mode == "nextEvent") {
        if (auto meeting = currentMeeting(now)) {
            std::string countdown = TrayCountdown::compact(meeting->minutesUntil);
            appendText(" ");
            if (tray_.showMenuBarAccountColor()) {
                const TrayAccount* account = nullptr;
                for (const auto& candidate : tray_.accounts())
                    if (candidate.id == meeting->event.accountId) {
                        account = &candidate;
                        break;
                    }
                // Without the account a blank of the bar's width keeps the text in place.
                appendImage(account ? AccountBar::image(account->color) : MenuBarTitle::spacer(AccountBar::width),
                            AccountBar::width);
            }
            appendText(" " + countdown + ": " + shortened(meeting->event.summary, 17, 15));
            // Pads the title to the width of "00h 00m", so it keeps its width
            // as the countdown shortens.
            double gap = MenuBarTitle::countdownWidth() - MenuBarTitle::width(countdown);
            if (gap > 0.1)
                appendImage(MenuBarTitle::spacer(gap), gap);
        }
    }
    statusItem_->button()->attributedTitle = std::move(title);
    publishStatusItem(now);
}

void MenuBarController::publishStatusItem(platform::Instant now)
{
    // Only a status area that draws menus itself needs the quick menu ahead.
    if (statusBar_.presenter())
        statusItem_->contextMenu = makeQuickMenu(currentMeeting(now));
    statusBar_.statusItemDidChange(statusItem_);
}

void MenuBarController::checkMeetingTransitions(platform::Instant now)
{
    auto active = tray_.activeEvent(now);
    auto upcoming = tray_.upcomingEvent(std::nullopt, now, platform::Calendar::current());

    std::optional<std::string> activeId = active ? std::optional(active->id) : std::nullopt;
    if (activeId != lastActiveEventId_) {
        lastActiveEventId_ = activeId;
        if (!active)
            log("Active meeting ended: no active meeting");
        else
            log("Active meeting transition: eventId=" + active->id + " start=" + dateDescription(active->startTime)
                + " end=" + dateDescription(active->endTime)
                + " remainingSeconds=" + std::to_string(wholeSecondsClamped(active->endTime - now)));
    }

    std::optional<std::string> upcomingId = upcoming ? std::optional(upcoming->event.id) : std::nullopt;
    if (upcomingId != lastUpcomingEventId_) {
        lastUpcomingEventId_ = upcomingId;
        if (!upcoming)
            log("Upcoming meeting transition: no upcoming meetings left today");
        else
            log("Upcoming meeting transition: eventId=" + upcoming->event.id
                + " start=" + dateDescription(upcoming->event.startTime)
                + " end=" + dateDescription(upcoming->event.endTime)
                + " secondsUntilStart=" + std::to_string(wholeSecondsClamped(upcoming->event.startTime - now)));
    }
}

// ---- Timers

void MenuBarController::cancelTimer(std::optional<platform::MainLoop::TimerId>& timer)
{
    if (timer)
        loop_.cancelTimer(*timer);
    timer.reset();
}

void MenuBarController::startTicking()
{
    cancelTimer(tickTimer_);
    std::weak_ptr<bool> alive = alive_;
    // The timer only queues the work, so a refresh runs after work already queued.
    tickTimer_ = loop_.addTimer(
        kTickInterval,
        [this, alive, &loop = loop_] {
            loop.post([this, alive] {
                if (alive.expired())
                    return;
                updateTitle();
                tray_.refreshNow();
                scheduleNextTransitionTimer();
            });
        },
        kTickInterval);
    scheduleNextTransitionTimer();
}

void MenuBarController::scheduleNextTransitionTimer()
{
    cancelTimer(transitionTimer_);
    transitionFireDate_.reset();
    platform::Instant now = this->now();
    auto next = tray_.nextScheduleTransitionDate(now);
    if (!next)
        return;
    // The fire date is a wall-clock instant, but the loop's timers run on the
    // monotonic clock: the delay is fixed now. After the wall clock is set or
    // the machine sleeps, the timer may fire early or late; the 30-second tick
    // re-arms it from the new wall-clock time, so the title is stale for at
    // most one tick.
    platform::Instant target = *next;
    transitionFireDate_ = target + kTransitionDelay;
    std::weak_ptr<bool> alive = alive_;
    transitionTimer_ = loop_.addTimer(std::max(0.0, *transitionFireDate_ - now), [this, alive, target, &loop = loop_] {
        transitionTimer_.reset();
        transitionFireDate_.reset();
        loop.post([this, alive, target] {
            if (!alive.expired())
                handleScheduleTransition(target);
        });
    });
}

void MenuBarController::handleScheduleTransition(platform::Instant targetDate)
{
    platform::Instant now = this->now();
    checkMeetingTransitions(targetDate >= now ? targetDate : now);
    updateTitle();
    tray_.refreshNow();
    scheduleNextTransitionTimer();
}

// ---- Links in the log

std::string MenuBarController::redactUrl(const std::optional<std::string>& url)
{
    if (!isPresent(url))
        return "none";
    auto parts = platform::URL::components(*url);
    if (!parts)
        return "<invalid-url>";
    if (parts->scheme && platform::text::lowercased(*parts->scheme) == "mailto")
        return "mailto:<redacted>";
    std::string redacted;
    if (parts->scheme)
        redacted += *parts->scheme + "://";
    if (parts->host)
        redacted += *parts->host;
    // Characters of other scripts as "%XX": the log line stays ASCII.
    redacted += platform::percentEncoded(parts->path, platform::AllowedCharacters::urlCharacters());
    if (isPresent(parts->query) || isPresent(parts->fragment))
        redacted += "?<redacted>";
    return redacted;
}

// ---- Clicks and the quick menu

void MenuBarController::recordPopoverClose() { popoverClosedAt_ = loop_.clock().monotonic(); }

void MenuBarController::handleClick()
{
    if (auto event = platform::currentEvent()) {
        bool rightClick = event->type == platform::EventType::rightMouseDown;
        bool controlClick = event->type == platform::EventType::leftMouseDown
            && (event->modifierFlags & platform::ModifierFlags::control) != 0;
        if (rightClick || controlClick) {
            showQuickMenu();
            return;
        }
    }
    // The monotonic clock, so a wall clock set back cannot swallow clicks;
    // before the first close there is nothing to debounce.
    if (popoverClosedAt_ && loop_.clock().monotonic() - *popoverClosedAt_ < kClickDebounce)
        return;
    togglePopover();
}

std::shared_ptr<platform::Menu> MenuBarController::openQuickMenu() const
{
    return statusItem_ ? statusItem_->openMenu() : nullptr;
}

void MenuBarController::showQuickMenu()
{
    if (!statusItem_)
        return;
    recordPopoverClose();
    if (popover_)
        popover_->performClose();

    auto meeting = currentMeeting(now());
    if (meeting)
        log("Quick menu opened: eventId=" + meeting->event.id + " joinUrl=" + redactUrl(meeting->event.conferenceUrl)
            + " minutesUntil=" + std::to_string(meeting->minutesUntil));
    else
        log("Quick menu opened: no event resolved");
    auto menu = makeQuickMenu(meeting);

    // While the item has a menu a click opens it instead of sending the
    // action; the menu stays open after the item lets go of it.
    statusItem_->menu = menu;
    statusItem_->button()->performClick();
    statusItem_->menu = nullptr;
    statusItem_->contextMenu = std::move(menu);
    statusBar_.statusItemDidChange(statusItem_);
}

std::shared_ptr<platform::Menu> MenuBarController::makeQuickMenu(const std::optional<TrayModel::UpcomingEvent>& meeting)
{
    auto menu = std::make_shared<platform::Menu>();
    menu->autoenablesItems = false;
    std::weak_ptr<Target> target = target_;
    // Each item is named for its role, so a desktop that shows the menu
    // keeps knowing it by the same id as the menu is rebuilt. An item that
    // acts on (or tells of) a meeting is named for the meeting too: when
    // another meeting takes its place it is another item with a new id, so
    // a click meant for the old one never joins the new one. The check item
    // is named for the tick it shows, for the same reason: a click the
    // desktop sends for the tick it drew never means the opposite.
    auto command = [&](const char* identifier, const char* title, std::function<void()> run) {
        platform::MenuItem item;
        item.identifier = identifier;
        item.title = localized(title);
        item.action = std::move(run);
        return item;
    };
    auto separator = [](const char* identifier) {
        platform::MenuItem item = platform::MenuItem::separator();
        item.identifier = identifier;
        return item;
    };
    auto sending = [target](const char* method) {
        return [target, method] {
            if (auto strong = target.lock())
                strong->sendEmpty(method);
        };
    };

    if (meeting && isPresent(meeting->event.conferenceUrl)) {
        const TrayEvent& event = meeting->event;
        auto joinCall = [target, url = *event.conferenceUrl, accountId = event.accountId] {
            if (auto strong = target.lock())
                strong->joinCall(url, accountId);
        };
        platform::MenuItem join = command("", "", std::move(joinCall));
        join.identifier = meetingItemIdentifier("join", event);
        join.title = platform::localization::localizedFormat("Join \u201c%@\u201d", {shortened(event.summary, 41, 39)});
        join.attributedTitle.emplace();
        join.attributedTitle->appendText(join.title, platform::Font::boldSystem(platform::Font::systemFontSize));
        join.symbolName = "video.fill";
        menu->addItem(std::move(join));

        platform::MenuItem info;
        info.identifier = meetingItemIdentifier("countdown", event);
        info.title = platform::text::capitalized(TrayCountdown::label(meeting->minutesUntil)) + " \u00b7 "
            + event.formattedTime();
        info.isEnabled = false;
        menu->addItem(std::move(info));
        menu->addItem(separator("meetingSeparator"));
    }

    menu->addItem(command("openCalendar", "Open Calendar", sending("tray.openApp")));
    menu->addItem(command("newEvent", "New Event", sending("tray.openQuickAdd")));
    menu->addItem(command("refresh", "Refresh Calendars", sending("tray.refresh")));
    menu->addItem(separator("commandsSeparator"));
    const bool showsCompleted = tray_.showCompletedTasks();
    platform::MenuItem completed = command(showsCompleted ? "showCompletedTasks:on" : "showCompletedTasks:off",
                                           "Show Completed Tasks", [target, showsCompleted] {
                                               if (auto strong = target.lock())
                                                   strong->toggleShowCompletedTasks(showsCompleted);
                                           });
    completed.state = showsCompleted ? platform::ControlState::on : platform::ControlState::off;
    completed.isToggle = true;
    menu->addItem(std::move(completed));
    menu->addItem(separator("tasksSeparator"));
    platform::MenuItem settings = command("preferences", "Preferences\u2026", sending("tray.openSettings"));
    settings.keyEquivalent = ",";
    menu->addItem(std::move(settings));
    platform::MenuItem quit = command("quit", "Quit Calvora", sending("tray.quit"));
    quit.keyEquivalent = "q";
    menu->addItem(std::move(quit));
    return menu;
}

// ---- Popover

platform::Popover& MenuBarController::getOrCreatePopover()
{
    if (!popover_) {
        popover_ = std::make_shared<platform::Popover>();
        popover_->behavior = platform::PopoverBehavior::transient;
        popover_->animates = true;
        popover_->delegate = this;
        // A fresh root view each time the popover is built: its search text
        // starts empty and lives as long as the popover.
        auto content = std::make_shared<platform::ui::HostingView>(
            loop_, [this, callbacks = makePopoverCallbacks()](platform::ui::HostingView& host) {
                return makeTrayPopoverView(host, tray_, callbacks);
            });
        content->observe(tray_.objectWillChange);
        content->update(); // laid out before the first click
        popover_->content = std::move(content);
    }
    return *popover_;
}

void MenuBarController::showPopover()
{
    if (!statusItem_)
        return;
    tray_.prepareForPresentation();
    if (auto hero = tray_.heroNextEvent())
        log("Popover opened: heroEventId=" + hero->event.id + " joinUrl=" + redactUrl(hero->event.conferenceUrl)
            + " minutesUntil=" + std::to_string(hero->minutesUntil));
    else
        log("Popover opened: no hero event resolved");

    auto& popover = getOrCreatePopover();
    popover.contentSize = {TrayPopoverMetrics::defaultWidth, TrayPopoverMetrics::height(tray_.isCalendarCollapsed())};
    if (popover.isShown())
        return;
    auto* button = statusItem_->button();
    popover.show(button->bounds(), *button, platform::RectEdge::minY);
    popover.makeKey();
    send("tray.popoverOpened", std::nullopt);
}

void MenuBarController::togglePopover()
{
    if (popover_ && popover_->isShown()) {
        recordPopoverClose();
        popover_->performClose();
        return;
    }
    showPopover();
}

void MenuBarController::dismissPopover()
{
    recordPopoverClose();
    if (popover_)
        popover_->performClose();
}

TrayPopoverCallbacks MenuBarController::makePopoverCallbacks()
{
    std::weak_ptr<bool> alive = alive_;
    // Runs `body` only while the controller lives.
    auto guarded = [this, alive](auto body) {
        return [this, alive, body](auto&&... arguments) {
            if (!alive.expired())
                body(this, arguments...);
        };
    };
    auto eventParams = [](const TrayEvent& event) {
        return rpc::JSONDict{{"accountId", event.accountId}, {"eventId", event.id}};
    };

    TrayPopoverCallbacks callbacks;
    callbacks.onOpenApp = guarded([](MenuBarController* self) {
        self->send("tray.openApp", rpc::JSONDict{});
        self->dismissPopover();
    });
    callbacks.onSearch = guarded([](MenuBarController* self, const std::string& query,
                                    const std::optional<std::string>& accountId) {
        rpc::JSONDict params{{"query", query}};
        if (isPresent(accountId))
            params["accountId"] = *accountId;
        self->send("tray.search", params);
        self->dismissPopover();
    });
    callbacks.onQuickAdd = guarded([](MenuBarController* self, const std::optional<std::string>& accountId) {
        rpc::JSONDict params;
        if (isPresent(accountId))
            params["accountId"] = *accountId;
        self->send("tray.openQuickAdd", params);
        self->dismissPopover();
    });
    callbacks.onOpenSettings = guarded([](MenuBarController* self) {
        self->dismissPopover();
        self->send("tray.openSettings", rpc::JSONDict{});
    });
    callbacks.onQuit = guarded([](MenuBarController* self) {
        self->dismissPopover();
        self->send("tray.quit", rpc::JSONDict{});
    });
    callbacks.onJoinCall = guarded([](MenuBarController* self, const std::string& url, const std::string& accountId) {
        self->send("tray.joinCall", rpc::JSONDict{{"url", url}, {"accountId", accountId}});
    });
    callbacks.onOpenUrl = guarded([](MenuBarController* self, const std::string& url, const std::string& accountId) {
        self->send("tray.openUrl", rpc::JSONDict{{"url", url}, {"accountId", accountId}});
    });
    callbacks.onSelectEvent = guarded([eventParams](MenuBarController* self, const TrayEvent& event) {
        self->send("tray.focusEvent", eventParams(event));
        self->dismissPopover();
    });
    callbacks.onRsvp = guarded([eventParams](MenuBarController* self, const TrayEvent& event,
                                             const std::string& response) {
        log("RSVP " + response + " chosen for " + event.id + " on " + event.accountId);
        auto params = eventParams(event);
        params["response"] = response;
        self->send("tray.rsvp", params);
    });
    callbacks.onShowAccount = guarded([](MenuBarController* self, const std::string& accountId) {
        self->send("tray.showAccount", rpc::JSONDict{{"accountId", accountId}});
        self->dismissPopover();
    });
    callbacks.onRefresh = guarded([](MenuBarController* self) { self->send("tray.refresh", rpc::JSONDict{}); });
    callbacks.onDeleteEvent = guarded([eventParams](MenuBarController* self, const TrayEvent& event) {
        self->send("tray.deleteEvent", eventParams(event));
    });
    callbacks.onCompleteTask = guarded([eventParams](MenuBarController* self, const TrayEvent& event, bool completed) {
        auto params = eventParams(event);
        params["completed"] = completed;
        self->send("tray.setTaskCompleted", params);
    });
    return callbacks;
}

void MenuBarController::registerAutomationSurfaces(platform::ui::AutomationRegistry& registry)
{
    registry.add("statusItem", platform::statusItemSurface([this] { return statusItem_; }));
    registry.add("popover", platform::popoverSurface([this] { return popover_; }));
    registry.add("quickMenu", platform::menuSurface([this] { return openQuickMenu(); }));
}

} // namespace calvora
