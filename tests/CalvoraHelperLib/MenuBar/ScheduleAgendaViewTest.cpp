// The popover's agenda as a lazy list: the initial jump and the now rule
// centred without any other change, only rows (and a dense day's cards) near
// the viewport built,
// loading more only when the last row is built after the list settled, the
// topmost day selecting the month's day, the gutter label held at the top,
// the popover's day click recorded with its animation, and a big calendar
// opened with its events copied once.
#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "Platform/UI/LazyVStack.h"
#include "Platform/UI/ViewActions.h"
#include "tests/CalvoraHelperLib/HeapUsage.h"
#include "tests/CalvoraHelperLib/MenuBar/MenuBarTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace calvora::testing {
namespace {

using namespace platform::ui;

std::string event(const std::string& id, const std::string& start, double hours = 1)
{
    const double startTime = at(start);
    return R"({"id":")" + id + R"(","accountId":"a","title":"Event )" + id + R"(","startTime":)" +
           std::to_string(static_cast<long long>(startTime * 1000)) + R"(,"endTime":)" +
           std::to_string(static_cast<long long>((startTime + hours * 3600) * 1000)) + "}";
}

// The key of the day `offset` days after today (2026-03-10).
std::string dayKey(int offset)
{
    return TrayFormatters::current()->dateFormatter.format(at("2026-03-10T00:00:00Z") + offset * 86400.0);
}

class ScheduleAgenda : public MenuBarFixture {
protected:
    ScheduleAgenda() { controller.create(transport); }

