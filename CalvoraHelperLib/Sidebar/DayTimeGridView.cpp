/*
 * Builds the sidebar's one-day grid as a view-node tree: 24 hour rows, an overlay of event cards,
 * and on today's grid a red now line. gridEvents turns timed events into vertical point offsets
 * from the calendar's start of day and the hour height, and placement gives each card its
 * horizontal slot. body wraps the rows in a scroll node; when given a Scrolling pair, it passes
 * the hook the target from effectiveScrollY, and the hook's user-scroll callback runs
 * userScrolled, which stores the offset and sends "sidebarScroll". scrolling() creates that hook
 * and wires the view's scroll and layout callbacks to it, holding it weakly.
 */
#include "CalvoraHelperLib/Sidebar/DayTimeGridView.h"

#include "CalvoraHelperLib/Core/TimeDisplay.h"
#include "CalvoraHelperLib/EventViews/EventCardView.h"
#include "CalvoraHelperLib/EventViews/TimedEventCluster.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace calvora {

using namespace platform::ui;

namespace {

// Clamp bounds in seconds from the day's start: a 24-hour span, and the 15-minute minimum length
// of a card.
constexpr double kDaySeconds = 86400;
constexpr double kMinimumSeconds = 900;

// Falls back to hour 0 when the calendar cannot split the instant into parts.
int hourOf(platform::Instant instant, const platform::Calendar& calendar)
{
    const auto parts = calendar.parts(instant);
    return parts ? parts->hour : 0;
}

// When the calendar cannot build the date, `now` is formatted instead, so the label shows the
// current hour.
std::string formattedHour(int hour, platform::Instant now, const platform::Calendar& calendar)
{
    // Fields that hold only the hour (the calendar's first day otherwise),
    // never the grid's own day: there a clock change skips or repeats an
    // hour, and its label would read "03" twice.
    const auto instant = calendar.date(platform::DateParts{.year = 1, .month = 1, .day = 1, .hour = hour});
    return TimeDisplay::hour()->format(instant ? *instant : now);
}

// Each row is exactly hourHeight tall, so the 24 rows stack to 24 × hourHeight, the documentHeight
// that body uses. The label is raised 6 points against the 0.75-point line, which is padded by the
// gutter width.
ViewNode hourRow(int hour, platform::Instant now, double hourHeight, const platform::Calendar& calendar)
{
    ViewNode line = shape("rectangle");
    line.background(Paint::primary(0.08)).frame(Frame{.height = 0.75}).padding(EdgeInsets{0, DayTimeGridView::gutterWidth, 0, 0});
    ViewNode label = text(formattedHour(hour, now, calendar));
    label.font(9.5, FontWeight::Medium, FontDesign::Rounded)
        .monospacedDigits()
        .foreground(Paint::tertiary())
        .frame(Frame{.width = DayTimeGridView::gutterWidth - 6, .alignment = "trailing"})
        .padding(EdgeInsets{0, 0, 0, 6})
        .set("offsetY", -6.0);
    ViewNode labels = hstack({std::move(label), spacer()});
    labels.spacing(0);
    ViewNode row = zstack({std::move(line), std::move(labels)});
    row.withId("hour:" + std::to_string(hour)).alignment("topLeading").frame(Frame{.height = hourHeight, .alignment = "top"});
    return row;
}

} // namespace

// Sorts by earlier start, then later end, and stable_sort keeps input order on full ties. Worked
// example: a 9:00–9:30 event at hourHeight 48 gives s = 32400, so top = 32400 / 3600 × 48 = 432.
// The height is 1800 / 3600 × 48 = 24, which is raised to minimumCardHeight 26.
std::vector<DayTimeGridView::GridEventLayout> DayTimeGridView::gridEvents(const std::vector<TrayEvent>& events,
                                                                          platform::Instant date, double hourHeight,
                                                                          const platform::Calendar& calendar)
{
    std::vector<TrayEvent> timed;
    for (const auto& event : events)
        if (!event.isAllDay)
            timed.push_back(event);
    std::stable_sort(timed.begin(), timed.end(), [](const TrayEvent& a, const TrayEvent& b) {
        if (a.startTime != b.startTime)
            return a.startTime < b.startTime;
        return a.endTime > b.endTime;
    });
    std::vector<GridEventLayout> layouts;
    // With no timed events, the calendar is never asked for the day's start.
    if (timed.empty())
        return layouts;
    const double dayStart = calendar.startOfDay(date);
    for (const auto& cluster : TimedEventCluster::cluster(timed)) {
        const int n = static_cast<int>(cluster.events.size());
        for (int i = 0; i < n; ++i) {
            const TrayEvent& event = cluster.events[static_cast<size_t>(i)];
            const double s = event.startTime - dayStart;
            const double e = event.endTime - dayStart;
            // NaN compares false everywhere: it ends at the day's start.
            const double sC = std::isnan(s) ? 0 : std::clamp(s, 0.0, kDaySeconds);
            // The end is capped at the day's end but always reaches at least 15 minutes past the
            // clamped start. An event starting at 23:55 (s = 86100) gets eC = 87000, so its card
            // runs past the 24th row. An event wholly before the day gets sC = 0 and eC = 900: a
            // 15-minute card at midnight.
            const double eC = std::max(std::isnan(e) ? 0 : std::min(e, kDaySeconds), sC + kMinimumSeconds);
            layouts.push_back(GridEventLayout{
                .id = event.id,
                .event = event,
                .top = sC / 3600 * hourHeight,
                .height = std::max((eC - sC) / 3600 * hourHeight, minimumCardHeight),
                .columnIndex = n == 1 ? 0 : i % 2,
                .totalColumns = std::min(n, 2),
            });
        }
    }
    return layouts;
}

