/*
 * Tests the mini month grid: which days it lays out, how each day cell is styled, its density dots
 * and its day links. The day list fills whole weeks from the locale's first weekday, so lead and
 * trailing days from neighbouring months pad the first and last rows. Tests pin locale and time
 * zone with ScopedDateEnvironment, which fixes weekday order and local midnights. They then find
 * cells in the rendered view tree by their "day:" id plus the day's date key. The fixture renders
 * at font size 11 with dot diameter 3.2.
 */
#include "widgets/MiniMonthGrid.h"

#include "tests/widgets/WidgetFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using calvora::CachedDot;
using calvora::MiniMonthGrid;
using calvora::WidgetCache;
using calvora::testing::at;
using namespace platform::ui;
using ::testing::ElementsAre;

// Formats an instant as a UTC ISO-8601 string. Instants written with different offsets compare
// equal, and failures print readably.
std::string key(double day)
{
    return platform::iso8601::formatUTC(day);
}

// Months laid out in whole weeks: lead days, rows and the header's order.
TEST(MiniMonthGridDays, FillWholeWeeksFromTheFirstWeekday)
{
    // count is the number of shown days, always whole weeks. first and last are local midnights
    // written with their offsets, which change across daylight saving time.
    struct Case {
        const char* locale;
        const char* now;
        size_t count;
        const char* first;     // the first shown day, local midnight
        const char* last;      // the last shown day
        const char* firstSymbol;
    };
    // Worked counts: in the March case, six lead days plus 31 days make 37, rounded up to 42, six
    // weeks. February with a Monday first is exactly 28. October with a Sunday first needs four
    // lead days, and 4 + 31 = 35 ends on the 31st itself; 23:30 local on that day is still inside
    // the month. August starting on a Saturday needs six lead days, 37 rounded to 42.
    const Case cases[] = {
        // Monday first; March 2026 begins on a Sunday: six lead days.
        {"de_DE", "2026-03-15T12:00:00+01:00", 42, "2026-02-23T00:00:00+01:00", "2026-04-05T00:00:00+02:00", "M"},
        // February 2027 (not a leap year) begins on a Monday: four rows, no lead or trailing days.
        {"de_DE", "2027-02-10T12:00:00+01:00", 28, "2027-02-01T00:00:00+01:00", "2027-02-28T00:00:00+01:00", "M"},
        // Sunday first; October 2026 (31 days) begins on a Thursday.
        {"en_US", "2026-10-31T23:30:00+01:00", 35, "2026-09-27T00:00:00+02:00", "2026-10-31T00:00:00+01:00", "S"},
        // Sunday first; August 2026 (31 days) begins on the last weekday, a Saturday: six rows.
        {"en_US", "2026-08-20T12:00:00+02:00", 42, "2026-07-26T00:00:00+02:00", "2026-09-05T00:00:00+02:00", "S"},
    };
    for (const auto& c : cases) {
        // Pinned inside the loop, so each case runs under its own locale and the previous
        // environment is restored at the end of each iteration.
        platform::ScopedDateEnvironment pinned(c.locale, "Europe/Berlin");
        auto calendar = platform::Calendar::current();
        auto days = MiniMonthGrid::days(calendar, at(c.now));
        ASSERT_EQ(days.size(), c.count) << c.now;
        EXPECT_EQ(key(days.front().date), key(at(c.first))) << c.now;
        EXPECT_EQ(key(days.back().date), key(at(c.last))) << c.now;
        auto symbols = MiniMonthGrid::weekdaySymbols(calendar);
        ASSERT_EQ(symbols.size(), 7u);
        // Monday-first locales start the header with "M", Sunday-first ones with "S".
        EXPECT_EQ(symbols.front(), c.firstSymbol) << c.locale;
    }
}

class MiniMonthGridTest : public ::testing::Test {
protected:
    // Font size 11 and dot diameter 3.2 are what the styling tests below assert on.
    ViewNode grid(const WidgetCache& cache) const { return MiniMonthGrid{cache, now, 11, 2, 3.2}.body(); }
    // On a miss this records a non-fatal failure and returns a static empty node. Callers can keep
    // searching it, and their own find then fails instead of dereferencing null.
    const ViewNode& day(const ViewNode& tree, const std::string& dayKey) const
    {
        const auto* node = find(tree, Match{.id = "day:" + dayKey});
        EXPECT_TRUE(node) << dayKey;
        static const ViewNode none;
        return node ? *node : none;
    }

    // Declared before now, so the date environment is constructed first and destroyed last.
    platform::ScopedDateEnvironment pinned{"de_DE", "Europe/Berlin"};
    double now = at("2026-03-15T12:00:00+01:00");
};