    // Events on days `first` … `last` (relative to today, 2026-03-10) at
    // 12:00; today also at 06:00, 07:00, 08:00 and 15:00 (now is 09:00).
    void open(int first, int last)
    {
        std::vector<std::string> events;
        for (int d = first; d <= last; ++d)
            events.push_back(event("d" + std::to_string(d), dayKey(d) + "T12:00:00Z"));
        for (const char* hour : {"06", "07", "08", "15"})
            events.push_back(event(std::string("t") + hour, std::string("2026-03-10T") + hour + ":00:00Z"));
        updateEvents(events);
        controller.showPopover();
        harness.loop.runUntilIdle();
    }
    const ViewNode& tree()
    {
        harness.loop.runUntilIdle();
        return controller.popover()->content->tree();
    }
    const ViewNode& list() { return *find(tree(), {.id = "scheduleScroll"}); }
    double offset() { return list().number("scrollOffset").value_or(-1); }
    std::vector<std::string> rowIds()
    {
        std::vector<std::string> ids;
        for (const auto& row : list().children.front().children)
            ids.push_back(row.id);
        return ids;
    }
    ActionResult act(const std::string& action, const std::string& value)
    {
        auto result = action == "choose" ? choose(tree(), {.id = "scheduleScroll"}, value)
                                         : scroll(tree(), {.id = "scheduleScroll"}, std::stod(value));
        harness.loop.runUntilIdle();
        return result;
    }
    std::vector<std::string> ensureRanges()
    {
        auto methods = takeMethods();
        std::erase_if(methods, [](const std::string& m) { return m != "tray.ensureRange"; });
        return methods;
    }
};

TEST_F(ScheduleAgenda, OpeningJumpsToTodayThenCentresTheNowRuleWithoutAnyOtherChange)
{
    open(-10, 40);
    EXPECT_EQ(list().string("scrollTarget"), "nowRule");
    EXPECT_EQ(list().string("scrollAnchor"), "center");
    const double centred = offset();
    advance(1);
    EXPECT_EQ(offset(), centred) << "a second later the list rests where the follow-up put it";

    // Where today's row at the top would be, and the now rule inside it.
    const ViewNode today = *find(list(), {.id = "2026-03-10"});
    const auto rule = estimatedFrame(today, "nowRule");
    ASSERT_TRUE(rule);
    const double visible = list().number("visibleHeight").value_or(0);
    ASSERT_GT(visible, 100);
    ASSERT_TRUE(act("choose", "2026-03-10"));
    const double todayTop = offset();
    EXPECT_DOUBLE_EQ(centred, todayTop + rule->minY + rule->height / 2 - visible / 2);
}

TEST_F(ScheduleAgenda, OnlyRowsNearTheViewportAreBuilt)
{
    open(-10, 300);
    const auto feedSize = tray.scheduleFeedItems().size();
    EXPECT_EQ(list().children.front().number("rowCount"), static_cast<double>(feedSize));
    const auto ids = rowIds();
    EXPECT_LT(ids.size(), 12u) << "a viewport's worth, not " << feedSize;
    EXPECT_NE(std::find(ids.begin(), ids.end(), "2026-03-10"), ids.end());
    EXPECT_EQ(find(list(), {.id = dayKey(200)}), nullptr);
    ASSERT_TRUE(act("choose", dayKey(200)));
    EXPECT_NE(find(list(), {.id = dayKey(200)}), nullptr);
    EXPECT_EQ(find(list(), {.id = "2026-03-10"}), nullptr) << "today's row left";
    EXPECT_LT(rowIds().size(), 12u);
    EXPECT_EQ(act("choose", "2025-01-01").error, "No row \"2025-01-01\"");
}

TEST_F(ScheduleAgenda, ADenseDayBuildsOnlyTheCardsNearTheViewport)
{
    // Today holds 96 short events, one every quarter hour; now is 09:00.
    std::vector<std::string> events;
    auto cardId = [](int q) { return std::string("a\x1Fq") + std::to_string(q); };
    for (int q = 0; q < 96; ++q) {
        char start[32];
        std::snprintf(start, sizeof start, "2026-03-10T%02d:%02d:00Z", q / 4, q % 4 * 15);
        events.push_back(event("q" + std::to_string(q), start, 1.0 / 6));
    }
    for (int d = 1; d <= 3; ++d)
        events.push_back(event("d" + std::to_string(d), dayKey(d) + "T12:00:00Z"));
    updateEvents(events);
    controller.showPopover();
    advance(0.3);
    auto cards = [&] {
        return findAll(list(), [](const ViewNode& n) { return n.id.find('\x1F') != std::string::npos; }).size();
    };
    ASSERT_NE(find(list(), {.id = "nowRule"}), nullptr) << "the centred now rule is built";
    EXPECT_NE(find(list(), {.id = cardId(36)}), nullptr) << "09:00";
    EXPECT_EQ(find(list(), {.id = cardId(0)}), nullptr);
    EXPECT_LT(cards(), 30u) << "a viewport's worth of today's 96";
    const auto notBuilt = findAll(list(), [](const ViewNode& n) { return n.number("notBuilt").has_value(); });
    ASSERT_EQ(notBuilt.size(), 2u) << "a spacer above and one below";

    ASSERT_TRUE(act("choose", dayKey(1)));
    EXPECT_NE(find(list(), {.id = cardId(95)}), nullptr) << "23:45, just above tomorrow";
    EXPECT_EQ(find(list(), {.id = cardId(36)}), nullptr);
    EXPECT_LT(cards(), 30u);
}

TEST_F(ScheduleAgenda, TheEndOfALongListAsksForMoreOnceWhileItsLastRowStaysBuilt)
{
    open(-9, 21); // March: the day at the top never changes the month (which asks for its own range)
    EXPECT_TRUE(ensureRanges().empty()) << "opening asks for nothing";
    advance(0.3);
    const std::string last = tray.scheduleFeedItems().back().id();
    ASSERT_TRUE(act("choose", last));
    EXPECT_EQ(ensureRanges(), std::vector<std::string>{"tray.ensureRange"});
    ASSERT_TRUE(act("scroll", std::to_string(offset() - 10)));
    ASSERT_TRUE(act("choose", last));
    EXPECT_TRUE(ensureRanges().empty()) << "the last row stayed built";
}

TEST_F(ScheduleAgenda, AShortListsLastRowBuiltFromTheStartAsksForNothingOnAMonthTitleClick)
{
    open(0, 2);
    advance(0.3);
    ASSERT_TRUE(click(tree(), {.id = "monthTitle"}));
    advance(1);
    EXPECT_TRUE(ensureRanges().empty());
}

TEST_F(ScheduleAgenda, TheTopmostDaySelectsItsDateOnceSettled)
{
    open(-3, 60);
    advance(0.3);
    const double selectedBefore = tray.selectedDate();
    ASSERT_TRUE(act("choose", dayKey(20)));
    EXPECT_EQ(tray.selectedDate(), at(dayKey(20) + "T00:00:00Z"));
    EXPECT_NE(tray.selectedDate(), selectedBefore);
}

TEST_F(ScheduleAgenda, TheGutterLabelStaysAtTheTopUntilTheDaysEnd)
{
    // A tall day: eight events on Mar 20.
    std::vector<std::string> events;
    for (int d = 0; d <= 30; ++d)
        events.push_back(event("d" + std::to_string(d), dayKey(d) + "T12:00:00Z"));
    for (int h = 0; h < 8; ++h)
        events.push_back(event("tall" + std::to_string(h), dayKey(10) + "T0" + std::to_string(h) + ":30:00Z", 0.5));
    updateEvents(events);
    controller.showPopover();
    advance(0.3);
    // Scrolled through once, every row is measured: rows above no longer move.
    const double end = list().number("contentHeight").value_or(0);
    for (double y = 0; y < end; y += 100)
        ASSERT_TRUE(act("scroll", std::to_string(y)));
    ASSERT_TRUE(act("choose", dayKey(10)));
    const double top = offset();
    auto gutterOffset = [&] {
        const ViewNode* row = find(list(), {.id = dayKey(10)});
        return row ? row->children.front().children.front().number("offsetY").value_or(-1) : -1;
    };
    const double height = estimatedHeight(*find(list(), {.id = dayKey(10)}));
    ASSERT_GT(height, 100);
    struct Case {
        double scrolledPast;
        double expected;
    } cases[] = {
        {0, 2},                       // a row at the top: 2 − 0
        {-30, 0},                     // below the top: not moved
        {50, 52},                     // scrolled past: held at the top
        {height - 20, height - 38},   // near the end: no lower than the row's end
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(act("scroll", std::to_string(top + c.scrolledPast)));
        EXPECT_NEAR(gutterOffset(), c.expected, 1e-6) << c.scrolledPast;
    }
}

TEST_F(ScheduleAgenda, ThePopoversDayClickRunsInsideItsAnimation)
{
    open(0, 2);
    const auto animated = findAll(tree(), [](const ViewNode& node) {
        return node.kind == kind::button && node.string("animation") == "easeInOut(0.2)";
    });
    EXPECT_GE(animated.size(), 28u + 2) << "every day cell of the grid, and the two month buttons";
}

TEST_F(ScheduleAgenda, OpeningABigCalendarHoldsItsEventsOnceAtMost)
{
    // 10,000 events over 2,000 days, five a day an hour apart: many events,
    // a light viewport.
    std::vector<std::string> events;
    for (int i = 0; i < 10000; ++i) {
        char start[16];
        std::snprintf(start, sizeof start, "T%02d:00:00Z", 10 + i % 5);
        events.push_back(event("e" + std::to_string(i), dayKey(i % 2000 - 20) + start));
    }
    updateEvents(events);
    (void)tray.filteredEvents(); // the status item's title already needed them
    // What one copy of the events takes.
    std::size_t oneCopy = 0;
    {
        const std::size_t before = HeapUsage::live();
        const std::vector<TrayEvent> copy = tray.filteredEvents();
        oneCopy = HeapUsage::live() - before;
    }
    ASSERT_GT(oneCopy, 0u);

    // The days, the feed and the list's scrolling share one copy of the
    // events; the popover's own nodes take far less than one more.
    const std::size_t start = HeapUsage::live();
    HeapUsage::resetPeak();
    controller.showPopover();
    harness.loop.runUntilIdle();
    ASSERT_NE(find(list(), {.id = "2026-03-10"}), nullptr);
    EXPECT_LT(HeapUsage::peak() - start, 2 * oneCopy) << "one copy of the events takes " << oneCopy << " bytes";
}

} // namespace
} // namespace calvora::testing