// Example: contentWidth 300 gives available 256. A lone card sits at x 36 with width 256. A
// two-column pair gets width (256 − 4) × 0.5 = 126 each, and column 1 sits at 36 + 126 + 4 = 166.
// The available width never drops below 100.
DayTimeGridView::CardPlacement DayTimeGridView::placement(const GridEventLayout& layout, double contentWidth)
{
    const double available = std::max(contentWidth - gutterWidth - 8, 100.0);
    const double column = layout.totalColumns == 1 ? available : (available - 4) * 0.5;
    return {layout.columnIndex == 0 ? gutterWidth : gutterWidth + column + 4, column};
}

// Returns one hour before the earliest relevant hour, never below 0. It uses events.front() in the
// caller's order, not the sorted timed list. Examples: today at 14:20 with the first event at 9
// gives min(9, 14) − 1 = 8. No events on another day gives 8.
int DayTimeGridView::initialScrollHour(const std::vector<TrayEvent>& events, platform::Instant date,
                                       platform::Instant now, const platform::Calendar& calendar)
{
    const bool today = calendar.isSameDay(date, now);
    if (events.empty())
        return today ? std::max(hourOf(now, calendar) - 1, 0) : 8;
    const int first = hourOf(events.front().startTime, calendar);
    if (today)
        return std::max(std::min(first, hourOf(now, calendar)) - 1, 0);
    return std::max(first - 1, 0);
}

// Example: 14:30 at hourHeight 48 gives 870 / 60 × 48 − 3 = 693. When the calendar cannot split
// `now`, the result is −3.
double DayTimeGridView::nowIndicatorY(platform::Instant now, double hourHeight, const platform::Calendar& calendar)
{
    const auto parts = calendar.parts(now);
    const double minutes = parts ? parts->hour * 60 + parts->minute : 0;
    return minutes / 60 * hourHeight - 3;
}

// to_chars does not depend on the locale, so 8.5 always becomes "8.5000". A value whose fixed form
// exceeds the 64-character buffer, such as 1e100, fails and yields "0.0000".
std::string DayTimeGridView::scrollPayload(double fractionalHour)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, fractionalHour, std::chars_format::fixed, 4);
    if (result.ec != std::errc())
        return "0.0000";
    return std::string(buffer, result.ptr);
}

double DayTimeGridView::effectiveScrollY(const SidebarModel& model, platform::Instant now) const
{
    if (model.hasReceivedScroll())
        return model.gridScrollY();
    // Example: initial hour 8 at hourHeight 48 gives a target of 384 points.
    return initialScrollHour(events, date, now, platform::Calendar::current()) * model.gridHourHeight();
}

void DayTimeGridView::userScrolled(SidebarModel& model, double fractionalHour, double offset)
{
    // The offset is stored before the action runs, so a handler that reads the model already sees
    // the new position.
    model.setGridScrollY(offset);
    if (model.onAction)
        model.onAction("sidebarScroll", scrollPayload(fractionalHour));
}

