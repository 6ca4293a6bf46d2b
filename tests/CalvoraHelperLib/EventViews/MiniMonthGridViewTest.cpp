/*
 * Checks the mini month calendar. grid() sets the displayed month, the selected date and the first
 * weekday, where 1 starts on Sunday and 2 on Monday in these cases. daysInMonthGrid(today) returns
 * whole weeks covering the month, and each item carries a date key, a day number, its date and
 * whether it is in the month. body(now) renders the weekday header and the cells. Each test pins
 * its locale and time zone, because week starts, keys and midnights depend on them.
 */
#include "CalvoraHelperLib/EventViews/MiniMonthGridView.h"
#include "Platform/DateEnvironment.h"
#include "Platform/UI/ViewActions.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using calvora::testing::at;
namespace ui = platform::ui;

// The default selection is far from every tested month, so no cell looks selected unless a test
// says so.
MiniMonthGridView grid(std::string_view month, int firstWeekday, std::string_view selected = "2000-01-01T12:00:00Z")
{
    MiniMonthGridView view;
    view.displayedMonth = at(month);
    view.selectedDate = at(selected);
    view.firstWeekday = firstWeekday;
    return view;
}

TEST(MiniMonthGrid, WholeWeeksFromTheFirstWeekday)
{
    platform::ScopedDateEnvironment pin("en_US", "UTC");
    struct Case {
        const char* month;
        int firstWeekday;
        size_t cells;
        const char* firstKey;
        const char* lastKey;
        size_t daysInMonth;
    };
    // February 2026 begins on a Sunday and has 28 days, so a Sunday start fills exactly four weeks
    // with no padding. A Monday start needs six lead days, giving 35 cells. November 2025 begins
    // on a Saturday: 6 lead days plus 30 days is 36, rounded up to 42.
    const Case cases[] = {
        {"2026-02-14T12:00:00Z", 1, 28, "2026-02-01", "2026-02-28", 28},
        {"2026-02-14T12:00:00Z", 2, 35, "2026-01-26", "2026-03-01", 28},
        {"2025-11-14T12:00:00Z", 1, 42, "2025-10-26", "2025-12-06", 30},
        {"2025-11-14T12:00:00Z", 2, 35, "2025-10-27", "2025-11-30", 30},
        {"2024-02-10T12:00:00Z", 1, 35, "2024-01-28", "2024-03-02", 29}, // a leap February
    };
    for (const auto& c : cases) {
        // Today is set far outside every tested month, so no cell is marked as today.
        auto items = grid(c.month, c.firstWeekday).daysInMonthGrid(at("2000-01-01T00:00:00Z"));
        ASSERT_EQ(items.size(), c.cells) << c.month << " " << c.firstWeekday;
        EXPECT_EQ(items.front().dateKey, c.firstKey);
        EXPECT_EQ(items.back().dateKey, c.lastKey);
        size_t inMonth = 0;
        for (const auto& item : items)
            inMonth += item.isCurrentMonth;
        EXPECT_EQ(inMonth, c.daysInMonth);
    }
}

