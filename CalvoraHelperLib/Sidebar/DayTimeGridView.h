// The sidebar's one-day time grid: 24 hour rows of the model's hour height
// with a 36-point gutter of hour labels, the day's timed events placed by
// start and length in at most two columns per overlap cluster, and on
// today's grid the red now line. The grid follows the host page's scroll
// position through the sidebar model and reports the user's own scrolling
// as "sidebarScroll". The layout maths are plain functions. Main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "CalvoraHelperLib/Sidebar/ScrollOffsetHook.h"
#include "CalvoraHelperLib/Sidebar/SidebarModel.h"
#include "CalvoraHelperLib/TrayModel/TrayEvent.h"
#include "Platform/Calendar.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewNode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace calvora {

struct DayTimeGridView {
    static constexpr double gutterWidth = 36;
    static constexpr double minimumCardHeight = 26;

    // The placement of one timed event on the grid.
    struct GridEventLayout {
        std::string id; // the event's own id
        TrayEvent event;
        double top = 0;    // points below midnight
        double height = 0; // never below 26
        int columnIndex = 0;  // 0 or 1
        int totalColumns = 1; // 1 or 2
        bool operator==(const GridEventLayout&) const = default;
    };
    // The grid's scroll view and the scroll hook behind its content, both
    // kept by the hosting view across evaluations. Empty: a plain scroll node
    // (the layout alone, for tests of it).
    struct Scrolling {
        std::shared_ptr<platform::ui::ScrollView> view;
        std::shared_ptr<ScrollOffsetHook> hook;
    };
    // Those of the grid under `id` in `host`.
    static Scrolling scrolling(platform::ui::HostingView& host, const std::string& id);

    // A card's horizontal place in content `width`.
    struct CardPlacement {
        double x = 0;
        double width = 0;
        bool operator==(const CardPlacement&) const = default;
    };

    platform::Instant date = 0;
    std::vector<TrayEvent> events; // the caller's order; all-day entries are skipped
    EventHandler onSelectEvent;
    LinkHandler onJoinCall;
    LinkHandler onOpenUrl;
    std::function<void(const TrayEvent&, const std::string& reply)> onRsvp;
    EventHandler onDeleteEvent;
    CompleteHandler onCompleteTask;

    // Timed events sorted (start, longer first, input order) and clustered;
    // each clamped to the day and at least 15 minutes long.
    static std::vector<GridEventLayout> gridEvents(const std::vector<TrayEvent>& events, platform::Instant date,
                                                   double hourHeight, const platform::Calendar& calendar);
    static CardPlacement placement(const GridEventLayout& layout, double contentWidth);
    // The hour shown first when the host has not reported its scroll yet.
    static int initialScrollHour(const std::vector<TrayEvent>& events, platform::Instant date, platform::Instant now,
                                 const platform::Calendar& calendar);
    // The now line's vertical offset: wall-clock minutes / 60 × hourHeight − 3.
    static double nowIndicatorY(platform::Instant now, double hourHeight, const platform::Calendar& calendar);
    // "%.4f" in every locale.
    static std::string scrollPayload(double fractionalHour);

    // The scroll target: the host's position once reported, else the initial hour.
    double effectiveScrollY(const SidebarModel& model, platform::Instant now) const;
    // The user scrolled the grid: stores the offset, then reports the top hour.
    static void userScrolled(SidebarModel& model, double fractionalHour, double offset);

    // The scroll node "dayTimeGrid": a viewport of the host page grid's
    // height over 24 hour rows; the hook keeps it at `effectiveScrollY` and
    // hands the user's scrolling to `userScrolled`.
    platform::ui::ViewNode body(SidebarModel& model, const EventViewContext& context, double contentWidth,
                                platform::Instant now, const Scrolling& scrolling = {}) const;
};

} // namespace calvora
