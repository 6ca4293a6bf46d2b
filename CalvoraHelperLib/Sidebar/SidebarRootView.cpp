/*
 * Builds the sidebar's view tree from the model's current state on each call. sidebarRootView
 * picks a layout by view mode and wraps it in a card with fill, rounded clip and border. The
 * mini-month layout stacks the header row, an optional month grid and the agenda sized to the
 * host's grid height; the week and day containers keep their header height in host state keyed by
 * container id. Buttons and list callbacks capture a raw model pointer and call back into the
 * model, and SidebarEventActions turns event actions into host actions through onAction, so the
 * model must outlive the built tree.
 */
#include "CalvoraHelperLib/Sidebar/SidebarRootView.h"

#include "CalvoraHelperLib/EventViews/MiniMonthGridView.h"
#include "CalvoraHelperLib/MenuBar/CalendarFilterMenuView.h"
#include "CalvoraHelperLib/Sidebar/DayFocusedEventsList.h"
#include "CalvoraHelperLib/Sidebar/SidebarHeaders.h"
#include "CalvoraHelperLib/MenuBar/ScheduleAgendaView.h"
#include "CalvoraHelperLib/Sidebar/SidebarSettingsMenuView.h"
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "HelperUI/HexColor.h"
#include "Platform/Localization.h"

#include <algorithm>
#include <limits>

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Days asked for beyond the agenda's last row when it comes into view.
constexpr double kLoadMoreSeconds = 7776000; // 90 days
constexpr double kCornerRadius = 10;
// The card's width in the window; the grid lays its cards out in it.
constexpr double kContentWidth = 324;

Paint cardFill(const SidebarModel& model)
{
    // A transparent card gets the primary colour at low opacity, 0.08 in dark mode and 0.05 in
    // light; an opaque card gets a fixed colour for each appearance.
    if (model.transparentBackground())
        return Paint::primary(model.isDarkMode() ? 0.08 : 0.05);
    return Paint::rgb(colorFromStrictHex(model.isDarkMode() ? "#202124" : "#f1f3f4"));
}

// An icon-only button: the localized title serves as tooltip and label, and a disabled button also
// dims its icon to tertiary.
ViewNode monthButton(const char* title, const char* symbolName, bool enabled, std::function<void()> action)
{
    ViewNode icon = symbol(symbolName);
    icon.font(11, FontWeight::Semibold).foreground(enabled ? Paint::secondary() : Paint::tertiary());
    ViewNode node = button("", std::move(action), {std::move(icon)});
    node.help(localized(title)).style("plain").frame(Frame{.width = 20, .height = 20}).disabled(!enabled);
    node.label = localized(title);
    node.set("animation", std::string("easeInOut(0.2)"));
    return node;
}

ViewNode headerRow(SidebarModel& model)
{
    // Raw pointer for the closures below; they do not own the model.
    SidebarModel* m = &model;
    const bool schedule = model.isScheduleTimeframe();

    ViewNode title = text(TrayFormatters::current()->monthYearFormatter.format(model.displayedMonthDate()));
    title.font(13.5, FontWeight::Bold).foreground(Paint::primary());
    // Only in the schedule timeframe is the title a button, and tapping it snaps selection and
    // month back to the host's range.
    if (schedule) {
        ViewNode titleButton = button("", [m] { m->syncToGCalRange(); }, {std::move(title)});
        titleButton.help(localized("Match Google Calendar")).style("plain");
        titleButton.set("animation", std::string("easeInOut(0.2)"));
        title = std::move(titleButton);
    }
    title.withId("sidebarMonthTitle");

    const bool collapsed = model.isCalendarCollapsed();
    ViewNode chevron = symbol(collapsed ? "chevron.right" : "chevron.down");
    chevron.font(10, FontWeight::Bold).foreground(Paint::secondary());
    ViewNode collapse = button("", [m] { m->toggleCalendarCollapse(); }, {std::move(chevron)});
    collapse.withId("sidebarCollapse")
        .help(localized(collapsed ? "Expand Calendar" : "Collapse Calendar"))
        .style("plain")
        .set("animation", std::string("spring(0.3,0.85,0)"));

    ViewNode left = hstack({std::move(title), std::move(collapse)});
    left.spacing(5);

    ViewNode right = hstack({});
    right.spacing(4);
    // Month steps appear only in the schedule timeframe, each disabled at its bound.
    if (schedule) {
        right.add(monthButton("Previous Month", "chevron.left", model.canStepToPreviousMonth(),
                              [m] { m->previousMonth(); }).withId("sidebarPreviousMonth"));
        right.add(monthButton("Next Month", "chevron.right", model.canStepToNextMonth(),
                              [m] { m->nextMonth(); }).withId("sidebarNextMonth"));
    }
    right.add(CalendarFilterMenuView{model.trayModel()}.body());
    // The settings menu's refresh sends "sidebarRefresh" through a fresh SidebarEventActions.
    right.add(SidebarSettingsMenuView{model.trayModel(), [m] { SidebarEventActions{*m}.refresh(); }}.body());

    ViewNode row = hstack({std::move(left), spacer(), std::move(right)});
    row.withId("sidebarHeader")
        .alignment("center")
        .padding(EdgeInsets{0, 12, 0, 12})
        .frame(Frame{.height = sidebarTitleRowHeight(model.gcalCardTop())});
    return row;
}

