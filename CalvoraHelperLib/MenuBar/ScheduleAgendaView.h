// The scrolling agenda: day sections with their all-day cards, clusters of
// timed events and today's now rule, gap rows and month headers, or an
// empty state. It owns no data and sends nothing itself: every action
// leaves through the owner's closures. Its scrolling lives in an
// AgendaScrollController the owner keeps per identity (`controller`); the
// scroll node ("scheduleScroll") shows the latest scroll request as its
// "scrollTarget", "scrollAnchor" and "scrollAnimated" attributes and takes
// the user's scrolling as `choose` with the id of the row brought to the
// top. The popover and the companion sidebar both embed it. Main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "CalvoraHelperLib/MenuBar/AgendaScrollController.h"
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/ViewNode.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

struct ScheduleAgendaView {
    static constexpr const char* scrollSpace = "scheduleScroll";

    std::vector<TrayModel::ScheduleFeedItem> feedItems;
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
    static std::shared_ptr<AgendaScrollController> controller(platform::ui::HostingView& host,
                                                              const std::string& key = "scheduleAgenda");

    // Hands the current values and closures to `scroll`, then builds the
    // list; `now` places the now rule.
    platform::ui::ViewNode body(AgendaScrollController& scroll, const EventViewContext& context,
                                platform::Instant now) const;
};

} // namespace calvora
