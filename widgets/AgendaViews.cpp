/*
 * Builds the Agenda widget's view trees from a snapshot and an instant. The medium view pairs a
 * weekday-and-date column with a list of at most two events, whose rows agendaMediumRows works
 * out. The large view lists up to three days of up to three events, each day under its heading.
 * Both fall back to an empty-state message, which says the calendars are silenced by Focus when
 * the snapshot is marked so.
 */
#include "widgets/AgendaViews.h"

#include "CalvoraHelperLib/Widgets/WidgetFormat.h"
#include "Platform/Calendar.h"
#include "Platform/DateFormatter.h"
#include "Platform/Localization.h"
#include "Platform/Text.h"
#include "widgets/WidgetBlocks.h"

namespace calvora {

namespace {

using platform::localization::localized;
using namespace platform::ui;

constexpr size_t kMediumEvents = 2;
constexpr size_t kLargeDays = 3;
constexpr size_t kLargeEventsPerDay = 3;

// The formatter is built by the factory from the current locale and time zone; the medium view
// upper-cases the short weekday it yields.
platform::PerDateEnvironment<platform::DateFormatter> shortWeekdayFormatter([] {
    return platform::DateFormatter::withTemplate("EEE", platform::currentLocale(), platform::currentTimeZone());
});

ViewNode spacedHeading(const std::string& heading)
{
    ViewNode node = makeDayHeading(heading);
    // Two points of top padding set each heading off from the row above it.
    node.padding(EdgeInsets{2, 0, 0, 0});
    return node;
}

ViewNode emptyState(const WidgetCache& cache, const char* message)
{
    // The Focus message wins over the caller's message whenever the snapshot is marked silenced.
    if (cache.isSilencedByFocus)
        return makeEmptyState(localized("Silenced by Focus"), "moon.fill");
    return makeEmptyState(localized(message), "calendar");
}

} // namespace

std::vector<AgendaRow> agendaMediumRows(const std::vector<DayGroup>& days, platform::Instant now)
{
    const auto calendar = platform::Calendar::current();
    std::vector<AgendaRow> rows;
    size_t listed = 0;
    for (size_t position = 0; position < days.size(); ++position) {
        if (listed >= kMediumEvents)
            break;
        const auto& day = days[position];
        std::optional<std::string> heading;
        // Only a first day that is today goes without a heading. For example, today with one event
        // and tomorrow with three give the rows: event, tomorrow's heading, event.
        if (position != 0 || !calendar.isSameDay(day.day, now))
            heading = WidgetFormat::dayHeading(day.day, now);
        size_t taken = 0;
        for (const auto& event : day.events) {
            // Stops as soon as two events are listed, so a later day's heading is never added
            // without an event under it.
            if (listed + taken >= kMediumEvents)
                return rows;
            // The heading goes in just before the day's first event, so a day with no events adds
            // no heading.
            if (heading) {
                rows.emplace_back(std::move(*heading));
                heading.reset();
            }
            rows.emplace_back(event);
            ++taken;
        }
        // Counts every event of the day, not only those taken; a day that was cut short has
        // already returned.
        listed += day.events.size();
    }
    return rows;
}

ViewNode makeAgendaMediumView(const WidgetCache& cache, platform::Instant now)
{
    ViewNode dateColumn = stackOf(kind::vstack,
        makeDayHeading(platform::text::uppercased(shortWeekdayFormatter.get()->format(now))),
        text(dayOfMonthText(now)).font(30, FontWeight::Semibold));
    dateColumn.alignment("leading").spacing(0).frame(Frame{.width = 58, .alignment = "leading"});

    ViewNode list = vstack();
    list.alignment("leading").spacing(5);
    // Two events at most come from the first two days.
    auto days = cache.byDay(now, kMediumEvents, kMediumEvents);
    if (days.empty()) {
        list.add(emptyState(cache, "Nothing left today"));
    } else {
        for (const auto& row : agendaMediumRows(days, now))
            list.add(std::holds_alternative<std::string>(row) ? spacedHeading(std::get<std::string>(row))
                                                              : makeEventCard(std::get<CachedEvent>(row), false, 11.5));
    }
    list.add(spacer(0));

    ViewNode row = stackOf(kind::hstack, std::move(dateColumn), std::move(list), spacer(0));
    row.alignment("top").spacing(10);
    ViewNode view = stackOf(kind::vstack, makeWidgetHeader(WidgetHeader::month(now)), std::move(row));
    view.alignment("leading").spacing(6);
    return view;
}

ViewNode makeAgendaLargeView(const WidgetCache& cache, platform::Instant now)
{
    ViewNode view = stackOf(kind::vstack, makeWidgetHeader(WidgetHeader::month(now)));
    view.alignment("leading").spacing(6);
    auto days = cache.byDay(now, kLargeDays, kLargeEventsPerDay);
    if (days.empty())
        view.add(emptyState(cache, "Nothing in the next few days"));
    for (const auto& day : days) {
        // Unlike the medium list, today also gets a heading here.
        view.add(spacedHeading(WidgetFormat::dayHeading(day.day, now)));
        for (const auto& event : day.events)
            view.add(makeEventCard(event, true, 12.5));
    }
    view.add(spacer(0));
    return view;
}

} // namespace calvora
