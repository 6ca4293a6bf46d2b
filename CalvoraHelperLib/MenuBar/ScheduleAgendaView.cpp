/*
 * Builds the schedule agenda as a view tree: a lazily built vertical list of feed rows, where each
 * row is a day (a date gutter beside its all-day cards and timed clusters), an empty-period gap or
 * a month header. Row ids, height estimates, builders and a placement hook go to a LazyVStack kept
 * in the hosting view's state, next to an AgendaScrollController kept there under the same key.
 * Each call to body re-wires the controller's callbacks, syncs it with the feed, selected date and
 * requested scroll date, and routes its scroll requests to the list. After layout it finds the
 * topmost day row and posts it to the controller on the main loop; row and list appearances also
 * reach the controller through weak references.
 */
#include "CalvoraHelperLib/MenuBar/ScheduleAgendaView.h"

#include "CalvoraHelperLib/Core/TimeDisplay.h"
#include "CalvoraHelperLib/EventViews/ClusterEventRowView.h"
#include "CalvoraHelperLib/EventViews/EventCardView.h"
#include "CalvoraHelperLib/EventViews/TimedEventCluster.h"
#include "Platform/Calendar.h"
#include "Platform/Localization.h"

#include <algorithm>
#include <limits>

namespace calvora {

using namespace platform::ui;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The list's spacing and padding, and how far beyond the viewport rows are built.
constexpr LazyVStack::Metrics kMetrics{.spacing = 12, .paddingTop = 8, .paddingBottom = 8, .margin = 100};
// The gutter label's height, and with its top padding the least a day row takes.
constexpr double kGutterLabelHeight = 38;
constexpr double kGutterHeight = kGutterLabelHeight + 4;
// Heights assumed for rows not built yet: per event of a day, and a gap or
// month header row.
constexpr double kEstimatedEventHeight = 40;
constexpr double kEstimatedLineRowHeight = 22;
// The window, in points below the viewport's top, in which a day row's
// centre makes it the topmost day.
constexpr double kTopmostWindowTop = -20;
constexpr double kTopmostWindowBottom = 80;

// A feed item is a day row when its variant holds a DayScheduleGroup; the other two kinds are a
// gap or a month header.
bool isDay(const TrayModel::ScheduleFeedItem& item)
{
    return std::holds_alternative<TrayModel::DayScheduleGroup>(item.row);
}

// A one-point hair line that stretches to fill the width it is given; `opacity` sets how strongly
// the primary colour shows.
ViewNode rule(double opacity)
{
    ViewNode line = shape("rectangle");
    line.foreground(Paint::primary(opacity)).frame(Frame{.height = 1, .maxWidth = kInfinity});
    return line;
}

// Red dot, line and time label marking the present moment inside today's column. It carries the
// scroll controller's now-rule id so that a scroll request can target it.
ViewNode nowRule(platform::Instant now)
{
    const std::string time = TimeDisplay::time()->format(now);
    ViewNode dot = shape("circle");
    dot.foreground(Paint::system("red")).frame(Frame{.width = 6, .height = 6});
    ViewNode line = shape("rectangle");
    line.foreground(Paint::system("red")).frame(Frame{.height = 1, .maxWidth = kInfinity});
    ViewNode label = text(time);
    label.font(Font{9.5, FontWeight::Semibold, FontDesign::Rounded, true}).foreground(Paint::system("red"));
    ViewNode row = hstack({std::move(dot), std::move(line), std::move(label)});
    row.alignment("center")
        .spacing(6)
        .padding(EdgeInsets::vertical(1))
        .withId(AgendaScrollController::kNowRuleId)
        .accessibilityLabel(platform::localization::localizedFormat("Now, %@", {time}));
    return row;
}

// A gap row: the period's text centred between two faint rules and cut to one line.
ViewNode emptyPeriodRow(const TrayModel::EmptyPeriod& gap)
{
    ViewNode label = text(gap.text);
    label.font(10, FontWeight::Medium, FontDesign::Rounded).foreground(Paint::tertiary()).lineLimit(1);
    ViewNode row = hstack({rule(0.08), std::move(label), rule(0.08)});
    row.alignment("center").spacing(8).padding(EdgeInsets::all(4));
    return row;
}

// A month header: bold title followed by a rule that takes the rest of the width.
ViewNode monthHeaderRow(const TrayModel::MonthHeader& header)
{
    ViewNode title = text(header.title);
    title.font(11.5, FontWeight::Bold).foreground(Paint::secondary());
    ViewNode row = hstack({std::move(title), rule(0.12)});
    row.alignment("center").spacing(8).padding(EdgeInsets{8, 4, 2, 4});
    return row;
}

// Shown in place of rows when the feed is empty and nothing else explains why.
ViewNode emptyState()
{
    ViewNode icon = symbol("calendar");
    icon.font(24).foreground(Paint::tertiary());
    ViewNode message = text(platform::localization::localized("No events scheduled"));
    message.font(12).foreground(Paint::tertiary());
    ViewNode stack = vstack({std::move(icon), std::move(message)});
    stack.alignment("center").spacing(6).frame(Frame{.maxWidth = kInfinity}).padding(EdgeInsets::vertical(32));
    return stack;
}

} // namespace

