/*
 * Builds the Month widget's day grid as a view tree. `days` reads the month of `now` from the
 * calendar and lays it out in whole weeks. `body` puts a weekday header over rows of seven cells,
 * and `cell` draws one day's number over the density dots the snapshot holds for that day's date
 * key. The snapshot also decides which days become tappable links.
 */
#include "widgets/MiniMonthGrid.h"

#include "CalvoraHelperLib/EventViews/MiniMonthGridView.h"
#include "CalvoraHelperLib/Widgets/WidgetFormat.h"
#include "Platform/Localization.h"
#include "widgets/WidgetBlocks.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace calvora {

namespace {

using namespace platform::ui;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Fully transparent paint, used where a shape must take up space without showing.
Paint clear()
{
    return Paint::rgb(platform::Color{0, 0, 0, 0});
}

ViewNode dot(Paint fill, double size)
{
    ViewNode circle = shape("circle");
    circle.foreground(std::move(fill)).frame(Frame{.width = size, .height = size});
    return circle;
}

} // namespace

std::vector<std::string> MiniMonthGrid::weekdaySymbols(const platform::Calendar& calendar)
{
    return MiniMonthLayout::weekdaySymbols(calendar.firstWeekday(), calendar.locale());
}

// Worked out here rather than with the tray's month view, which also
// tracks a selected day: a widget timeline builds this grid for every entry,
// and one calendar reading per day keeps that cheap.
std::vector<DayGridItem> MiniMonthGrid::days(const platform::Calendar& calendar, platform::Instant now)
{
    const auto month = calendar.dateInterval(platform::CalendarUnit::month, now);
    const auto dayCount = month ? calendar.daysBetween(month->start, month->end) : std::nullopt;
    const auto today = calendar.parts(now);
    // A reading the calendar cannot give, or a month of zero or fewer days, yields an empty grid
    // rather than a partial one.
    if (!month || !dayCount || *dayCount <= 0 || !today)
        return {};
    // Counts the previous month's days that open the first week: a month starting on weekday 4
    // with first weekday 2 gives (4 − 2 + 7) % 7 = 2; adding 7 keeps the left side non-negative
    // before the modulo.
    const long long lead = (calendar.weekday(month->start) - calendar.firstWeekday() + 7) % 7;
    // Rounds the lead plus the month's days up to whole weeks: 31 days with a lead of 2 give 7 ×
    // ((31 + 2 + 6) / 7) = 35 cells.
    const long long cells = 7 * ((*dayCount + lead + 6) / 7);
    const auto dayKeys = WidgetFormat::dayKeyFormatter();
    std::vector<DayGridItem> shown;
    shown.reserve(static_cast<size_t>(cells));
    for (long long index = 0; index < cells; ++index) {
        // Index minus lead starts the walk `lead` days before the first, so cell 0 falls on the
        // first weekday; the last cells run past the month's end into the next month.
        auto date = calendar.addingDays(month->start, index - lead);
        auto parts = date ? calendar.parts(*date) : std::nullopt;
        if (!parts)
            continue; // a day the calendar cannot form is left out
        DayGridItem day;
        day.date = *date;
        // Only the month number is compared with today's; the neighbouring days all lie in the
        // adjacent months, whose numbers differ.
        day.isCurrentMonth = parts->month == today->month;
        day.isToday = parts->year == today->year && parts->month == today->month && parts->day == today->day;
        // The date key is what `cache.dots` and the cell ids use, formatted once per day.
        day.dateKey = dayKeys->format(*date);
        day.dayNumber = std::to_string(parts->day);
        shown.push_back(std::move(day));
    }
    return shown;
}

ViewNode MiniMonthGrid::cell(const DayGridItem& day) const
{
    std::int64_t dayNumber = 0;
    // Turns the stored text back into a number so it goes through the localized formatter; text
    // that does not parse leaves 0.
    std::from_chars(day.dayNumber.data(), day.dayNumber.data() + day.dayNumber.size(), dayNumber);
    Paint numberColour = day.isToday          ? Paint::rgb(platform::Color::white())
                         : day.isCurrentMonth ? Paint::primary()
                                              : Paint::secondary(0.5);
    // The number's square frame scales with the type: a numeral size of 8.5 gives a side of 16.15
    // points, which is also the size of today's accent circle.
    const double side = numeralSize * 1.9;
    ViewNode number = text(platform::localization::localizedFormat("%lld", {dayNumber}));
    number.font(numeralSize, day.isToday ? FontWeight::Semibold : FontWeight::Regular)
        .foreground(numberColour)
        .frame(Frame{.width = side, .height = side, .alignment = "center"})
        .background(shape("circle").foreground(day.isToday ? Metrics::accent() : clear()));

    ViewNode dots = hstack();
    dots.alignment("center").spacing(1.5);
    int position = 0;
    for (const auto& colour : cache.dots(day.dateKey))
        dots.add(dot(Paint::rgb(colour), dotSize).withId("dot:" + std::to_string(position++)));
    // A day without dots gets one clear dot, so its cell is as tall as cells with dots.
    if (position == 0)
        dots.add(dot(clear(), dotSize));

    ViewNode view = vstack();
    view.alignment("center").spacing(1.5).frame(Frame{.maxWidth = kInfinity, .alignment = "center"});
    view.children.reserve(2);
    view.add(std::move(number));
    view.add(std::move(dots));
    return view;
}

ViewNode MiniMonthGrid::body() const
{
    // One calendar serves both the header and the days, so both start from the same first weekday.
    const auto calendar = platform::Calendar::current();

    ViewNode header = hstack();
    header.spacing(0);
    int position = 0;
    for (const auto& weekday : weekdaySymbols(calendar))
        header.add(text(weekday)
                       .font(8.5, FontWeight::Semibold)
                       .foreground(Paint::secondary())
                       .frame(Frame{.maxWidth = kInfinity})
                       .withId("weekday:" + std::to_string(position++)));

    ViewNode grid = vstack();
    grid.alignment("center").spacing(rowSpacing);
    grid.add(std::move(header));
    const auto shown = days(calendar, now);
    // Rows are cut from the flat list seven at a time; `std::min` bounds the last row to the days
    // left.
    for (size_t start = 0; start < shown.size(); start += 7) {
        ViewNode row = hstack();
        row.spacing(0);
        for (size_t i = start; i < std::min(start + 7, shown.size()); ++i) {
            const auto& day = shown[i];
            ViewNode dayView = cell(day);
            std::string id = "day:" + day.dateKey;
            // A day becomes a link only when the snapshot gives a destination for it; either way
            // the id "day:" plus the date key goes on the outermost node.
            if (auto destination = cache.dayDestination(day.date, calendar)) {
                row.add(widgetLink(destination->string(), std::move(dayView)).withId(std::move(id)));
            } else {
                dayView.withId(std::move(id));
                row.add(std::move(dayView));
            }
        }
        grid.add(std::move(row));
    }
    return grid;
}

} // namespace calvora
