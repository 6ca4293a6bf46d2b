// The day time grid and the day-focused list on small fixtures (hour height
// 48, Berlin time): event placement with clamping, minimum heights and two
// columns, card widths, the initial hour, the now line, the scroll report,
// and how the band above the grid shares the host page's space.
#include "CalvoraHelperLib/Sidebar/DayFocusedEventsList.h"
#include "CalvoraHelperLib/Sidebar/DayTimeGridView.h"
#include "tests/CalvoraHelperLib/Sidebar/SidebarCardFixture.h"

#include "Platform/DateEnvironment.h"
#include "Platform/MainLoop.h"
#include "Platform/UI/Automation.h"
#include "Platform/UI/ViewActions.h"
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

namespace calvora {
namespace {

using namespace platform::ui;
using testing::at;

TrayEvent timed(const std::string& id, const char* start, const char* end)
{
    TrayEvent event;
    event.id = id;
    event.accountId = "acc";
    event.startTime = at(start);
    event.endTime = at(end);
    return event;
}

class DayTimeGridTest : public ::testing::Test {
protected:
    platform::ScopedDateEnvironment dates{"en_US", "Europe/Berlin"};
    platform::Calendar calendar = platform::Calendar::current();
    const double day = at("2025-03-12T12:00:00+01:00");

    std::vector<DayTimeGridView::GridEventLayout> layout(const std::vector<TrayEvent>& events)
    {
        return DayTimeGridView::gridEvents(events, day, 48, calendar);
    }
};

TEST_F(DayTimeGridTest, EventsArePlacedByTheirSecondsIntoTheDay)
{
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        double top, height;
    };
    const Case cases[] = {
        {"an hour and a half", "2025-03-12T09:00:00+01:00", "2025-03-12T10:30:00+01:00", 432, 72},
        {"no length", "2025-03-12T10:00:00+01:00", "2025-03-12T10:00:00+01:00", 480, 26},
        {"from the day before", "2025-03-11T22:00:00+01:00", "2025-03-12T01:00:00+01:00", 0, 48},
        {"into the next day", "2025-03-12T23:30:00+01:00", "2025-03-13T01:00:00+01:00", 1128, 26},
        {"after the day", "2025-03-13T02:00:00+01:00", "2025-03-13T03:00:00+01:00", 1152, 26},
        {"ends before it starts", "2025-03-12T12:00:00+01:00", "2025-03-12T11:00:00+01:00", 576, 26},
    };
    for (const Case& c : cases) {
        const auto got = layout({timed("e", c.start, c.end)});
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(got[0].top, c.top) << c.name;
        EXPECT_DOUBLE_EQ(got[0].height, c.height) << c.name;
        EXPECT_EQ(got[0].columnIndex, 0) << c.name;
        EXPECT_EQ(got[0].totalColumns, 1) << c.name;
    }
}

TEST_F(DayTimeGridTest, OverlapsShareTwoColumnsLongerFirstAndAllDayEventsAreSkipped)
{
    TrayEvent allDay = timed("all", "2025-03-12T00:00:00+01:00", "2025-03-13T00:00:00+01:00");
    allDay.isAllDay = true;
    const auto pair = layout({timed("short", "2025-03-12T09:00:00+01:00", "2025-03-12T10:00:00+01:00"), allDay,
                              timed("long", "2025-03-12T09:00:00+01:00", "2025-03-12T11:00:00+01:00")});
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].id, "long");
    EXPECT_EQ(pair[0].columnIndex, 0);
    EXPECT_EQ(pair[1].columnIndex, 1);
    EXPECT_EQ(pair[1].totalColumns, 2);

    const auto three = layout({timed("a", "2025-03-12T09:00:00+01:00", "2025-03-12T12:00:00+01:00"),
                               timed("b", "2025-03-12T09:30:00+01:00", "2025-03-12T10:00:00+01:00"),
                               timed("c", "2025-03-12T10:30:00+01:00", "2025-03-12T11:00:00+01:00")});
    std::vector<std::pair<std::string, int>> columns;
    for (const auto& l : three) {
        columns.emplace_back(l.id, l.columnIndex);
        EXPECT_EQ(l.totalColumns, 2);
    }
    EXPECT_EQ(columns, (std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 1}, {"c", 0}}));
    EXPECT_TRUE(layout({allDay}).empty());
}

