// The scrolling agenda: day sections with their all-day cards, clusters of
// timed events and today's now rule, gap rows and month headers, or an
// empty state. It owns no data and sends nothing itself: every action
// leaves through the owner's closures. The rows stand in a lazy stack
// (LazyVStack.h): only rows near the viewport are built, each with its
// appearance action, and only built day rows can become the topmost day.
// Its scrolling lives in an AgendaScrollController and the lazy stack, both
// kept by the owner per identity (`scrolling`); the scroll node
// ("scheduleScroll") shows the latest scroll request as its "scrollTarget",
// "scrollAnchor" and "scrollAnimated" attributes and takes the user's
// scrolling as "scroll" (an offset) or `choose` (the id of the row brought
// to the top). A day's gutter label shows how far it is held down to stay
// at the viewport's top as "offsetY". The popover and the companion sidebar
// both embed it. Main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "CalvoraHelperLib/MenuBar/AgendaScrollController.h"
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/LazyVStack.h"
#include "Platform/UI/ViewNode.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

struct ScheduleAgendaView {
    static constexpr const char* scrollSpace = "scheduleScroll";

    // The owner's feed, shared with the list's scrolling (the feed can hold
    // thousands of events, so it is never copied); null shows no rows.
    TrayModel::ScheduleFeed feedItems;
    platform::Instant selectedDate = 0; // read by the initial scroll only
    std::optional<platform::Instant> requestedScrollDate;
    EventHandler onSelectEvent;
    LinkHandler onJoinCall;
    LinkHandler onOpenUrl;
    std::function<void(const TrayEvent&, const std::string& reply)> onRsvp;
    EventHandler onDeleteEvent;
    CompleteHandler onCompleteTask;
    std::function<void(platform::Instant)> onDayScrolledIntoView;
    std::function<void(std::optional<platform::Instant>)> onHoverDate;
    std::function<void(platform::Instant)> onScrolledNearEnd;
    bool isExplainedElsewhere = false;

    // The list's scrolling state kept by `host` under `key` (one per list).
    struct Scrolling {
        std::shared_ptr<AgendaScrollController> controller;
        std::shared_ptr<platform::ui::LazyVStack> list;
    };
    static Scrolling scrolling(platform::ui::HostingView& host, const std::string& key = "scheduleAgenda");

    // Hands the current values and closures to the controller, then builds
    // the rows near a viewport `viewportHeight` points tall; `now` places
    // the now rule.
    platform::ui::ViewNode body(const Scrolling& scrolling, const EventViewContext& context, platform::Instant now,
                                double viewportHeight) const;
};

} // namespace calvora
