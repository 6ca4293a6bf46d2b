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

platform::PerDateEnvironment<platform::DateFormatter> shortWeekdayFormatter([] {
    return platform::DateFormatter::withTemplate("EEE", platform::currentLocale(), platform::currentTimeZone());
});

ViewNode spacedHeading(const std::string& heading)
{
    return makeDayHeading(heading).padding(EdgeInsets{2, 0, 0, 0});
}

ViewNode emptyState(const WidgetCache& cache, const char* message)
{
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
        if (position != 0 || !calendar.isSameDay(day.day, now))
            heading = WidgetFormat::dayHeading(day.day, now);
        size_t taken = 0;
        for (const auto& event : day.events) {
            if (listed + taken >= kMediumEvents)
                return rows;
            if (heading) {
                rows.emplace_back(std::move(*heading));
                heading.reset();
            }
            rows.emplace_back(event);
            ++taken;
        }
        listed += day.events.size();
    }
    return rows;
}

ViewNode makeAgendaMediumView(const WidgetCache& cache, platform::Instant now)
{
    ViewNode dateColumn = vstack({makeDayHeading(platform::text::uppercased(shortWeekdayFormatter.get()->format(now))),
                                  text(dayOfMonthText(now)).font(30, FontWeight::Semibold)})
                              .alignment("leading")
                              .spacing(0)
                              .frame(Frame{.width = 58, .alignment = "leading"});

    ViewNode list = vstack().alignment("leading").spacing(5);
    auto days = cache.byDay(now);
    if (days.empty()) {
        list.add(emptyState(cache, "Nothing left today"));
    } else {
        for (const auto& row : agendaMediumRows(days, now))
            list.add(std::holds_alternative<std::string>(row) ? spacedHeading(std::get<std::string>(row))
                                                              : makeEventCard(std::get<CachedEvent>(row), false, 11.5));
    }
    list.add(spacer(0));

    ViewNode row = hstack({std::move(dateColumn), std::move(list), spacer(0)}).alignment("top").spacing(10);
    return vstack({makeWidgetHeader(WidgetHeader::month(now)), std::move(row)}).alignment("leading").spacing(6);
}

ViewNode makeAgendaLargeView(const WidgetCache& cache, platform::Instant now)
{
    ViewNode view = vstack({makeWidgetHeader(WidgetHeader::month(now))}).alignment("leading").spacing(6);
    auto days = cache.byDay(now);
    if (days.empty())
        view.add(emptyState(cache, "Nothing in the next few days"));
    for (size_t d = 0; d < days.size() && d < kLargeDays; ++d) {
        view.add(spacedHeading(WidgetFormat::dayHeading(days[d].day, now)));
        for (size_t e = 0; e < days[d].events.size() && e < kLargeEventsPerDay; ++e)
            view.add(makeEventCard(days[d].events[e], true, 12.5));
    }
    view.add(spacer(0));
    return view;
}

} // namespace calvora