TEST_F(DayTimeGridTest, CardsShareTheWidthLeftOfTheGutterWithAFloorOf100)
{
    struct Case {
        double width;
        int column, columns;
        DayTimeGridView::CardPlacement expected;
    };
    const Case cases[] = {
        {300, 0, 1, {36, 256}}, {300, 0, 2, {36, 126}}, {300, 1, 2, {166, 126}},
        {120, 0, 2, {36, 48}},  {120, 1, 2, {88, 48}},  {0, 0, 1, {36, 100}},
    };
    for (const Case& c : cases) {
        DayTimeGridView::GridEventLayout l{.columnIndex = c.column, .totalColumns = c.columns};
        EXPECT_EQ(DayTimeGridView::placement(l, c.width), c.expected) << c.width << " " << c.column;
    }
}

TEST_F(DayTimeGridTest, TheInitialHourLooksAtNowAndTheFirstEvent)
{
    const auto nine = timed("e", "2025-03-12T09:00:00+01:00", "2025-03-12T10:00:00+01:00");
    const auto halfPastMidnight = timed("e", "2025-03-13T00:30:00+01:00", "2025-03-13T01:00:00+01:00");
    struct Case {
        const char* name;
        std::vector<TrayEvent> events;
        const char* date;
        const char* now;
        int hour;
    };
    const Case cases[] = {
        {"today afternoon", {nine}, "2025-03-12T12:00:00+01:00", "2025-03-12T14:37:00+01:00", 8},
        {"today early", {nine}, "2025-03-12T12:00:00+01:00", "2025-03-12T07:10:00+01:00", 6},
        {"today past midnight, empty", {}, "2025-03-12T12:00:00+01:00", "2025-03-12T00:20:00+01:00", 0},
        {"another day, empty", {}, "2025-03-14T12:00:00+01:00", "2025-03-12T14:00:00+01:00", 8},
        {"another day from 00:30", {halfPastMidnight}, "2025-03-13T12:00:00+01:00", "2025-03-12T14:00:00+01:00", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayTimeGridView::initialScrollHour(c.events, at(c.date), at(c.now), calendar), c.hour) << c.name;
}

TEST_F(DayTimeGridTest, TheNowLineAndTheScrollPayload)
{
    EXPECT_DOUBLE_EQ(DayTimeGridView::nowIndicatorY(at("2025-03-12T14:30:00+01:00"), 48, calendar), 693);
    struct Case {
        double hour;
        const char* text;
    };
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a comma locale, when installed
    for (const Case& c : {Case{7.5, "7.5000"}, Case{0, "0.0000"}, Case{23.99999, "24.0000"}, Case{1.23456, "1.2346"}})
        EXPECT_EQ(DayTimeGridView::scrollPayload(c.hour), c.text);
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
}

// The gutter reads every hour once, on a day whose clock skips an hour as
// on any other: the labels come from the hour alone, not from the day.
TEST(DayTimeGridHourLabels, EachHourIsLabelledOnceWhateverTheDaysClockChange)
{
    struct Case {
        const char* zone;
        const char* day;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2025-03-30T12:00:00+02:00"},    // 02:00 becomes 03:00
        {"Europe/Berlin", "2025-10-26T12:00:00+01:00"},    // 03:00 becomes 02:00
        {"America/New_York", "2025-03-09T12:00:00-04:00"}, // 02:00 becomes 03:00
        {"America/Santiago", "2024-09-08T12:00:00-03:00"}, // 00:00 becomes 01:00
        {"Asia/Tokyo", "2025-03-30T12:00:00+09:00"},       // an ordinary day
    };
    std::vector<std::string> expected;
    for (int hour = 0; hour < 24; ++hour)
        expected.push_back((hour < 10 ? "0" : "") + std::to_string(hour));
    for (const Case& c : cases) {
        platform::ScopedDateEnvironment dates{"en_GB", c.zone};
        testing::TrayModelFixture tray;
        SidebarModel model{tray.model, tray.clock};
        const double day = at(c.day);
        const ViewNode grid = DayTimeGridView{.date = day}.body(model, EventViewContext{}, 300, day, {});
        std::vector<std::string> labels;
        for (int hour = 0; hour < 24; ++hour) {
            const ViewNode* row = find(grid, {.id = "hour:" + std::to_string(hour)});
            ASSERT_TRUE(row) << c.zone << " " << hour;
            const auto rowTexts = texts(*row);
            labels.push_back(rowTexts.empty() ? "" : rowTexts.front());
        }
        EXPECT_EQ(labels, expected) << c.zone << " " << c.day;
    }
}

TEST(DayFocusedEventsListLayout, TheBandLinesTheGridUpWithTheHostPage)
{
    using Band = DayFocusedEventsList::BandLayout;
    struct Case {
        const char* name;
        double gridTop, header;
        size_t allDay;
        Band expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no all-day events", 148, 113, 0, {27, 0, 27, false, false}},
        {"one fits", 148, 113, 1, {27, 25, 2, false, true}},
        {"two scroll", 148, 113, 2, {27, 27, 0, true, true}},
        {"header taller than the space", 100, 113, 1, {0, 0, 0, true, true}},
        {"not a number", nan, 113, 0, {0, 0, 0, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayFocusedEventsList::bandLayout(c.gridTop, c.header, c.allDay), c.expected) << c.name;
    EXPECT_EQ(DayFocusedEventsList::intrinsicAllDayHeight(3), 71);
}

// The card of the fixture's event "m1" of account "acc": its identity.
const std::string kReviewCard = std::string("acc") + '\x1f' + "m1";

// The day layout in the card.
class SidebarDayLayoutTest : public testing::SidebarCardFixture {
protected:
    void SetUp() override
    {
        startAt(at("2025-03-12T14:30:00+01:00"));
        tray.update(R"({"events":[)" +
                    testing::eventJSON("m1", "acc", at("2025-03-12T09:00:00+01:00"), at("2025-03-12T10:30:00+01:00"),
                                       R"("summary":"Review")") +
                    "]}");
    }
};

TEST_F(SidebarDayLayoutTest, TheDayLayoutShowsTheGridWithItsCardAndTodaysNowLine)
{
    const ViewNode& root = tree();
    const ViewNode* grid = find(root, {.id = "dayTimeGrid"});
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->number("contentHeight"), 24 * 48);
    EXPECT_EQ(grid->frameValue->height, 600);
    EXPECT_EQ(findAll(root, [](const ViewNode& n) { return n.id.rfind("hour:", 0) == 0; }).size(), 24u);
    const ViewNode* card = find(root, {.id = kReviewCard});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->number("offsetY"), 432);
    EXPECT_EQ(card->frameValue->height, 72);
    const ViewNode* now = find(root, {.id = "nowIndicator"});
    ASSERT_TRUE(now);
    EXPECT_EQ(now->number("offsetY"), 693);
    // Before the host reports its scroll: the initial hour (min(9, 14) − 1 = 8).
    EXPECT_EQ(grid->number("scrollTargetY"), 8 * 48);

    ASSERT_TRUE(click(root, {.id = kReviewCard}));
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, std::string>>{{"sidebarOpenEvent", "m1"}}));

    model.selectNextDay();
    EXPECT_FALSE(find(tree(), {.id = "nowIndicator"})) << "no now line on another day";
}

