/*
 * Lays out the selected day as a vertical list: all-day cards in a band, then a filler, a divider
 * and the time grid. bandLayout is pure arithmetic on the host's grid top and the header height.
 * body splits the events, builds the band from that layout, and hands the timed events to
 * DayTimeGridView with the sidebar's actions.
 */
#include "CalvoraHelperLib/Sidebar/DayFocusedEventsList.h"

#include "CalvoraHelperLib/EventViews/EventCardView.h"
#include "CalvoraHelperLib/Sidebar/DayTimeGridView.h"
#include "CalvoraHelperLib/Sidebar/SidebarRootView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvora {

using namespace platform::ui;

namespace {

// std::max returns its first argument when that is NaN, so each max below is wrapped to turn NaN
// into zero.
double orZero(double value) { return std::isnan(value) ? 0 : value; }

} // namespace

double DayFocusedEventsList::intrinsicAllDayHeight(size_t allDayCount)
{
    // Three events give 23·3 + 2 = 71.
    return allDayCount == 0 ? 0 : 23.0 * static_cast<double>(allDayCount) + 2;
}

DayFocusedEventsList::BandLayout DayFocusedEventsList::bandLayout(double gcalGridTop, double headerHeight,
                                                                  size_t allDayCount)
{
    BandLayout layout;
    // Example with gridTop 200 and header 113: 200 − 8 = 192, and 192 − 113 leaves 79 available.
    double a = orZero(std::max(orZero(gcalGridTop - 8), 0.0));
    a = orZero(std::max(orZero(a - headerHeight), 0.0));
    layout.available = a;
    if (allDayCount == 0) {
        layout.filler = a;
        return layout;
    }
    const double h = intrinsicAllDayHeight(allDayCount);
    // With two all-day events, h = 48 fits in 79, so the band is 48 and the filler 31. With four,
    // h = 94 exceeds 79, so the band is cut to 79 and scrolls, and the filler is 0.
    layout.scrolls = a < h;
    layout.bandHeight = layout.scrolls ? a : h;
    layout.filler = std::max(a - layout.bandHeight, 0.0);
    layout.hasDivider = true;
    return layout;
}

ViewNode DayFocusedEventsList::body(const EventViewContext& context, double contentWidth, platform::Instant now) const
{
    std::vector<TrayEvent> allDay, timed;
    for (const auto& event : events)
        (event.isAllDay ? allDay : timed).push_back(event);
    // The sort is stable, so timed events with the same start keep the caller's order. All-day
    // events are not sorted.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TrayEvent& a, const TrayEvent& b) { return a.startTime < b.startTime; });

    const SidebarEventActions actions{model};
    ViewNode list = vstack({});
    list.withId("dayFocusedList").alignment("center").spacing(0);

    const BandLayout layout = bandLayout(model.gcalGridTop(), headerHeight, allDay.size());
    if (!allDay.empty()) {
        ViewNode cards = vstack({});
        cards.alignment("center").spacing(3).padding(EdgeInsets{2, 8, 2, 8});
        for (const auto& event : allDay) {
            EventCardView card{
                .event = event,
                .style = EventCardStyle::allDay,
                .onSelect = [actions, event] { actions.openEvent(event); },
                .onOpenUrl = [actions](const std::string& url, const std::string& account) { actions.openUrl(url, account); },
                .onDelete = [actions](const TrayEvent& e) { actions.deleteEvent(e); },
                .onComplete = [actions](const TrayEvent& e, bool done) { actions.completeTask(e, done); },
            };
            cards.add(card.body(context));
        }
        // One point less than the band, never below zero: a 48-point band gives 47.
        const double contentHeight = std::max(layout.bandHeight - 1, 0.0);
        ViewNode band = layout.scrolls ? container(kind::scroll, {std::move(cards)}) : std::move(cards);
        if (layout.scrolls)
            band.set("showsIndicators", true);
        band.withId("allDayBand").frame(Frame{.height = contentHeight});
        list.add(std::move(band));
    }
    if (layout.filler > 0)
        list.add(spacer().frame(Frame{.height = layout.filler}).withId("aboveGridFiller"));
    if (layout.hasDivider)
        list.add(divider().withId("allDayDivider"));

    DayTimeGridView grid{
        .date = date,
        .events = std::move(timed),
    };
    actions.attach(grid);
    ViewNode gridNode = grid.body(model, context, contentWidth, now, gridScrolling);
    // Infinite max width lets the grid fill the list's width. A height is set only when the host
    // reports a grid taller than 100 points.
    Frame frame{.maxWidth = std::numeric_limits<double>::infinity()};
    if (model.gcalGridHeight() > 100)
        frame.height = model.gcalGridHeight();
    gridNode.frame(frame);
    list.add(std::move(gridNode));
    return list;
}

} // namespace calvora
