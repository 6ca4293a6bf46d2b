// The scroll hook on virtual time over a scripted container: waiting for
// the document, giving up after its retries, limits and dead band, its own
// scrolls and the container's clamps unreported, the 16 ms throttle with a
// trailing report on the monotonic clock, and redraws that leave the
// user's scrolling alone.
#include "CalvoraHelperLib/Sidebar/ScrollOffsetHook.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvora {
namespace {

struct ScriptedContainer : ScrollContainer {
    double document = 0, visible = 600, y = 0;
    int scrolls = 0;
    ScrollOffsetHook* hook = nullptr;
    double documentHeight() const override { return document; }
    double visibleHeight() const override { return visible; }
    double offset() const override { return y; }
    void scrollTo(double to) override
    {
        ++scrolls;
        y = to;
        if (hook)
            hook->containerDidScroll(ScrollSource::program);
    }
    void userScroll(double to)
    {
        y = to;
        hook->containerDidScroll(ScrollSource::user);
    }
    // A new viewport height pulls the offset into range, as a layout does.
    void layOut(double viewport)
    {
        visible = viewport;
        if (const double maxY = std::max(document - visible, 0.0); y > maxY) {
            y = maxY;
            hook->containerDidScroll(ScrollSource::layout);
        }
    }
};

struct ScrollOffsetHookTest : ::testing::Test {
    platform::TestLoop loop{1000};
    ScriptedContainer container;
    ScrollOffsetHook hook{loop};
    std::vector<std::pair<double, double>> reports;

