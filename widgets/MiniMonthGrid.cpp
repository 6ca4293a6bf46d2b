#include "widgets/MiniMonthGrid.h"

#include "CalvoraHelperLib/Widgets/WidgetFormat.h"
#include "Platform/Localization.h"
#include "widgets/WidgetBlocks.h"

#include <cmath>
#include <limits>

namespace calvora {

namespace {

using namespace platform::ui;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

Paint clear()
{
    return Paint::rgb(platform::Color{0, 0, 0, 0});
}

ViewNode dot(Paint fill, double size)
{
    return shape("circle").foreground(std::move(fill)).frame(Frame{.width = size, .height = size});
}

} // namespace

std::vector<std::string> MiniMonthGrid::weekdaySymbols(const platform::Calendar& calendar)
{
    auto symbols = calendar.veryShortWeekdaySymbols();
    const int first = calendar.firstWeekday();
    if (symbols.size() != 7 || first < 1 || first > 7)
        return symbols;
    std::vector<std::string> rotated(symbols.begin() + (first - 1), symbols.end());
    rotated.insert(rotated.end(), symbols.begin(), symbols.begin() + (first - 1));
    return rotated;
}

std::vector<platform::Instant> MiniMonthGrid::days(const platform::Calendar& calendar, platform::Instant now)
{
    auto parts = calendar.parts(now);
    if (!parts)
        return {};
    auto first = calendar.date(platform::DateParts{parts->year, parts->month, 1, 0, 0, 0});
    if (!first)
        return {};
    *first = calendar.startOfDay(*first);
    auto month = calendar.dateInterval(platform::CalendarUnit::month, *first);
    auto dayCount = month ? calendar.daysBetween(month->start, month->end) : std::nullopt;
    if (!dayCount || *dayCount <= 0)
        return {};
    const long long lead = (calendar.weekday(*first) - calendar.firstWeekday() + 7) % 7;
    const long long cells = 7 * ((*dayCount + lead + 6) / 7);
    std::vector<platform::Instant> shown;
    shown.reserve(static_cast<size_t>(cells));
    for (long long index = 0; index < cells; ++index)
        if (auto day = calendar.addingDays(*first, index - lead))
            shown.push_back(*day);
    return shown;
}

ViewNode MiniMonthGrid::cell(platform::Instant day, int dayNumber, bool isToday, bool inMonth) const
{
    Paint numberColour = isToday   ? Paint::rgb(platform::Color::white())
                         : inMonth ? Paint::primary()
                                   : Paint::secondary(0.5);
    const double side = numeralSize * 1.9;
    ViewNode number = text(platform::localization::localizedFormat("%lld", {std::int64_t{dayNumber}}))
                          .font(numeralSize, isToday ? FontWeight::Semibold : FontWeight::Regular)
                          .foreground(numberColour)
                          .frame(Frame{.width = side, .height = side, .alignment = "center"})
                          .background(shape("circle").foreground(isToday ? Metrics::accent() : clear()));

    ViewNode dots = hstack().alignment("center").spacing(1.5);
    int position = 0;
    for (const auto& colour : cache.dots(day))
        dots.add(dot(Paint::rgb(colour), dotSize).withId("dot:" + std::to_string(position++)));
    if (position == 0)
        dots.add(dot(clear(), dotSize));

    return vstack({std::move(number), std::move(dots)})
        .alignment("center")
        .spacing(1.5)
        .frame(Frame{.maxWidth = kInfinity, .alignment = "center"});
}

ViewNode MiniMonthGrid::body() const
{
    const auto calendar = platform::Calendar::current();
    const auto monthOfNow = calendar.parts(now);
    const auto dayKeys = WidgetFormat::dayKeyFormatter();

    ViewNode header = hstack().spacing(0);
    int position = 0;
    for (const auto& weekday : weekdaySymbols(calendar))
        header.add(text(weekday)
                       .font(8.5, FontWeight::Semibold)
                       .foreground(Paint::secondary())
                       .frame(Frame{.maxWidth = kInfinity})
                       .withId("weekday:" + std::to_string(position++)));

    ViewNode grid = vstack({std::move(header)}).alignment("center").spacing(rowSpacing);
    const auto shown = days(calendar, now);
    for (size_t start = 0; start < shown.size(); start += 7) {
        ViewNode row = hstack().spacing(0);
        for (size_t i = start; i < std::min(start + 7, shown.size()); ++i) {
            const auto day = shown[i];
            const auto parts = calendar.parts(day);
            const bool isToday = calendar.isSameDay(day, now);
            const bool inMonth = parts && monthOfNow && parts->month == monthOfNow->month;
            ViewNode dayView = cell(day, parts ? parts->day : 0, isToday, inMonth);
            const std::string id = "day:" + dayKeys->format(day);
            if (auto destination = cache.dayDestination(day)) {
                row.add(widgetLink(destination->string(), std::move(dayView)).withId(id));
            } else {
                dayView.withId(id);
                row.add(std::move(dayView));
            }
        }
        grid.add(std::move(row));
    }
    return grid;
}

} // namespace calvora