// In en_GB weeks start on Monday. A first weekday outside 1 to 7 falls back to the locale's own
// start, so the grid and header match weekday 2.
TEST(MiniMonthGrid, OutOfRangeFirstWeekdayIsTheCalendarsOwn)
{
    platform::ScopedDateEnvironment pin("en_GB", "UTC"); // weeks start on Monday
    for (int weekday : {0, 8, -3}) {
        EXPECT_EQ(grid("2026-02-14T12:00:00Z", weekday).daysInMonthGrid(0),
                  grid("2026-02-14T12:00:00Z", 2).daysInMonthGrid(0))
            << weekday;
        EXPECT_EQ(MiniMonthLayout::weekdaySymbols(weekday, platform::Locale("en_GB")),
                  (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
    }
}

TEST(MiniMonthLayout, HeaderAndLeadDays)
{
    platform::ScopedDateEnvironment pin("en_US", "UTC");
    platform::Locale english("en_US");
    EXPECT_EQ(MiniMonthLayout::weekdaySymbols(1, english), (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
    EXPECT_EQ(MiniMonthLayout::weekdaySymbols(2, english), (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
    // 1 November 2025 is a Saturday: six cells come before it from Sunday, and five from Monday.
    EXPECT_EQ(MiniMonthLayout::leadDays(at("2025-11-01T12:00:00Z"), 1, english), 6); // a Saturday
    EXPECT_EQ(MiniMonthLayout::leadDays(at("2025-11-01T12:00:00Z"), 2, english), 5);
    EXPECT_EQ(MiniMonthLayout::leadDays(at("2026-02-01T12:00:00Z"), 1, english), 0); // a Sunday
}

TEST(MiniMonthGrid, TodaySelectionAndDotsOnTheCells)
{
    platform::ScopedDateEnvironment pin("en_US", "America/New_York");
    // Today is 30 November (a trailing day when December is shown), selected 2 December.
    MiniMonthGridView view = grid("2025-12-10T12:00:00-05:00", 1, "2025-12-02T23:30:00-05:00");
    // Today is 30 November, shown as a lead cell, and the selection is 2 December. At 23:30 in New
    // York that date is still the 2nd locally, though it is already the 3rd in UTC.
    const auto red = platform::Color::fromRGB24(0xff0000);
    // Six dots on 2 December check that a cell shows at most four.
    view.densityDots = {{"2025-12-02", {red, red, red, red, red, red}}, {"2025-11-30", {red}}};
    std::vector<platform::Instant> chosen;
    view.onSelectDate = [&](platform::Instant date) { chosen.push_back(date); };
    const double now = at("2025-11-30T23:59:00-05:00");
    ui::ViewNode tree = view.body(now);

    EXPECT_EQ(ui::texts(*ui::find(tree, {.kind = "hstack"})),
              (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
    struct Case {
        const char* key;
        std::string numberColour;
        ui::FontWeight weight;
        size_t fills; // circles behind the number
        size_t visibleDots;
    };
    const Case cases[] = {
        {"2025-11-30", "system:white", ui::FontWeight::Bold, 1, 1},  // today, dimmed month but white
        {"2025-12-02", "system:blue", ui::FontWeight::Bold, 2, 4},   // selected: disc and ring; four of six dots
        {"2025-12-03", "primary", ui::FontWeight::Medium, 0, 0},
        {"2026-01-03", "secondary@0.4", ui::FontWeight::Medium, 0, 0},
    };
    for (const auto& c : cases) {
        const ui::ViewNode* cell = ui::find(tree, {.id = MiniMonthGridView::cellId(c.key)});
        ASSERT_NE(cell, nullptr) << c.key;
        // Each cell holds a mark, whose last child is the number and whose other children are
        // fills, above a row of dots.
        const ui::ViewNode& mark = cell->children.at(0).children.at(0);
        const ui::ViewNode& number = mark.children.back();
        EXPECT_EQ(number.foregroundValue->describe(), c.numberColour) << c.key;
        EXPECT_EQ(number.fontValue->weight, c.weight) << c.key;
        EXPECT_EQ(mark.children.size() - 1, c.fills) << c.key;
        const ui::ViewNode& dots = cell->children.at(0).children.at(1);
        size_t visible = 0;
        for (const auto& dot : dots.children)
            visible += dot.foregroundValue->describe() != "system:clear";
        EXPECT_EQ(visible, c.visibleDots) << c.key;
        EXPECT_GE(dots.children.size(), 1u) << "an empty day keeps one clear dot";
    }
    // "30" also appears for 30 December, so this relies on ui::click taking the first match in
    // tree order, which is 30 November.
    EXPECT_TRUE(ui::click(tree, {.text = "30"}));
    EXPECT_TRUE(ui::click(tree, {.id = "miniMonth:2025-12-02"}));
    // The selection callback gets local midnight of the clicked day, not the time of day that was
    // selected.
    EXPECT_EQ(chosen, (std::vector<platform::Instant>{at("2025-11-30T00:00:00-05:00"), at("2025-12-02T00:00:00-05:00")}));
}

// 29 March 2026 has only 23 hours in Berlin, yet each cell still holds one calendar day starting
// at local midnight.
TEST(MiniMonthGrid, DaysAcrossADaylightSavingChangeStayWhole)
{
    platform::ScopedDateEnvironment pin("de_DE", "Europe/Berlin");
    auto items = grid("2026-03-15T12:00:00+01:00", 2).daysInMonthGrid(0);
    ASSERT_EQ(items.size(), 42u); // 1 March 2026 is a Sunday: six lead days
    std::vector<std::string> lastWeek;
    for (size_t i = 28; i < 35; ++i)
        lastWeek.push_back(items[i].dateKey + "/" + items[i].dayNumber);
    EXPECT_EQ(lastWeek, (std::vector<std::string>{"2026-03-23/23", "2026-03-24/24", "2026-03-25/25", "2026-03-26/26",
                                                  "2026-03-27/27", "2026-03-28/28", "2026-03-29/29"}))
        << "the week of the change";
    EXPECT_EQ(items[34].date, at("2026-03-29T00:00:00+01:00"));
    // With a Sunday start there are no lead days, and 31 days end on Tuesday 31 March, so the last
    // row runs to Saturday 4 April.
    auto april = grid("2026-03-15T12:00:00+01:00", 1).daysInMonthGrid(0);
    EXPECT_EQ(april.back().dateKey, "2026-04-04");
}

} // namespace
} // namespace calvora