TEST_F(SidebarDayLayoutTest, TheHostsScrollWinsAndTheUsersScrollIsReported)
{
    model.setScrollPosition(6.875, 48, 148, 600, 64);
    EXPECT_EQ(find(tree(), {.id = "dayTimeGrid"})->number("scrollTargetY"), 330);
    actions.clear();
    DayTimeGridView::userScrolled(model, 7.5, 360);
    EXPECT_EQ(model.gridScrollY(), 360);
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, std::string>>{{"sidebarScroll", "7.5000"}}));
    model.onAction = nullptr;
    DayTimeGridView::userScrolled(model, 8, 384);
    EXPECT_EQ(model.gridScrollY(), 384);
    EXPECT_EQ(actions.size(), 1u);
}

// The grid in its scroll view, with the scroll hook behind it, on virtual time.
class SidebarGridScrollTest : public SidebarDayLayoutTest {
protected:
    double shownOffset() { return find(tree(), {.id = "dayTimeGrid"})->number("scrollOffset").value_or(-1); }
    Actions scrollReports() const
    {
        Actions reports;
        for (const auto& action : actions)
            if (action.first == "sidebarScroll")
                reports.push_back(action);
        return reports;
    }
};

TEST_F(SidebarGridScrollTest, TheHookScrollsTheGridToTheHostsHourOnceTheDocumentIsTallEnough)
{
    // 24 rows of 20.5 points make a 492-point document: too short to count as laid out.
    model.setScrollPosition(10, 20.5, 148, 600, 64);
    EXPECT_EQ(shownOffset(), 0);
    loop.advance(0.2);
    EXPECT_EQ(shownOffset(), 0) << "still waiting for the document";

    model.setScrollPosition(10, 48, 148, 600, 64);
    EXPECT_EQ(find(tree(), {.id = "dayTimeGrid"})->number("contentHeight"), 1152);
    loop.advance(0.04);
    EXPECT_EQ(shownOffset(), 480) << "the next attempt finds the 1152-point document";

    model.setScrollPosition(11.5, 48, 148, 600, 64);
    EXPECT_EQ(shownOffset(), 552) << "a target past the end stops at document − viewport";
    EXPECT_TRUE(scrollReports().empty()) << "the hook's own scrolls are not reported";
}

