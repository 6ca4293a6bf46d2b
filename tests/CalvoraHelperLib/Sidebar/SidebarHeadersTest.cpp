// The week scrubber and the day header: the range title by month and year,
// the reported height, the pills' looks and clicks, and the day header's
// texts, badge and dots, on a card over a manual clock.
#include "CalvoraHelperLib/Sidebar/SidebarHeaders.h"

#include "Platform/UI/ViewActions.h"
#include "tests/CalvoraHelperLib/Sidebar/SidebarCardFixture.h"
#include "tests/support/DateTesting.h"

namespace calvora {
namespace {

using namespace platform::ui;
using testing::at;

// Only the dates of the two items are set, so each range title below depends on the first and last
// dates alone.
std::vector<WeekDayItem> strip(const char* first, const char* last)
{
    return {WeekDayItem{.date = at(first)}, WeekDayItem{.date = at(last)}};
}

// Each test starts on Wednesday 12 March 2025, 10:00 Berlin time, with the day layout of a fresh
// sidebar model.
class SidebarHeadersTest : public testing::SidebarCardFixture {
protected:
    // startAt also clears the actions its own day selection raised, so every test begins with an
    // empty action list.
    void SetUp() override { startAt(at("2025-03-12T10:00:00+01:00")); }

    // Returns "-" for a missing node or one without a foreground paint, so a failed lookup shows
    // up in the failure message instead of being dereferenced.
    std::string describe(const ViewNode* node) { return node && node->foregroundValue ? node->foregroundValue->describe() : "-"; }
};

// The month is named once when both ends share it, both months are named when it changes, and the
// year appears on both sides only when the year changes.
TEST_F(SidebarHeadersTest, TheRangeTitleNamesMonthsAndYearsOnlyWhereTheyChange)
{
    struct Case {
        const char* first;
        const char* last;
        const char* title;
    };
    // The last case is a four-day strip: its title has the same form as a week's, because only its
    // ends are read.
    const Case cases[] = {
        {"2025-01-05T00:00:00+01:00", "2025-01-11T00:00:00+01:00", "Jan 5 \u2013 11, 2025"},
        {"2025-01-29T00:00:00+01:00", "2025-02-04T00:00:00+01:00", "Jan 29 \u2013 Feb 4, 2025"},
        {"2025-12-29T00:00:00+01:00", "2026-01-04T00:00:00+01:00", "Dec 29, 2025 \u2013 Jan 4, 2026"},
        {"2025-01-30T00:00:00+01:00", "2025-02-02T00:00:00+01:00", "Jan 30 \u2013 Feb 2, 2025"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidebarHeaders::weekRangeText(strip(c.first, c.last)), c.title);
    // An empty strip gives an empty title.
    EXPECT_EQ(SidebarHeaders::weekRangeText({}), "");
}

// A card top of 64 reports 113 and a card top of 30 reports 93; the held height then takes a new
// report only when it is finite, positive and more than half a point away.
TEST_F(SidebarHeadersTest, HeightsAreReportedAndTakenOnlyWhenTheyMoveMoreThanHalfAPoint)
{
    EXPECT_EQ(SidebarHeaders::reportedHeight(64), 113);
    EXPECT_EQ(SidebarHeaders::reportedHeight(30), 93);
    struct Case {
        double held, reported, result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // From a held 113: 113.4 is inside the dead band and is ignored, 114 is taken, and 0, -5 and
    // NaN are rejected; 93 is taken.
    for (const Case& c : {Case{113, 113.4, 113}, Case{113, 114, 114}, Case{113, 0, 113}, Case{113, -5, 113},
                          Case{113, nan, 113}, Case{113, 93, 93}})
        EXPECT_EQ(SidebarHeaders::acceptedHeight(c.held, c.reported), c.result) << c.reported;

    model.setScrollPosition(7, 48, 148, 600, 30); // card top 30: a 93-point header, 47 points above the grid
    const ViewNode& root = tree();
    // With a card top of 30, the drawn header is one point shorter than the reported 93, and the
    // filler above the grid is 47.
    const ViewNode* header = find(root, {.id = "dayHeader"});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frameValue->height, 92);
    const ViewNode* filler = find(root, {.id = "aboveGridFiller"});
    ASSERT_TRUE(filler);
    EXPECT_EQ(filler->frameValue->height, 47);
}

// Week mode with first weekday 1, anchored on 12 March, gives the Sunday-to-Saturday strip from 9
// to 15 March, with seven pills whose ids start with "pill:".
TEST_F(SidebarHeadersTest, PillsShowTodayAndTheSelectionAndSelectTheirDay)
{
    model.setViewMode(SidebarViewMode::week, at("2025-03-12T00:00:00+01:00"), "week", 1);
    const ViewNode& root = tree();
    EXPECT_TRUE(find(root, {.text = "Mar 9 \u2013 15, 2025"}));
    EXPECT_EQ(findAll(root, [](const ViewNode& n) { return n.id.rfind("pill:", 0) == 0; }).size(), 7u);

    struct Case {
        WeekDayItem item;
        const char* number;
        bool ring;
    };
    // Today's number is white and the selected day's is blue, with today taking precedence. Both
    // are bold, and only a selected pill gets the inside stroke ring.
    const Case cases[] = {
        {{.dayNumber = "1", .isToday = true, .isSelected = true}, "white", true},
        {{.dayNumber = "1", .isToday = true, .isSelected = false}, "white", false},
        {{.dayNumber = "1", .isToday = false, .isSelected = true}, "blue", true},
        {{.dayNumber = "1", .isToday = false, .isSelected = false}, "primary", false},
    };
    for (const Case& c : cases) {
        const ViewNode pill = SidebarHeaders::dayPill(model, c.item);
        const ViewNode* number = find(pill, {.text = "1"});
        EXPECT_NE(describe(number).find(c.number), std::string::npos) << describe(number);
        EXPECT_EQ(number->fontValue->weight,
                  c.item.isToday || c.item.isSelected ? FontWeight::Bold : FontWeight::Regular);
        // Rings are found by the strokeInside flag; nodes without the flag count as unringed.
        const auto rings = findAll(pill, [](const ViewNode& n) { return n.flag("strokeInside").value_or(false); });
        EXPECT_EQ(rings.size(), c.ring ? 1u : 0u);
    }
    // Six dots produce four 3.5-point circles, so a pill draws at most four. A pill with no dots
    // still draws one circle.
    WeekDayItem dotted{.dayNumber = "2", .dots = std::vector<platform::Color>(6, platform::Color{})};
    const auto circles = [](const ViewNode& pill) {
        return findAll(pill, [](const ViewNode& n) {
            return n.string("shape") == "circle" && n.frameValue && n.frameValue->width == 3.5;
        }).size();
    };
    EXPECT_EQ(circles(SidebarHeaders::dayPill(model, dotted)), 4u);
    EXPECT_EQ(circles(SidebarHeaders::dayPill(model, WeekDayItem{.dayNumber = "3"})), 1u) << "the clear placeholder";

    // The pill for Friday 14 March sends its day key to the host and becomes index 5 of the strip,
    // counting from Sunday the 9th at index 0.
    ASSERT_TRUE(click(root, {.id = "pill:2025-03-14"}));
    EXPECT_EQ(actions, (Actions{{"sidebarSelectDate", "2025-03-14"}}));
    EXPECT_TRUE(model.currentWeekDays()[5].isSelected);
}

// On the starting day, the header shows the month title, the uppercase weekday and the long date.
// The weekday is blue because the day is today, and the dots row is absent without events.
TEST_F(SidebarHeadersTest, TheDayHeaderNamesTheDayAndMarksToday)
{
    const ViewNode& root = tree();
    EXPECT_TRUE(find(root, {.text = "March 2025"}));
    EXPECT_TRUE(find(root, {.text = "WEDNESDAY"}));
    EXPECT_TRUE(find(root, {.text = "March 12, 2025"}));
    EXPECT_EQ(describe(find(root, {.id = "dayWeekday"})), Paint::system("blue").describe());
    EXPECT_FALSE(find(root, {.id = "dayDots"})) << "no events, no dots";

    // Stepping to Thursday turns the weekday secondary, since the selected day is no longer today.
    model.selectNextDay();
    const ViewNode& next = tree();
    EXPECT_TRUE(find(next, {.text = "THURSDAY"}));
    EXPECT_EQ(describe(find(next, {.id = "dayWeekday"})), "secondary");

    // The header's refresh button sends sidebarRefresh with an empty payload.
    ASSERT_TRUE(click(next, {.id = "sidebarRefresh"}));
    EXPECT_EQ(actions.back(), (std::pair<std::string, std::string>{"sidebarRefresh", ""}));
}

} // namespace
} // namespace calvora