ViewNode miniMonthAndAgenda(SidebarModel& model, HostingView& host)
{
    SidebarModel* m = &model;
    // One now for grid and agenda, so both mark the same day as today.
    const platform::Instant now = model.trayModel().clock().now();
    ViewNode layout = vstack({headerRow(model)});
    layout.withId("sidebarAgendaLayout").alignment("center").spacing(0);

    // When collapsed, the grid and its divider are left out.
    if (!model.isCalendarCollapsed()) {
        MiniMonthGridView grid{
            .displayedMonth = model.displayedMonthDate(),
            .selectedDate = model.highlightedDate(),
            .densityDots = model.trayModel().densityDotsByDay(),
            .firstWeekday = model.firstWeekday(),
            .onSelectDate = [m](platform::Instant date) { m->selectDate(date); },
        };
        ViewNode gridNode = grid.body(now);
        gridNode.padding(EdgeInsets{0, 6, 6, 6}).set("transition", std::string("opacity+move(top)"));
        layout.add(std::move(gridNode));
        layout.add(divider().withId("sidebarMiniMonthDivider"));
    }

    EventViewContext context;
    context.hover = host.hoverSource();
    const SidebarEventActions actions{model};
    ScheduleAgendaView agenda{
        .feedItems = std::make_shared<const std::vector<TrayModel::ScheduleFeedItem>>(model.visibleScheduleFeedItems()),
        .selectedDate = model.selectedDate(),
        .requestedScrollDate = model.requestedScrollDate(),
        .onDayScrolledIntoView = [m](platform::Instant date) { m->agendaDidScroll(date); },
        .onHoverDate = [m](std::optional<platform::Instant> date) { m->hoverScheduleDate(date); },
        .onScrolledNearEnd = [m](platform::Instant date) { m->requestMoreEvents(date + kLoadMoreSeconds); },
        .isExplainedElsewhere = false,
    };
    // Wires the six event callbacks before the body is built.
    actions.attach(agenda);
    // The agenda fills the card below the header and the mini month; the
    // card is as tall as the host's grid.
    const double viewport = std::max(model.gcalGridHeight() - estimatedHeight(layout), 0.0);
    // A host grid 600 high with 250 points above leaves a 350-point viewport; a taller layout
    // gives 0, never a negative height.
    layout.add(agenda.body(ScheduleAgendaView::scrolling(host, "sidebarAgenda"), context, now, viewport));
    return layout;
}