TEST_F(SidebarGridScrollTest, TheUsersScrollingIsReportedThrottledWithATrailingReport)
{
    model.setScrollPosition(6.875, 48, 148, 600, 64);
    tree();
    loop.advance(0.04);
    ASSERT_EQ(shownOffset(), 330);

    // Three moves 5 ms apart, the later two on a card inside the grid: the
    // first is reported at once, the others fold into one report 16 ms after
    // the last, with its position.
    ASSERT_TRUE(scroll(tree(), {.id = "dayTimeGrid"}, 360));
    EXPECT_EQ(scrollReports(), (Actions{{"sidebarScroll", "7.5000"}}));
    EXPECT_EQ(model.gridScrollY(), 360);
    loop.advance(0.005);
    ASSERT_TRUE(scroll(tree(), {.id = kReviewCard}, 372));
    loop.advance(0.005);
    ASSERT_TRUE(scroll(tree(), {.id = kReviewCard}, 385.2));
    loop.advance(0.015);
    EXPECT_EQ(scrollReports().size(), 1u);
    loop.advance(0.001);
    EXPECT_EQ(scrollReports(), (Actions{{"sidebarScroll", "7.5000"}, {"sidebarScroll", "8.0250"}}));
    EXPECT_EQ(model.gridScrollY(), 385.2);

    // The offset stays where the user left it when the card is evaluated again.
    tray.update(R"({"events":[]})");
    EXPECT_EQ(shownOffset(), 385.2);
    EXPECT_EQ(scrollReports().size(), 2u);
}

TEST_F(SidebarGridScrollTest, UserScrollsInOneTurnAreNotSnappedBackByTheirOwnRedraws)
{
    model.setScrollPosition(6.875, 48, 148, 600, 64);
    tree();
    loop.advance(0.04);
    ASSERT_EQ(shownOffset(), 330);

    const ViewNode& shown = tree();
    for (double y : {100.0, 110.0, 120.0})
        ASSERT_TRUE(scroll(shown, {.id = "dayTimeGrid"}, y));
    tree();
    loop.advance(0.016);
    EXPECT_EQ(scrollReports(), (Actions{{"sidebarScroll", "2.0833"}, {"sidebarScroll", "2.5000"}}))
        << "the final position is reported last";
    EXPECT_EQ(shownOffset(), 120);
    loop.advance(1);
    EXPECT_EQ(shownOffset(), 120);
    EXPECT_EQ(scrollReports().size(), 2u);
}