// The controller is created on every call, but the host's state stores only the first one, so the
// same controller and list survive across evaluations under `key`.
ScheduleAgendaView::Scrolling ScheduleAgendaView::scrolling(HostingView& host, const std::string& key)
{
    // The first evaluation's controller is kept; later ones are dropped unused.
    return {host.state<std::shared_ptr<AgendaScrollController>>(key, std::make_shared<AgendaScrollController>(host.loop()))
                ->get(),
            LazyVStack::kept(host, key)};
}

// Callbacks are copied into the controller on each evaluation, so the latest closures replace
// those of earlier bodies.
ViewNode ScheduleAgendaView::body(const Scrolling& scrolling, const EventViewContext& context, platform::Instant now,
                                  double viewportHeight) const
{
    AgendaScrollController& scroll = *scrolling.controller;
    scroll.onDayScrolledIntoView = onDayScrolledIntoView;
    scroll.onScrolledNearEnd = onScrolledNearEnd;
    // Holds the list only weakly, so a request that arrives after the list has gone does nothing;
    // any anchor other than "center" scrolls to the top.
    scroll.onScrollRequest = [weak = std::weak_ptr<LazyVStack>(scrolling.list)](
                                 const AgendaScrollController::ScrollRequest& request) {
        if (auto list = weak.lock())
            list->scrollTo(request.targetId,
                           request.anchor == "center" ? LazyVStack::Anchor::center : LazyVStack::Anchor::top);
    };
    // A null feed is treated as empty, so the controller and the row lambdas below always see a
    // valid vector.
    const TrayModel::ScheduleFeed shown =
        feedItems ? feedItems : std::make_shared<const std::vector<TrayModel::ScheduleFeedItem>>();
    const std::vector<TrayModel::ScheduleFeedItem>& feed = *shown;
    // Must run before rows are built, because the controller compares the new feed and dates with
    // what it last saw.
    scroll.sync(shown, selectedDate, requestedScrollDate);

    const auto calendar = platform::Calendar::current();
    auto daySection = [&](const TrayModel::DayScheduleGroup& group) {
        ViewNode dayLabel = text(group.dayLabel);
        dayLabel.font(9.5, FontWeight::Bold).foreground(Paint::secondary()).set("tracking", 0.3);
        ViewNode dateNumber = text(group.dateNumber);
        dateNumber.font(Font{18, FontWeight::Bold, FontDesign::Rounded, true}).foreground(Paint::primary());
        ViewNode label = vstack({std::move(dayLabel), std::move(dateNumber)});
        label.alignment("center").spacing(1).frame(Frame{.width = 32, .height = kGutterLabelHeight, .alignment = "top"}).padding(
            EdgeInsets{4, 0, 0, 0});
        ViewNode gutter = zstack({std::move(label)});
        gutter.alignment("top").frame(Frame{.width = 32, .maxHeight = kInfinity});

        ViewNode column = vstack();
        // Lazy: a dense day builds only the cards near the viewport.
        column.alignment("center").spacing(6).frame(Frame{.maxWidth = kInfinity}).set("lazy", true);
        // All-day events become cards at the top of the column as they are met; timed events are
        // collected and clustered after them.
        std::vector<TrayEvent> timed;
        for (const auto& event : group.events) {
            if (!event.isAllDay) {
                timed.push_back(event);
                continue;
            }
            EventCardView card{.event = event, .style = EventCardStyle::allDay};
            card.onSelect = [select = onSelectEvent, event] {
                if (select)
                    select(event);
            };
            card.onOpenUrl = onOpenUrl;
            card.onDelete = onDeleteEvent;
            card.onComplete = onCompleteTask;
            column.add(card.body(context));
        }
        const auto clusters = TimedEventCluster::cluster(timed);
        const bool isToday = calendar.isSameDay(group.date, now);
        // Index of the first cluster that starts after `now`. It stays at clusters.size() when
        // every cluster has already started, or when there are no clusters.
        std::size_t nowIndex = clusters.size();
        for (std::size_t i = 0; i < clusters.size(); ++i)
            if (clusters[i].startTime(now) > now) {
                nowIndex = i;
                break;
            }
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            // On today the now rule sits just above the first future cluster; for example, with
            // clusters at 9:00 and 14:00 and now at 11:00, it goes between them.
            if (isToday && i == nowIndex)
                column.add(nowRule(now));
            ClusterEventRowView row{.cluster = clusters[i],
                                    .onSelectEvent = onSelectEvent,
                                    .onJoinCall = onJoinCall,
                                    .onOpenUrl = onOpenUrl,
                                    .onRsvp = onRsvp,
                                    .onDeleteEvent = onDeleteEvent,
                                    .onCompleteTask = onCompleteTask};
            column.add(row.body(context));
        }
        // If nothing on today is still ahead (including a day with only all-day events), the now
        // rule closes the column; a day with no events gets none.
        if (isToday && nowIndex == clusters.size() && !group.events.empty())
            column.add(nowRule(now));
        return std::vector<ViewNode>{std::move(gutter), std::move(column)};
    };

    // A weak reference, so queued appearance and topmost callbacks do nothing once the controller
    // is gone.
    std::weak_ptr<AgendaScrollController> weak = scroll.weak_from_this();
    LazyVStack::Rows rows;
    rows.count = feed.size();
    rows.id = [&feed](std::size_t i) { return feed[i].id(); };
    // A day is estimated at 40 points per event, but never below the gutter: 3 events give 120,
    // while 0 or 1 event give 42. Gaps and headers are estimated at 22.
    rows.estimate = [&feed](std::size_t i) {
        if (auto* day = std::get_if<TrayModel::DayScheduleGroup>(&feed[i].row))
            return std::max(kGutterHeight, kEstimatedEventHeight * static_cast<double>(day->events.size()));
        return kEstimatedLineRowHeight;
    };
    // Only called for rows the list decides to build, near the viewport and its 100-point margin.
    rows.build = [&](std::size_t i) {
        const auto& item = feed[i];
        ViewNode row;
        if (auto* day = std::get_if<TrayModel::DayScheduleGroup>(&item.row)) {
            row = hstack(daySection(*day));
            // Hovering a day reports its date, and leaving reports none; the hover callback may be
            // empty.
            row.alignment("top").spacing(10).onHover([hover = onHoverDate, date = day->date](bool inside) {
                if (hover)
                    hover(inside ? std::optional<platform::Instant>(date) : std::nullopt);
            });
        } else if (auto* gap = std::get_if<TrayModel::EmptyPeriod>(&item.row)) {
            row = emptyPeriodRow(*gap);
        } else {
            row = monthHeaderRow(std::get<TrayModel::MonthHeader>(item.row));
        }
        // Tells the controller the row's id once the row appears, so it can react to days
        // scrolling into view and to the end of the feed coming near.
        row.onAppear([weak, id = item.id()] {
            if (auto self = weak.lock())
                self->rowAppeared(id);
        });
        return row;
    };
    rows.place = [&feed](ViewNode& row, const LazyVStack::BuiltRow& place) {
        if (!isDay(feed[place.index]) || row.children.empty() || row.children.front().children.empty())
            return;
        // The gutter spans the row: its label is held at the viewport's top
        // while the day scrolls past, but no lower than the row's end.
        const double offset =
            std::min(std::max(place.height - kGutterLabelHeight, 0.0), std::max(2 - place.minY, 0.0));
        // Worked example: a day row 200 high at minY −50 gives min(162, 52) = 52, which holds the
        // label at y 2. At minY −180 it gives min(162, 182) = 162, so the label stops at the row's
        // end. At minY 10 or lower on screen the offset is 0.
        row.children.front().children.front().set("offsetY", offset);
    };

    ViewNode stack = vstack();
    stack.alignment("leading").spacing(kMetrics.spacing).padding(EdgeInsets{kMetrics.paddingTop, 2, kMetrics.paddingBottom, 12}).set("lazy", true);
    // When the feed is empty the stack holds only this placeholder, or nothing at all if the empty
    // state is explained elsewhere.
    if (feed.empty() && !isExplainedElsewhere)
        stack.add(emptyState());
    ViewNode list = scrolling.list->body(std::move(stack), rows, kMetrics, viewportHeight);
    list.withId(scrollSpace).set("coordinateSpace", std::string(scrollSpace)).set("showsIndicators", true);
    // Repeats the controller's last scroll request on the node, so the view layer can apply the
    // same target, anchor and animation.
    if (const auto& last = scroll.lastScrollRequest())
        list.set("scrollTarget", last->targetId).set("scrollAnchor", last->anchor).set("scrollAnimated", last->animated);
    list.onAppear([weak] {
        if (auto self = weak.lock())
            self->appear();
    });

    // The topmost day: the first built day row whose centre lies in the
    // window near the viewport's top. Heard after this layout, as a
    // toolkit reports preferences after it lays out.
    std::string topmost;
    // Example: a day row at minY −10 that is 60 high has its probe at 20, which lies inside [−20,
    // 80), so it wins unless an earlier built day row already qualified.
    for (const auto& place : scrolling.list->builtRows()) {
        const double probe = place.minY + place.height / 2;
        if (isDay(feed[place.index]) && probe >= kTopmostWindowTop && probe < kTopmostWindowBottom) {
            topmost = place.id;
            break;
        }
    }
    // Posted rather than called directly, so the controller is not changed during this body. It is
    // only sent when it differs from the current key, which stops repeated posts on every layout.
    if (!topmost.empty() && topmost != scroll.topmostItemKey())
        scroll.loop().post([weak, topmost] {
            if (auto self = weak.lock())
                self->publishTopmost(topmost);
        });
    ViewNode reader = group({std::move(list)});
    // Clears any hovered date when the agenda leaves the screen, since the row's hover-exit may
    // never fire.
    reader.onDisappear([hover = onHoverDate] {
        if (hover)
            hover(std::nullopt);
    });
    return reader;
}

} // namespace calvora