// The week/four-day and day layouts: header, divider, the selected day's
// list, a filler. The header height starts at 113 each time a container is
// newly shown; week and four-day share one container and its height.
ViewNode companionContainer(SidebarModel& model, HostingView& host, const char* id, ViewNode header)
{
    // Host state survives rebuilds under the container's id. The default 113 is what a header
    // reports for a card top of 64: title row max(64 - 8, 36) = 56, plus 57.
    auto headerHeight = host.state<double>(std::string(id) + ":headerHeight", 113);
    // The header's reported height; taking it re-evaluates once, then holds.
    headerHeight->set(SidebarHeaders::acceptedHeight(headerHeight->get(), header.number("reportedHeight").value_or(0)));
    // A header without a reported height yields 0, which acceptedHeight refuses; held 113 and
    // reported 113.3 stay at 113, while 121 is taken.
    EventViewContext context;
    context.hover = host.hoverSource();
    DayFocusedEventsList list{
        .model = model,
        .events = model.selectedDayEvents(),
        .date = model.selectedDate(),
        .headerHeight = headerHeight->get(),
        // Each container has its own grid: a newly shown one is laid out anew.
        .gridScrolling = DayTimeGridView::scrolling(host, std::string(id) + "/dayTimeGrid"),
    };
    // The list uses the held header height; the trailing zero spacer takes up leftover height.
    ViewNode container = vstack({std::move(header), divider(), list.body(context, kContentWidth, model.trayModel().clock().now()),
                                 spacer(0)});
    container.withId(id).alignment("center").spacing(0);
    return container;
}
} // namespace

double sidebarTitleRowHeight(double gcalCardTop)
{
    // A card top of 64 gives 56; any top of 44 or less gives the 36-point minimum.
    return std::max(gcalCardTop - 8, 36.0);
}

void SidebarEventActions::send(const char* action, const std::string& payload) const
{
    // Without a sink the action is dropped.
    if (model.onAction)
        model.onAction(action, payload);
}

void SidebarEventActions::openEvent(const TrayEvent& event) const { send("sidebarOpenEvent", event.id); }

void SidebarEventActions::joinCall(const std::string& url, const std::string& accountId) const
{
    // Account id "a" and URL "u" give "a|u".
    send("sidebarJoinCall", accountId + "|" + url);
}

void SidebarEventActions::openUrl(const std::string& url, const std::string& accountId) const
{
    send("sidebarOpenUrl", accountId + "|" + url);
}

void SidebarEventActions::rsvp(const TrayEvent& event, const std::string& reply) const
{
    // Account id, event id and reply joined by colons.
    send("sidebarRsvp", event.accountId + ":" + event.id + ":" + reply);
}

void SidebarEventActions::deleteEvent(const TrayEvent& event) const
{
    send("sidebarDeleteEvent", event.accountId + ":" + event.id);
}

void SidebarEventActions::completeTask(const TrayEvent& event, bool completed) const
{
    send("sidebarCompleteTask", event.accountId + ":" + event.id + ":" + (completed ? "true" : "false"));
}

void SidebarEventActions::refresh() const { send("sidebarRefresh", ""); }

ViewNode sidebarRootView(SidebarModel& model, HostingView& host)
{
    ViewNode layout;
    // Week and four-day share the "weekCompanion" container, so switching between them keeps its
    // held header height and grid scroll.
    switch (model.viewMode()) {
    case SidebarViewMode::fantastical:
        layout = miniMonthAndAgenda(model, host);
        break;
    case SidebarViewMode::week:
    case SidebarViewMode::fourDay:
        layout = companionContainer(model, host, "weekCompanion", SidebarHeaders::weekScrubber(model));
        break;
    case SidebarViewMode::day:
        layout = companionContainer(model, host, "dayCompanion", SidebarHeaders::dayHeader(model));
        break;
    }
    ViewNode root = vstack({std::move(layout)});
    // The root takes all the space offered and centres the layout in it.
    root.withId("sidebarRoot").alignment("center").spacing(0).frame(
        Frame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = "center"});
    ViewNode fill = shape("roundedRectangle", kCornerRadius);
    fill.background(cardFill(model));
    root.background(std::move(fill));
    // Clipped to the fill's radius, so content does not draw past the rounded corners.
    root.set("clipShape", std::string("roundedRectangle")).set("cornerRadius", kCornerRadius);
    ViewNode border = shape("roundedRectangle", kCornerRadius);
    // The border is stronger on a transparent card, 0.35 against 0.2.
    border.foreground(Paint::system("separatorColor", model.transparentBackground() ? 0.35 : 0.2))
        .set("lineWidth", 1.0)
        .set("strokeInside", false);
    root.overlay(std::move(border));
    return root;
}

} // namespace calvora