    void SetUp() override
    {
        container.hook = &hook;
        hook.onUserScroll = [this](double f, double y) { reports.emplace_back(f, y); };
    }
};

TEST_F(ScrollOffsetHookTest, WaitsForTheDocumentThenScrollsWithoutReportingItself)
{
    hook.targetY = 330;
    hook.attach(&container);
    loop.advance(0.2); // five retries
    EXPECT_EQ(container.scrolls, 0);
    container.document = 1152;
    loop.advance(0.04);
    EXPECT_EQ(container.y, 330);
    EXPECT_EQ(hook.retryCount(), 0);
    EXPECT_TRUE(reports.empty()) << "its own scroll is not reported";
    loop.runUntilIdle();
    container.userScroll(400);
    EXPECT_EQ(reports.size(), 1u) << "the user's scroll right after it is";
}

TEST_F(ScrollOffsetHookTest, GivesUpAfter25Retries)
{
    hook.attach(&container);
    loop.advance(5);
    EXPECT_EQ(hook.retryCount(), ScrollOffsetHook::kMaximumRetries);
    container.document = 1152;
    hook.targetY = 100;
    loop.advance(1);
    EXPECT_EQ(container.scrolls, 0) << "no retry left running";
    hook.attemptScroll();
    EXPECT_EQ(container.y, 100);
}

TEST_F(ScrollOffsetHookTest, TargetsAreLimitedAndASmallDifferenceDoesNothing)
{
    container.document = 1152;
    struct Case {
        double start, target, end;
        int scrolls;
    };
    for (const Case& c : {Case{0, 10000, 552, 1}, Case{100, -40, 0, 1}, Case{330.3, 330, 330.3, 0}}) {
        container.y = c.start;
        container.scrolls = 0;
        hook.targetY = c.target;
        hook.attach(&container);
        loop.runUntilIdle();
        EXPECT_EQ(container.y, c.end) << c.target;
        EXPECT_EQ(container.scrolls, c.scrolls) << c.target;
    }
}

TEST_F(ScrollOffsetHookTest, ReportsAreThrottledWithATrailingReport)
{
    container.document = 1152;
    hook.attach(&container);
    container.userScroll(48);
    loop.advance(0.005);
    container.userScroll(60);
    loop.advance(0.005);
    container.userScroll(72);
    EXPECT_EQ(reports, (std::vector<std::pair<double, double>>{{1, 48}}));
    loop.advance(0.015);
    EXPECT_EQ(reports.size(), 1u);
    loop.advance(0.001); // 26 ms
    EXPECT_EQ(reports, (std::vector<std::pair<double, double>>{{1, 48}, {1.5, 72}}));
}

TEST_F(ScrollOffsetHookTest, TheThrottleRunsOnTheMonotonicClock)
{
    container.document = 1152;
    hook.attach(&container);
    container.userScroll(48);
    // The wall clock is set back an hour; 20 ms pass.
    loop.manualClock().set(loop.manualClock().now() - 3600);
    loop.advance(0.02);
    container.userScroll(96);
    EXPECT_EQ(reports, (std::vector<std::pair<double, double>>{{1, 48}, {2, 96}})) << "reported at once";
}

TEST_F(ScrollOffsetHookTest, RedrawsReapplyTheTargetOnlyWhenTheHostMovedOrTheContainerIsNew)
{
    container.document = 1152;
    hook.update(&container, 330);
    EXPECT_EQ(container.y, 330);
    loop.runUntilIdle();

    // Three user scrolls in one turn, with the redraws their first report
    // causes (the model hands the reported offset back as the target).
    container.userScroll(100);
    hook.update(&container, 100);
    container.userScroll(110);
    hook.update(&container, 100);
    container.userScroll(120);
    hook.update(&container, 100);
    loop.advance(0.016);
    hook.update(&container, 120);
    EXPECT_EQ(container.y, 120);
    EXPECT_EQ(container.scrolls, 1) << "only the first target was applied";
    EXPECT_EQ(reports, (std::vector<std::pair<double, double>>{{100 / 48.0, 100}, {2.5, 120}}));

    // The same target on a redraw leaves the user's position too.
    container.userScroll(200);
    loop.advance(1);
    hook.update(&container, 200);
    hook.update(&container, 200);
    EXPECT_EQ(container.y, 200);

    hook.update(&container, 480); // the host's page moved
    EXPECT_EQ(container.y, 480);
    ScriptedContainer rebuilt;
    rebuilt.document = 1152;
    hook.update(&rebuilt, 480); // a new grid is brought to the target
    EXPECT_EQ(rebuilt.y, 480);
    EXPECT_EQ(reports.size(), 3u) << "the hook's own scrolls are not reported";
}

// A report's place is the user's only until the hook scrolls for the host:
// the host paging away and back to it is followed, whether or not the echo
// of the report ever came.
TEST_F(ScrollOffsetHookTest, TheHostIsFollowedBackToAPlaceTheUserReported)
{
    container.document = 1152;
    hook.update(&container, 192);
    loop.runUntilIdle();
    struct Step {
        double userScroll; // < 0: none
        double target, offset;
    };
    const Step steps[] = {
        {240, 480, 480}, {-1, 240, 240}, // no echo came: the host paged away and back
        {300, 300, 300}, {-1, 300, 300}, // the echo, then the same target again
        {-1, 480, 480},  {-1, 300, 300}, // the host paged away and back
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        if (step.userScroll >= 0)
            container.userScroll(step.userScroll);
        hook.update(&container, step.target);
        EXPECT_EQ(container.y, step.offset) << "step " << i;
        loop.advance(1);
    }
    EXPECT_EQ(reports.size(), 2u);
}

// The hook reports the moves the container takes from the user, whatever
// the turn: a user's scroll in the very turn of the hook's own (a host's
// place and the user's wheel in one redraw) is reported, and the host's
// place sent again after it moves the grid back. The container pulling its
// offset into a taller viewport is no report. A trailing report that the
// host's move or a new layout overtook is dropped: it names a place the
// grid has left. (A redraw hands the hook the model's target: the host's
// place, or the offset last reported once the model has taken it.)
TEST_F(ScrollOffsetHookTest, OnlyTheUsersMovesAreReportedWhateverTheTurn)
{
    struct Step {
        enum { user, redraw, viewport, wait } what;
        double value; // an offset, a viewport height, or seconds
    };
    using Reports = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Reports reports;
        double offset;
    };
    const Case cases[] = {
        {"the user's scroll in the turn of the host's",
         {{Step::redraw, 96}, {Step::user, 400}},
         {{400 / 48.0, 400}},
         400},
        {"the host sends its place again",
         {{Step::redraw, 96}, {Step::user, 400}, {Step::redraw, 400}, {Step::wait, 1}, {Step::redraw, 96}},
         {{400 / 48.0, 400}},
         96},
        {"the user scrolls to where the host had the grid, then back",
         {{Step::redraw, 96}, {Step::user, 200}, {Step::user, 96}, {Step::wait, 1}},
         {{200 / 48.0, 200}, {2, 96}},
         96},
        {"the host's place overtakes a trailing report",
         {{Step::user, 48}, {Step::redraw, 48}, {Step::wait, 0.005}, {Step::user, 60}, {Step::redraw, 480}, {Step::wait, 1}},
         {{1, 48}},
         480},
        {"a trailing report after the host's place is sent",
         {{Step::user, 48}, {Step::redraw, 48}, {Step::wait, 0.005}, {Step::redraw, 480}, {Step::user, 500}, {Step::wait, 1}},
         {{1, 48}, {500 / 48.0, 500}},
         500},
        {"a taller viewport pulls the host's place up",
         {{Step::redraw, 720}, {Step::wait, 1}, {Step::viewport, 700}},
         {},
         452},
        {"a taller viewport overtakes a trailing report",
         {{Step::user, 48}, {Step::wait, 0.005}, {Step::user, 500}, {Step::viewport, 700}, {Step::wait, 1}},
         {{1, 48}},
         452},
    };
    for (const Case& c : cases) {
        ScriptedContainer grid;
        grid.document = 1152;
        ScrollOffsetHook subject{loop};
        grid.hook = &subject;
        Reports seen;
        subject.onUserScroll = [&seen](double f, double y) { seen.emplace_back(f, y); };
        subject.update(&grid, 0);
        for (const Step& step : c.steps) {
            if (step.what == Step::user)
                grid.userScroll(step.value);
            else if (step.what == Step::redraw)
                subject.update(&grid, step.value);
            else if (step.what == Step::viewport)
                grid.layOut(step.value);
            else
                loop.advance(step.value);
        }
        loop.advance(1);
        EXPECT_EQ(seen, c.reports) << c.name;
        EXPECT_EQ(grid.y, c.offset) << c.name;
        grid.userScroll(24);
        EXPECT_EQ(seen.size(), c.reports.size() + 1) << c.name << ": the next scroll of the user is reported";
    }
}

TEST_F(ScrollOffsetHookTest, FractionsAreLimitedAndSmallHourHeightsReportNothing)
{
    container.document = 1400;
    hook.attach(&container);
    container.userScroll(1300);
    loop.advance(1);
    container.userScroll(-12);
    EXPECT_EQ(reports, (std::vector<std::pair<double, double>>{{24, 1300}, {0, -12}}));
    hook.hourHeight = 10;
    loop.advance(1);
    container.userScroll(100);
    EXPECT_EQ(reports.size(), 2u);
    hook.hourHeight = 10.5;
    container.userScroll(105);
    EXPECT_EQ(reports.size(), 3u);
}

} // namespace
} // namespace calvora
