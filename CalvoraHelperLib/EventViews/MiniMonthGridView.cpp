/*
 * Lays out one month as whole weeks of day cells starting on the chosen first weekday, under a
 * header of very short weekday symbols. daysInMonthGrid lists the closing days of the previous
 * month, every day of the displayed month, and then days after it until the last week is full. It
 * marks each day as in the month, today or selected. body turns each day into a button showing its
 * number, today and selection marks, and up to four colour dots looked up by the day's date key. A
 * first weekday outside 1–7 means the current calendar's own.
 */
#include "CalvoraHelperLib/EventViews/MiniMonthGridView.h"

#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"

#include <algorithm>
#include <cmath>

namespace calvora {

namespace ui = platform::ui;
using ui::Paint;

namespace MiniMonthLayout {

// Only 1 through 7 are taken as given; 0 or 8, for example, fall back to the current calendar's
// first weekday.
int resolvedFirstWeekday(int firstWeekday)
{
    return firstWeekday >= 1 && firstWeekday <= 7 ? firstWeekday : platform::Calendar::current().firstWeekday();
}

std::vector<std::string> weekdaySymbols(int firstWeekday, const platform::Locale& locale)
{
    std::vector<std::string> symbols =
        platform::Calendar(locale, platform::currentTimeZone()).veryShortWeekdaySymbols();
    // If the locale does not yield exactly seven symbols, they are returned unrotated, so the
    // rotation offset can never pass the end.
    if (symbols.size() != 7)
        return symbols;
    // With first weekday 2, the second symbol moves to the front and the first goes last.
    std::rotate(symbols.begin(), symbols.begin() + (resolvedFirstWeekday(firstWeekday) - 1), symbols.end());
    return symbols;
}

int leadDays(platform::Instant of, int firstWeekday, const platform::Locale& locale)
{
    int weekday = platform::Calendar(locale, platform::currentTimeZone()).weekday(of);
    // Adding 7 keeps the difference non-negative before the modulo: weekday 1 with first weekday 2
    // gives (1 − 2 + 7) % 7 = 6 leading days.
    return (weekday - resolvedFirstWeekday(firstWeekday) + 7) % 7;
}

} // namespace MiniMonthLayout

namespace {

// The user's calendar with the resolved first weekday.
platform::Calendar gridCalendar(int firstWeekday)
{
    platform::Calendar calendar = platform::Calendar::current();
    calendar.setFirstWeekday(MiniMonthLayout::resolvedFirstWeekday(firstWeekday));
    return calendar;
}

ui::ViewNode circle(double size, Paint fill)
{
    return ui::shape("circle").foreground(std::move(fill)).frame(ui::Frame{.width = size, .height = size});
}

} // namespace

std::vector<DayGridItem> MiniMonthGridView::daysInMonthGrid(platform::Instant now) const
{
    const platform::Calendar calendar = gridCalendar(firstWeekday);
    // A month interval the calendar cannot form yields an empty grid.
    auto month = calendar.dateInterval(platform::CalendarUnit::month, displayedMonth);
    if (!month)
        return {};
    const platform::Instant monthStart = month->start;
    // Today and the selection are reduced to day starts and later compared with isSameDay, so
    // their times of day do not matter.
    const platform::Instant today = calendar.startOfDay(now);
    const platform::Instant selected = calendar.startOfDay(selectedDate);

    std::vector<platform::Instant> dates;
    std::vector<bool> inMonth;
    // Keeps dates and inMonth in step: a day that cannot be formed is skipped in both vectors.
    auto append = [&](std::optional<platform::Instant> date, bool current) {
        if (!date)
            return; // a day the calendar cannot form is left out
        dates.push_back(*date);
        inMonth.push_back(current);
    };
    // For a month starting on weekday 4 with first weekday 2 this gives 2 leading days; the loop
    // adds them oldest first.
    const int lead = (calendar.weekday(monthStart) - MiniMonthLayout::resolvedFirstWeekday(firstWeekday) + 7) % 7;
    for (int d = lead; d >= 1; --d)
        append(calendar.addingDays(monthStart, -d), false);
    // If the day count cannot be computed, 30 days are assumed.
    const long long days = calendar.daysBetween(month->start, month->end).value_or(30);
    for (long long i = 0; i < days; ++i)
        append(calendar.addingDays(monthStart, i), true);
    // Pads from the last appended date to a multiple of 7: 2 leading days plus 31 month days make
    // 33 cells, so 2 trailing days follow, giving 35. A grid already made of whole weeks gets
    // none, so the number of rows varies with the month.
    if (!dates.empty() && dates.size() % 7 != 0) {
        const platform::Instant last = dates.back();
        const size_t trailing = 7 - dates.size() % 7;
        for (size_t i = 1; i <= trailing; ++i)
            append(calendar.addingDays(last, static_cast<long long>(i)), false);
    }

    const auto formatters = TrayFormatters::current();
    std::vector<DayGridItem> items;
    items.reserve(dates.size());
    for (size_t i = 0; i < dates.size(); ++i) {
        DayGridItem item;
        item.date = dates[i];
        item.isCurrentMonth = inMonth[i];
        item.isToday = calendar.isSameDay(dates[i], today);
        item.isSelected = calendar.isSameDay(dates[i], selected);
        // The date key is used both to look up densityDots and to build the cell's id, so both
        // must use the shared formatter's format.
        item.dateKey = formatters->dateFormatter.format(dates[i]);
        auto parts = calendar.parts(dates[i]);
        // If the date's parts cannot be read, the cell shows no number.
        item.dayNumber = parts ? std::to_string(parts->day) : "";
        items.push_back(std::move(item));
    }
    return items;
}

ui::ViewNode MiniMonthGridView::body(platform::Instant now) const
{
    ui::ViewNode header = ui::hstack().spacing(0).alignment("center");
    // Each symbol stretches to an equal share of the width, matching the cells' own unlimited
    // widths so the columns line up.
    for (const auto& name : MiniMonthLayout::weekdaySymbols(firstWeekday, platform::currentLocale()))
        header.add(ui::text(name)
                       .font(10.5, ui::FontWeight::Semibold)
                       .foreground(Paint::tertiary())
                       .frame(ui::Frame{.maxWidth = INFINITY}));

    auto cell = [&](const DayGridItem& item) {
        ui::ViewNode mark = ui::zstack();
        // Today gets a filled blue disc and a selected other day a pale one; a selected day also
        // gets a 24-point ring around the 20-point disc, so a selected today shows both.
        if (item.isToday)
            mark.add(circle(20, Paint::system("blue")));
        else if (item.isSelected)
            mark.add(circle(20, Paint::system("blue", 0.15)));
        if (item.isSelected)
            mark.add(circle(24, Paint::system("blue")).set("stroke", true).set("lineWidth", 1.2));
        // Precedence runs today, then selected, then in the month, then outside it, which is drawn
        // in faded secondary.
        Paint numberPaint = item.isToday            ? Paint::system("white")
                            : item.isSelected       ? Paint::system("blue")
                            : item.isCurrentMonth ? Paint::primary()
                                                    : Paint::secondary(0.4);
        mark.add(ui::text(item.dayNumber)
                     .font(11.5, item.isToday || item.isSelected ? ui::FontWeight::Bold : ui::FontWeight::Medium,
                           ui::FontDesign::Rounded)
                     .monospacedDigits()
                     .foreground(numberPaint));
        mark.frame(ui::Frame{.width = 26, .height = 24});

        ui::ViewNode dots = ui::hstack().spacing(2).alignment("center");
        auto found = densityDots.find(item.dateKey);
        // A day without dots gets one clear dot, and the 4-point frame keeps every cell the same
        // height.
        if (found == densityDots.end() || found->second.empty())
            dots.add(circle(3.5, Paint::system("clear")));
        else
            for (size_t i = 0; i < found->second.size() && i < 4; ++i)
                dots.add(circle(3.5, Paint::rgb(found->second[i])));
        dots.frame(ui::Frame{.height = 4});

        ui::ViewNode label = ui::vstack({std::move(mark), std::move(dots)}).spacing(2).alignment("center");
        label.set("contentShape", "rectangle").frame(ui::Frame{.width = 26, .height = 30});
        ui::ViewNode button = ui::button("", [date = item.date, onSelectDate = onSelectDate] {
            if (onSelectDate)
                onSelectDate(date);
        }, {std::move(label)});
        // The animation is set only when one is named.
        if (!selectAnimation.empty())
            button.set("animation", selectAnimation);
        return button.withId(cellId(item.dateKey)).style("plain").frame(ui::Frame{.maxWidth = INFINITY});
    };

    const auto items = daysInMonthGrid(now);
    ui::ViewNode weeks = ui::vstack().spacing(4).alignment("center");
    // Items go into rows of seven; the bound on items.size() stops a short final row from reading
    // past the end.
    for (size_t start = 0; start < items.size(); start += 7) {
        ui::ViewNode row = ui::hstack().spacing(0).alignment("center");
        for (size_t i = start; i < items.size() && i < start + 7; ++i)
            row.add(cell(items[i]));
        weeks.add(std::move(row));
    }
    return ui::vstack({std::move(header), std::move(weeks)})
        .spacing(6)
        .alignment("center")
        .padding(ui::EdgeInsets::horizontal(4));
}

} // namespace calvora