ViewNode DayTimeGridView::body(SidebarModel& model, const EventViewContext& context, double contentWidth,
                               platform::Instant now, const Scrolling& scrolling) const
{
    const platform::Calendar calendar = platform::Calendar::current();
    const double hourHeight = model.gridHourHeight();

    ViewNode rows = vstack({});
    rows.spacing(0);
    for (int hour = 0; hour < 24; ++hour)
        rows.add(hourRow(hour, now, hourHeight, calendar));

    ViewNode layer = zstack({});
    layer.withId("gridEvents").alignment("topLeading");
    // Each handler closure captures its own copy of the event. The RSVP handler stays empty when
    // onRsvp is empty instead of wrapping an empty function.
    for (const auto& layout : gridEvents(events, date, hourHeight, calendar)) {
        EventCardView card{
            .event = layout.event,
            .style = EventCardStyle::grid,
            .date = date,
            .height = layout.height,
            .onSelect = [onSelect = onSelectEvent, event = layout.event] {
                if (onSelect)
                    onSelect(event);
            },
            .onJoinCall = onJoinCall,
            .onOpenUrl = onOpenUrl,
            .onRsvp = onRsvp ? RsvpHandler([onRsvp = onRsvp, event = layout.event](const std::string& reply) {
                onRsvp(event, reply);
            })
                             : RsvpHandler(),
            .onDelete = onDeleteEvent,
            .onComplete = onCompleteTask,
        };
        const CardPlacement place = placement(layout, contentWidth);
        ViewNode node = card.body(context);
        // The offsets are relative to the top-leading layer, which shares the rows' coordinate
        // space through the overlay at the end.
        node.frame(Frame{.width = place.width, .height = layout.height}).set("offsetX", place.x).set("offsetY", layout.top);
        layer.add(std::move(node));
    }
    // The indicator starts 3 points inside the gutter, and its width grows by the same 3 points so
    // its right end stays at contentWidth.
    if (calendar.isSameDay(date, now)) {
        ViewNode dot = shape("circle");
        dot.background(Paint::system("systemRed")).frame(Frame{.width = 6, .height = 6});
        ViewNode rule = shape("rectangle");
        rule.background(Paint::system("systemRed")).frame(Frame{.height = 1, .maxWidth = std::numeric_limits<double>::infinity()});
        ViewNode time = text(TimeDisplay::time()->format(now));
        time.font(9.5, FontWeight::Semibold, FontDesign::Rounded).monospacedDigits().foreground(Paint::system("systemRed"));
        ViewNode indicator = hstack({std::move(dot), std::move(rule), std::move(time)});
        indicator.withId("nowIndicator")
            .alignment("center")
            .spacing(6)
            .frame(Frame{.width = std::max(contentWidth - gutterWidth + 3, 0.0)})
            .set("offsetX", gutterWidth - 3)
            .set("offsetY", nowIndicatorY(now, hourHeight, calendar));
        layer.add(std::move(indicator));
    }
    rows.overlay(std::move(layer));

    const double target = effectiveScrollY(model, now);
    const double documentHeight = 24 * hourHeight;
    ViewNode scroll = container(kind::scroll, {std::move(rows)});
    scroll.withId("dayTimeGrid").set("showsIndicators", true).set("scrollTargetY", target);
    // Without both a view and a hook, the node only carries the target and content height; nothing
    // drives or reports scrolling.
    if (!scrolling.view || !scrolling.hook) {
        scroll.set("contentHeight", documentHeight);
        return scroll;
    }
    // Every evaluation hands the hook the current target; it scrolls there
    // once the grid is laid out, when the grid is new or the host moved,
    // and the node shows the offset it leaves.
    ScrollOffsetHook& hook = *scrolling.hook;
    hook.hourHeight = hourHeight;
    // Each evaluation replaces the callback, so it always points at the model most recently passed
    // to body.
    hook.onUserScroll = [m = &model](double fractionalHour, double offset) { userScrolled(*m, fractionalHour, offset); };
    // update runs before bind. A scroll view that differs from the one the hook holds attaches the
    // hook and triggers a scroll attempt.
    hook.update(scrolling.view.get(), target);
    scrolling.view->bind(scroll, documentHeight, model.gcalGridHeight());
    return scroll;
}

// The make_shared argument is built on every call; the state entry under id + ":scrollHook" keeps
// only the first. The view's callbacks are reassigned on each call and hold the hook weakly, so
// the view never keeps it alive.
DayTimeGridView::Scrolling DayTimeGridView::scrolling(platform::ui::HostingView& host, const std::string& id)
{
    Scrolling scrolling{
        .view = host.scrollView(id),
        // The first evaluation's hook is kept; later ones are dropped unused.
        .hook = host.state<std::shared_ptr<ScrollOffsetHook>>(id + ":scrollHook",
                                                              std::make_shared<ScrollOffsetHook>(host.loop()))
                    ->get(),
    };
    std::weak_ptr<ScrollOffsetHook> weak = scrolling.hook;
    scrolling.view->onScroll = [weak](ScrollSource source) {
        if (auto hook = weak.lock())
            hook->containerDidScroll(source);
    };
    scrolling.view->onLayout = [weak] {
        if (auto hook = weak.lock())
            hook->containerDidLayOut();
    };
    return scrolling;
}

} // namespace calvora