// The host's echo of the user's report is swallowed once; when the host
// later pages away and comes back to that hour, the grid follows it there.
TEST_F(SidebarGridScrollTest, TheHostReturningToTheUsersLastPlaceIsFollowed)
{
    model.setScrollPosition(4, 48, 148, 600, 64);
    tree();
    loop.advance(0.04);
    ASSERT_EQ(shownOffset(), 192);

    ASSERT_TRUE(scroll(tree(), {.id = "dayTimeGrid"}, 240));
    EXPECT_EQ(scrollReports(), (Actions{{"sidebarScroll", "5.0000"}}));
    tree();
    model.setScrollPosition(5, 48, 148, 600, 64); // the echo
    EXPECT_EQ(shownOffset(), 240);
    loop.advance(1);

    struct Step {
        double hour, offset;
    };
    for (auto [hour, offset] : {Step{10, 480}, Step{5, 240}, Step{10, 480}}) {
        model.setScrollPosition(hour, 48, 148, 600, 64);
        EXPECT_EQ(shownOffset(), offset) << "host at " << hour << " h";
        loop.advance(1);
    }
    EXPECT_EQ(scrollReports().size(), 1u) << "the hook's own scrolls are not reported";
}

// The grid moving by itself is never the user's scrolling: a host's place
// that a new hour height or a taller viewport leaves past the end is pulled
// back on the loop's turn after the redraw (the scroll view lays out late),
// silently; a trailing report of the user's that such a pull overtakes is
// dropped. The user's next scroll is reported as ever.
TEST_F(SidebarGridScrollTest, ClampsOfTheGridAreNotReportedAsTheUsersScrolling)
{
    struct Step {
        enum { host, user, wait } what;
        double value; // the host's hour, an offset, or seconds
        double hourHeight = 48, gridHeight = 600; // the host's geometry
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double offset;
        Actions reports;
    };
    const Case cases[] = {
        {"a smaller hour height", {{Step::host, 10, 60}, {Step::wait, 1}, {Step::host, 15, 48}}, 552, {}},
        {"a taller viewport", {{Step::host, 15}, {Step::wait, 1}, {Step::host, 15, 48, 700}}, 452, {}},
        {"a smaller hour height at the same hour", {{Step::host, 11.5}, {Step::wait, 1}, {Step::host, 11.5, 40}}, 360, {}},
        {"a taller viewport after the user's scrolling",
         {{Step::host, 10}, {Step::wait, 1}, {Step::user, 500}, {Step::wait, 0.005}, {Step::user, 540},
          {Step::host, 500 / 48.0, 48, 700}},
         452,
         {{"sidebarScroll", "10.4167"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree();
        loop.advance(1);
        actions.clear();
        for (const Step& step : c.steps) {
            if (step.what == Step::host) {
                model.setScrollPosition(step.value, step.hourHeight, 148, step.gridHeight, 64);
                tree(); // drawn at once, laid out on the next turn
            } else if (step.what == Step::user)
                ASSERT_TRUE(scroll(tree(), {.id = "dayTimeGrid"}, step.value));
            else
                loop.advance(step.value);
        }
        tree();
        loop.advance(1);
        EXPECT_EQ(shownOffset(), c.offset);
        EXPECT_EQ(scrollReports(), c.reports);

        ASSERT_TRUE(scroll(tree(), {.id = "dayTimeGrid"}, 120));
        EXPECT_EQ(scrollReports().size(), c.reports.size() + 1) << "the user's next scroll is reported";
        model.setScrollPosition(8, 48, 148, 600, 64); // back to the fixture's geometry
        loop.advance(1);
    }
}

// A new hour height is drawn before the scroll view lays out the document
// it makes: a taller one is not there yet when the hook scrolls to the
// host's hour, which stops at the old document's end, and goes on once the
// document is laid out. A user's scroll in between is the user's place.
TEST_F(SidebarGridScrollTest, ATallerHourHeightReachesTheHostsHourOnceLaidOut)
{
    struct Case {
        const char* name;
        double hour, hourHeight;
        std::optional<double> userScroll; // made before the layout's turn
        double offset;
        Actions reports;
    };
    const Case cases[] = {
        {"hour 10 at 60 points", 10, 60, std::nullopt, 600, {}},
        {"a place past the taller document's end", 20, 60, std::nullopt, 24 * 60 - 600, {}},
        {"the user scrolls before the layout", 10, 60, 300, 300, {{"sidebarScroll", "5.0000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setScrollPosition(8, 48, 148, 600, 64);
        tree();
        loop.advance(1);
        actions.clear();
        model.setScrollPosition(c.hour, c.hourHeight, 148, 600, 64);
        tree(); // drawn at once, laid out on the next turn
        if (c.userScroll) {
            ASSERT_TRUE(scroll(tree(), {.id = "dayTimeGrid"}, *c.userScroll));
        }
        tree();
        loop.advance(1);
        EXPECT_EQ(shownOffset(), c.offset);
        EXPECT_EQ(scrollReports(), c.reports);
    }
}

// The grid is built before its scroll view has laid out its document, so
// its first scroll to the initial hour waits for a retry 40 ms later. A
// user's scroll meanwhile (the parameter: seconds after the grid was built)
// wins: the waiting scroll is dropped, the grid stays where the user left
// it, and that is what the host was told. The host's place still moves it.
class SidebarGridFirstScrollTest : public SidebarGridScrollTest, public ::testing::WithParamInterface<double> {};

TEST_P(SidebarGridFirstScrollTest, TheUsersScrollDropsTheFirstScrollStillWaiting)
{
    tree();
    loop.advance(GetParam());
    ASSERT_EQ(shownOffset(), 0) << "the first scroll is still waiting";
    ASSERT_TRUE(scroll(tree(), {.id = "dayTimeGrid"}, 100));
    loop.advance(1);
    EXPECT_EQ(shownOffset(), 100);
    EXPECT_EQ(scrollReports(), (Actions{{"sidebarScroll", "2.0833"}}));
    EXPECT_EQ(model.gridScrollY(), 100);

    model.setScrollPosition(4, 48, 148, 600, 64);
    EXPECT_EQ(shownOffset(), 192) << "the host's place is followed";
    EXPECT_EQ(scrollReports().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(RightAfterLayoutAndJustBeforeTheRetry, SidebarGridFirstScrollTest, ::testing::Values(0.001, 0.039));

TEST_F(SidebarGridScrollTest, AutomationScrollsTheGridLikeTheUser)
{
    AutomationRegistry registry;
    registry.add("sidebar", hostedSurface(host));
    tree();
    loop.advance(0.04);
    ASSERT_EQ(shownOffset(), 8 * 48) << "the initial hour while the host has not reported";

    const auto perform = [&](double y) {
        return registry
            .perform(nlohmann::json{{"surface", "sidebar"}, {"find", {{"id", kReviewCard}}}, {"action", "scroll"}, {"value", y}})
            .error;
    };
    EXPECT_EQ(perform(500), "");
    EXPECT_EQ(scrollReports(), (Actions{{"sidebarScroll", "10.4167"}}));
    EXPECT_EQ(shownOffset(), 500) << "the redraws leave the user's offset, host report or not";

    model.setScrollPosition(6.875, 48, 148, 600, 64);
    tree();
    loop.advance(0.1);
    EXPECT_EQ(shownOffset(), 330) << "the host's position moves it";
    EXPECT_EQ(perform(480), "");
    EXPECT_EQ(shownOffset(), 480);
    EXPECT_EQ(scrollReports().back(), (std::pair<std::string, std::string>{"sidebarScroll", "10.0000"}));
    EXPECT_EQ(scrollReports().size(), 2u);
}

} // namespace
} // namespace calvora
