/*
 * Builds the sidebar's two header variants: a week scrubber, with a date-range title over a strip
 * of day pills, and a day header, with a month title over a date badge, weekday, long date and
 * density dots. Both go through header(): a title row carrying the calendar-filter and settings
 * menus, stacked over a lower row dayScrubberHeight tall. The title row's height comes from
 * sidebarTitleRowHeight of the model's gcalCardTop, so both variants match. reportedHeight is one
 * point more than the stack's frame, and acceptedHeight decides when a reported height replaces
 * the held one. Day-pill taps call selectDate on the model.
 */
#include "CalvoraHelperLib/Sidebar/SidebarHeaders.h"

#include "CalvoraHelperLib/MenuBar/CalendarFilterMenuView.h"
#include "CalvoraHelperLib/Sidebar/SidebarRootView.h"
#include "CalvoraHelperLib/Sidebar/SidebarSettingsMenuView.h"
#include "Platform/DateEnvironment.h"
#include "Platform/DateFormatter.h"
#include "Platform/Text.h"

#include <cmath>
#include <limits>

namespace calvora {

using namespace platform::ui;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A new formatter is built on each call from the current locale and time zone. withPattern uses
// the fields exactly as given, while fromTemplate below lets the locale order them.
platform::DateFormatter pattern(std::string_view text)
{
    return platform::DateFormatter::withPattern(text, platform::currentLocale(), platform::currentTimeZone());
}

platform::DateFormatter fromTemplate(std::string_view text)
{
    return platform::DateFormatter::withTemplate(text, platform::currentLocale(), platform::currentTimeZone());
}

ViewNode circle(Paint fill, double size)
{
    ViewNode node = shape("circle");
    node.background(fill).frame(Frame{.width = size, .height = size});
    return node;
}

// Stroking inside keeps the 21-point ring within its frame, around the 19-point fill.
ViewNode ring(Paint stroke, double size)
{
    ViewNode node = shape("circle");
    node.foreground(stroke).frame(Frame{.width = size, .height = size}).set("lineWidth", 1.2).set("strokeInside", true);
    return node;
}

// Shows at most four dots; any beyond the fourth are dropped.
ViewNode dotRow(const std::vector<platform::Color>& dots, double size, double spacing)
{
    ViewNode row = hstack({});
    row.alignment("center").spacing(spacing);
    for (size_t i = 0; i < dots.size() && i < 4; ++i)
        row.add(circle(Paint::rgb(dots[i]), size));
    return row;
}

// The title row with the two menus, `t` high.
ViewNode titleRow(SidebarModel& model, ViewNode title)
{
    // The settings menu's callback keeps a pointer to the model and refreshes through
    // SidebarEventActions.
    SidebarModel* m = &model;
    ViewNode menus = hstack({CalendarFilterMenuView{model.trayModel()}.body(),
                             SidebarSettingsMenuView{model.trayModel(), [m] { SidebarEventActions{*m}.refresh(); }}.body()});
    menus.spacing(4);
    ViewNode row = hstack({std::move(title), spacer(), std::move(menus)});
    row.padding(EdgeInsets{0, 12, 0, 12}).frame(Frame{.height = sidebarTitleRowHeight(model.gcalCardTop())});
    return row;
}

ViewNode header(SidebarModel& model, ViewNode titleRow, ViewNode lowerRow, const char* id)
{
    ViewNode stack = vstack({std::move(titleRow), std::move(lowerRow)});
    stack.withId(id).spacing(0).frame(
        Frame{.height = sidebarTitleRowHeight(model.gcalCardTop()) + SidebarHeaders::dayScrubberHeight});
    // The reported height is one point more than the stack's own frame height.
    stack.set("reportedHeight", SidebarHeaders::reportedHeight(model.gcalCardTop()));
    return stack;
}

} // namespace

// Only the first and last days are read. Same year and month gives start month, start day, a dash,
// end day and the year. A month change adds the end month. A year change puts a year after each
// side. Month and day text is localized, but years come from to_string. An empty list, or a day
// the calendar cannot split, gives "".
std::string SidebarHeaders::weekRangeText(const std::vector<WeekDayItem>& days)
{
    if (days.empty())
        return "";
    const platform::Calendar calendar = platform::Calendar::current();
    const auto start = calendar.parts(days.front().date);
    const auto end = calendar.parts(days.back().date);
    if (!start || !end)
        return "";
    const auto month = pattern("MMM");
    const auto day = pattern("d");
    const std::string dash = " \u2013 ";
    const std::string startText = month.format(days.front().date) + " " + day.format(days.front().date);
    const std::string endDay = day.format(days.back().date);
    if (start->year != end->year)
        return startText + ", " + std::to_string(start->year) + dash + month.format(days.back().date) + " " + endDay +
               ", " + std::to_string(end->year);
    if (start->month != end->month)
        return startText + dash + month.format(days.back().date) + " " + endDay + ", " + std::to_string(end->year);
    return startText + dash + endDay + ", " + std::to_string(end->year);
}

double SidebarHeaders::reportedHeight(double gcalCardTop)
{
    return sidebarTitleRowHeight(gcalCardTop) + dayScrubberHeight + 1;
}

// Keeps the held height when the report is not positive (NaN included), is infinite, or lies
// within 0.5 point. Examples: held 90 with 90.4 reported stays 90; 92 reported gives 92.
double SidebarHeaders::acceptedHeight(double held, double reported)
{
    if (!(reported > 0) || !std::isfinite(reported) || std::abs(reported - held) <= 0.5)
        return held;
    return reported;
}