TEST_F(MiniMonthGridTest, TodayIsWhiteAndSemiboldOnTheAccentCircleAndLeadDaysAreFaded)
{
    auto tree = grid(WidgetCache());
    EXPECT_EQ(tree.children.size(), 1u + 6u); // header and six weeks
    const auto* today = find(day(tree, "2026-03-15"), Match{.text = "15"});
    ASSERT_TRUE(today);
    EXPECT_EQ(today->fontValue, (Font{11, FontWeight::Semibold}));
    EXPECT_EQ(today->foregroundValue, Paint::rgb(platform::Color::white()));
    ASSERT_EQ(today->backgrounds.size(), 1u);
    EXPECT_EQ(today->backgrounds[0].foregroundValue, Paint::accent());
    EXPECT_EQ(today->frameValue->width, 11 * 1.9);

    const auto* other = find(day(tree, "2026-03-16"), Match{.text = "16"});
    EXPECT_EQ(other->fontValue, (Font{11, FontWeight::Regular}));
    EXPECT_EQ(other->foregroundValue, Paint::primary());
    EXPECT_NE(other->backgrounds[0].foregroundValue, Paint::accent());

    // 24 February, a lead day, is neither today nor in primary colour.
    const auto* lead = find(day(tree, "2026-02-24"), Match{.text = "24"});
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->foregroundValue, Paint::secondary(0.5));
}

// Dots are deduplicated by colour in first-seen order, then capped at four. Colours 1, 2, 1, 3, 4,
// 5, 6 become 1, 2, 3, 4. Two dots of one colour give a single dot.
TEST_F(MiniMonthGridTest, AtMostFourDistinctDotsADayAndAClearOneWithout)
{
    WidgetCache cache;
    auto dotOf = [](const char* colour) { return CachedDot{"a", "c", colour}; };
    cache.densityDots["2026-03-10"] = {dotOf("#111111"), dotOf("#222222"), dotOf("#111111"), dotOf("#333333"),
                                       dotOf("#444444"), dotOf("#555555"), dotOf("#666666")};
    cache.densityDots["2026-03-11"] = {dotOf("#111111"), dotOf("#111111")};
    cache.densityDots["2026-02-23"] = {dotOf("#777777")}; // a lead day has its dots too
    auto tree = grid(cache);

    auto dotColours = [&](const char* dayKey) {
        std::vector<std::string> colours;
        // Only shapes whose id starts with "dot:" count as dots. The clear placeholder circle of a
        // dotless day has a different id, so that day reads as having no dots.
        for (const auto* dot : findAll(day(tree, dayKey), Match{.kind = kind::shape}))
            if (dot->id.rfind("dot:", 0) == 0)
                colours.push_back(dot->foregroundValue->describe());
        return colours;
    };
    EXPECT_THAT(dotColours("2026-03-10"), ElementsAre("#111111", "#222222", "#333333", "#444444"));
    EXPECT_THAT(dotColours("2026-03-11"), ElementsAre("#111111"));
    EXPECT_THAT(dotColours("2026-02-23"), ElementsAre("#777777"));
    EXPECT_TRUE(dotColours("2026-03-12").empty());
    // The day without dots keeps one clear circle of the same size.
    const auto& empty = day(tree, "2026-03-12");
    // A day without dots still has exactly one circle, 3.2 wide and fully transparent
    // ("#00000000").
    auto circles = findAll(empty, [](const ViewNode& n) { return n.kind == kind::shape && n.frameValue; });
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0]->frameValue->width, 3.2);
    EXPECT_EQ(circles[0]->foregroundValue->describe(), "#00000000");
}

// Without an active account no cell is a link. With one, all 42 cells link, lead days included.
TEST_F(MiniMonthGridTest, DaysLinkToTheirDayOnlyWithAnActiveAccount)
{
    auto without = grid(WidgetCache());
    EXPECT_TRUE(findAll(without, Match{.kind = kind::link}).empty());

    WidgetCache cache;
    cache.activeAccountId = "ada@example.com";
    auto with = grid(cache);
    auto links = findAll(with, Match{.kind = kind::link});
    EXPECT_EQ(links.size(), 42u);
    const auto& lead = day(with, "2026-02-23");
    EXPECT_EQ(lead.kind, kind::link);
    // A lead day's url must equal the cache's own dayDestination for that local midnight.
    EXPECT_EQ(lead.string("url"), cache.dayDestination(at("2026-02-23T00:00:00+01:00"))->string());
    // The query values are percent-encoded, including '@', '.', '-' and ':'. The instant is Berlin
    // midnight of the 15th expressed in UTC, which is 23:00Z on the 14th.
    EXPECT_EQ(day(with, "2026-03-15").string("url"),
              "calvora://date?account=ada%40example%2Ecom&at=2026%2D03%2D14T23%3A00%3A00Z");
}

} // namespace