// Today gets a solid blue fill and a white number. A selected day that is not today gets a light
// blue fill and a blue number. Any selected day, today included, also gets the outer ring.
ViewNode SidebarHeaders::dayPill(SidebarModel& model, const WeekDayItem& item)
{
    const bool today = item.isToday, selected = item.isSelected;
    ViewNode letter = text(item.dayLetter);
    letter.font(9.5, FontWeight::Semibold).foreground(selected ? Paint::primary() : Paint::tertiary());

    ViewNode badge = zstack({});
    badge.alignment("center").frame(Frame{.width = 21, .height = 21});
    if (today)
        badge.add(circle(Paint::system("blue"), 19));
    else if (selected)
        badge.add(circle(Paint::system("blue", 0.15), 19));
    if (selected)
        badge.add(ring(Paint::system("blue"), 21));
    ViewNode number = text(item.dayNumber);
    number.font(10.5, today || selected ? FontWeight::Bold : FontWeight::Regular)
        .foreground(today ? Paint::system("white") : selected ? Paint::system("blue") : Paint::primary());
    badge.add(std::move(number));

    ViewNode dots = dotRow(item.dots, 3.5, 2.5);
    // A clear placeholder dot gives a pill without events the same dot row as pills that have
    // them.
    if (item.dots.empty())
        dots.add(circle(Paint::system("clear"), 3.5));
    dots.frame(Frame{.height = 4.5});

    ViewNode label = vstack({std::move(letter), std::move(badge), std::move(dots)});
    label.alignment("center").spacing(2).frame(Frame{.maxWidth = kInfinity});
    SidebarModel* m = &model;
    ViewNode pill = button("", [m, date = item.date] { m->selectDate(date); }, {std::move(label)});
    pill.withId("pill:" + item.id).style("plain").frame(Frame{.maxWidth = kInfinity});
    return pill;
}

ViewNode SidebarHeaders::weekScrubber(SidebarModel& model)
{
    ViewNode title = text(weekRangeText(model.currentWeekDays()));
    title.withId("weekRange").font(12.5, FontWeight::Bold).foreground(Paint::primary());
    ViewNode strip = hstack({});
    strip.withId("dayStrip").spacing(2).padding(EdgeInsets{0, 6, 0, 6}).frame(Frame{.height = dayScrubberHeight});
    // currentWeekDays is read a second time here, after building the title.
    for (const auto& item : model.currentWeekDays())
        strip.add(dayPill(model, item));
    return header(model, titleRow(model, std::move(title)), std::move(strip), "weekScrubber");
}

ViewNode SidebarHeaders::dayHeader(SidebarModel& model)
{
    const platform::Instant date = model.selectedDate();
    // "Today" follows the tray model's clock, not the system time.
    const bool today = platform::Calendar::current().isSameDay(date, model.trayModel().clock().now());
    const std::string dayNumber = pattern("d").format(date);

    ViewNode title = text(fromTemplate("yMMMM").format(date));
    title.withId("dayMonthTitle").font(13, FontWeight::Bold).foreground(Paint::primary());

    ViewNode badge = zstack({});
    badge.withId("dayBadge").alignment("center").frame(Frame{.width = 32, .height = 32});
    if (today) {
        badge.add(circle(Paint::system("blue"), 32));
    } else {
        badge.add(circle(Paint::system("blue", 0.15), 32));
        badge.add(ring(Paint::system("blue", 0.6), 32));
    }
    ViewNode number = text(dayNumber);
    number.font(14, FontWeight::Bold).foreground(today ? Paint::system("white") : Paint::system("blue"));
    badge.add(std::move(number));

    ViewNode weekday = text(platform::text::uppercased(pattern("EEEE").format(date)));
    weekday.withId("dayWeekday").font(11, FontWeight::Bold).foreground(today ? Paint::system("blue") : Paint::secondary());
    ViewNode longDate = text(fromTemplate("yMMMMd").format(date));
    longDate.withId("dayLongDate").font(11.5, FontWeight::Medium).foreground(Paint::tertiary());
    ViewNode texts = vstack({std::move(weekday), std::move(longDate)});
    texts.alignment("leading").spacing(2);

    ViewNode left = hstack({std::move(badge), std::move(texts)});
    left.spacing(10);
    ViewNode row = hstack({std::move(left), spacer()});
    row.withId("dayRow").spacing(10).padding(EdgeInsets{0, 12, 0, 12}).frame(Frame{.height = dayScrubberHeight});

    const auto& densities = model.trayModel().densityDotsByDay();
    // Density dots are keyed by the day-key text of the date in the current time zone. The capsule
    // is added only when that entry exists and is not empty.
    const auto found = densities.find(platform::DayKeyFormatter(platform::currentTimeZone()).format(date));
    if (found != densities.end() && !found->second.empty()) {
        ViewNode capsule = dotRow(found->second, 6.5, 4.5);
        capsule.withId("dayDots").padding(EdgeInsets{5, 9, 5, 9}).background(Paint::primary(0.08)).set("shape", std::string("capsule"));
        row.add(std::move(capsule));
    }
    return header(model, titleRow(model, std::move(title)), std::move(row), "dayHeader");
}

} // namespace calvora
