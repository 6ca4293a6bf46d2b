// The agenda's scrolling on virtual time: which row a date lands on, the
// initial jump and the now rule, the settling windows (independent timers:
// the first to fire ends the window), the topmost day selecting a day,
// and loading more.
#include "CalvoraHelperLib/MenuBar/AgendaScrollController.h"

#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

namespace calvora::testing {
namespace {

using Feed = AgendaScrollController::Feed;
using Request = AgendaScrollController::ScrollRequest;

TrayModel::ScheduleFeedItem day(const std::string& key)
{
    TrayEvent event;
    event.id = "e" + key;
    event.startTime = at(key + "T10:00:00Z");
    event.endTime = event.startTime + 3600;
    return {TrayModel::DayScheduleGroup{key, at(key + "T00:00:00Z"), "DAY", key.substr(8), {event}}};
}
TrayModel::ScheduleFeedItem gap(const std::string& first, const std::string& last)
{
    return {TrayModel::EmptyPeriod{"gap_" + first + "_" + last, "gap", at(first + "T00:00:00Z")}};
}
TrayModel::ScheduleFeedItem monthHeader(const std::string& key)
{
    return {TrayModel::MonthHeader{"month_" + key, "Month", at(key + "T00:00:00Z")}};
}

// The feed as the agenda shares it with the controller.
AgendaScrollController::SharedFeed shared(Feed feed) { return std::make_shared<const Feed>(std::move(feed)); }

// Feed: Mar 9, Mar 10 (today), gap Mar 11–13, Mar 14, header, Apr 1 … Apr 6.
Feed sampleFeed()
{
    Feed feed{day("2026-03-09"), day("2026-03-10"), gap("2026-03-11", "2026-03-13"), day("2026-03-14"),
              monthHeader("2026-04-01")};
    for (int d = 1; d <= 6; ++d)
        feed.push_back(day("2026-04-0" + std::to_string(d)));
    return feed;
}

TEST(AgendaScrollTarget, ADateLandsOnItsDayTheCoveringGapTheNextRowOrTheLast)
{
    platform::ScopedDateEnvironment dates{"en_US", "UTC"};
    Feed feed = sampleFeed();
    // A gap id that does not split into three parts is never a cover.
    feed.insert(feed.begin() + 4, {TrayModel::EmptyPeriod{"gap_broken", "x", at("2026-03-20T00:00:00Z")}});
    struct Case {
        const char* date;
        std::optional<std::string> target;
    } cases[] = {
        {"2026-03-10T15:00:00Z", "2026-03-10"},
        {"2026-03-12T08:00:00Z", "gap_2026-03-11_2026-03-13"},
        {"2026-03-13T23:59:00Z", "gap_2026-03-11_2026-03-13"},
        {"2026-03-01T00:00:00Z", "2026-03-09"},        // before every row: the first
        {"2026-03-25T00:00:00Z", "month_2026-04-01"},  // no row of its own: the next later row
        {"2026-05-01T00:00:00Z", "2026-04-06"},        // after every row: the last
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgendaScrollController::targetItemId(at(c.date), feed), c.target) << c.date;
    EXPECT_EQ(AgendaScrollController::targetItemId(at("2026-03-10T00:00:00Z"), {}), std::nullopt);
}

TEST(AgendaScrollTarget, DayKeysFollowTheCurrentTimeZone)
{
    // 23:30 UTC on the 9th is already the 10th in Tokyo and still the 9th in Los Angeles.
    Feed feed;
    {
        platform::ScopedDateEnvironment tokyo{"en_US", "Asia/Tokyo"};
        TrayModel::DayScheduleGroup group{"2026-03-10", at("2026-03-09T15:00:00Z"), "TUE", "10", {}};
        feed = {{group}};
        EXPECT_EQ(AgendaScrollController::targetItemId(at("2026-03-09T23:30:00Z"), feed), "2026-03-10");
    }
    platform::ScopedDateEnvironment losAngeles{"en_US", "America/Los_Angeles"};
    TrayModel::DayScheduleGroup group{"2026-03-09", at("2026-03-09T08:00:00Z"), "MON", "9", {}};
    feed = {{group}, day("2026-03-12")};
    EXPECT_EQ(AgendaScrollController::targetItemId(at("2026-03-09T23:30:00Z"), feed), "2026-03-09");
}

class AgendaScroll : public ::testing::Test {
protected:
    AgendaScroll()
    {
        loop.manualClock().set(at("2026-03-10T09:00:00Z"));
        scroll->onDayScrolledIntoView = [this](platform::Instant date) { selected.push_back(date); };
        scroll->onScrolledNearEnd = [this](platform::Instant date) { nearEnd.push_back(date); };
    }
    // The list shown with the feed, selected day today.
    void show(const Feed& feed)
    {
        scroll->sync(shared(feed), at("2026-03-10T09:00:00Z"), std::nullopt);
        scroll->appear();
        loop.runUntilIdle();
    }

    platform::ScopedDateEnvironment dates{"en_US", "UTC"};
    platform::TestLoop loop;
    std::shared_ptr<AgendaScrollController> scroll = std::make_shared<AgendaScrollController>(loop);
    std::vector<platform::Instant> selected;
    std::vector<platform::Instant> nearEnd;
};

TEST_F(AgendaScroll, TheInitialJumpPutsTodayAtTheTopThenCentresTheNowRuleAndSettles)
{
    std::vector<Request> heard;
    scroll->onScrollRequest = [&](const Request& request) { heard.push_back(request); };
    scroll->sync(shared(sampleFeed()), at("2026-03-10T09:00:00Z"), std::nullopt);
    scroll->appear();
    EXPECT_EQ(scroll->lastScrollRequest(), (Request{"2026-03-10", "top", false}));
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<Request>{{"2026-03-10", "top", false}, {"nowRule", "center", false}}));
    EXPECT_EQ(scroll->lastScrollRequest(), (Request{"nowRule", "center", false})) << "only the latest is kept";
    EXPECT_TRUE(scroll->isSuppressingScrollTracking());
    EXPECT_FALSE(scroll->hasInitialScrolled());
    scroll->publishTopmost("2026-03-10"); // what the jump brought to the top
    loop.advance(0.3);
    EXPECT_TRUE(scroll->hasInitialScrolled());
    EXPECT_FALSE(scroll->isSuppressingScrollTracking());
    // The day the jump brought to the top was taken silently.
    EXPECT_EQ(scroll->topmostItemKey(), "2026-03-10");
    EXPECT_TRUE(selected.empty());
}

TEST_F(AgendaScroll, AnEmptyFeedWaitsForItsFirstRows)
{
    show({});
    EXPECT_FALSE(scroll->lastScrollRequest());
    scroll->sync(shared(sampleFeed()), at("2026-03-10T09:00:00Z"), std::nullopt);
    EXPECT_EQ(scroll->lastScrollRequest(), (Request{"2026-03-10", "top", false}));
}

TEST_F(AgendaScroll, TheTopmostDaySelectsOnlyAfterTheListSettled)
{
    show(sampleFeed());
    scroll->publishTopmost("2026-03-14"); // inside the initial settle: stored, not reported
    EXPECT_EQ(scroll->topmostItemKey(), "2026-03-14");
    EXPECT_TRUE(selected.empty());
    loop.advance(0.3);
    scroll->publishTopmost("");           // no day in the window: nothing
    scroll->publishTopmost("2026-03-14"); // the same day again: nothing new
    EXPECT_TRUE(selected.empty());
    scroll->publishTopmost("2026-04-01");
    EXPECT_EQ(selected, std::vector<platform::Instant>{at("2026-04-01T00:00:00Z")});
    scroll->publishTopmost("2026-02-01"); // a key no row has (the feed changed meanwhile)
    EXPECT_EQ(selected.size(), 1u);

    // A feed change opens a window of its own.
    Feed changed = sampleFeed();
    changed.pop_back();
    scroll->sync(shared(changed), at("2026-03-10T09:00:00Z"), std::nullopt);
    scroll->publishTopmost("2026-03-09");
    EXPECT_EQ(selected.size(), 1u);
    loop.advance(0.3);
    scroll->publishTopmost("2026-03-14");
    EXPECT_EQ(selected.back(), at("2026-03-14T00:00:00Z"));
}

TEST_F(AgendaScroll, SettleTimersAreIndependentAndTheFirstToFireEndsTheWindow)
{
    show(sampleFeed());
    loop.advance(0.3);
    scroll->sync(shared(sampleFeed()), at("2026-03-10T09:00:00Z"), at("2026-04-02T00:00:00Z"));
    loop.advance(0.2);
    scroll->sync(shared(sampleFeed()), at("2026-03-10T09:00:00Z"), at("2026-03-09T00:00:00Z"));
    EXPECT_TRUE(scroll->isSuppressingScrollTracking());
    loop.advance(0.15); // the first scroll's timer fires: the window ends, the second's timer pending
    EXPECT_FALSE(scroll->isSuppressingScrollTracking());
    scroll->publishTopmost("2026-04-03");
    EXPECT_EQ(selected, std::vector<platform::Instant>{at("2026-04-03T00:00:00Z")});
    loop.advance(0.15); // the second one finds the window already ended
    EXPECT_FALSE(scroll->isSuppressingScrollTracking());
}

TEST_F(AgendaScroll, RequestedDatesScrollOnceAnimatedUnlessToday)
{
    show(sampleFeed());
    loop.advance(0.3);
    std::vector<Request> heard;
    scroll->onScrollRequest = [&](const Request& request) { heard.push_back(request); };
    scroll->sync(shared(sampleFeed()), at("2026-03-10T09:00:00Z"), at("2026-04-02T12:00:00Z"));
    scroll->sync(shared(sampleFeed()), at("2026-03-10T09:00:00Z"), at("2026-04-02T12:00:00Z")); // unchanged
    scroll->sync(shared(sampleFeed()), at("2026-03-10T09:00:00Z"), std::nullopt);               // nil: nothing
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<Request>{{"2026-04-02", "top", true}}));
    scroll->sync(shared(sampleFeed()), at("2026-03-10T09:00:00Z"), at("2026-03-10T18:00:00Z"));
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<Request>{
                         {"2026-04-02", "top", true}, {"2026-03-10", "top", false}, {"nowRule", "center", false}}));
}

TEST_F(AgendaScroll, TheLastRowAsksForMoreOnlyOnceSettled)
{
    Feed shortFeed{day("2026-03-10"), day("2026-03-11")};
    show(shortFeed);
    scroll->rowAppeared("2026-03-11"); // built before the settle: nothing
    EXPECT_TRUE(nearEnd.empty());
    loop.advance(0.3);
    scroll->rowAppeared("2026-03-10"); // not the last row
    EXPECT_TRUE(nearEnd.empty());
    scroll->rowAppeared("2026-03-11");
    EXPECT_EQ(nearEnd, std::vector<platform::Instant>{at("2026-03-11T00:00:00Z")});
}
TEST_F(AgendaScroll, PendingSettleTimersDoNotKeepTheListAlive)
{
    show(sampleFeed());
    std::weak_ptr<AgendaScrollController> weak = scroll;
    scroll.reset();
    EXPECT_TRUE(weak.expired());
    loop.advance(1); // the settle timers find no list and do nothing
}

} // namespace
} // namespace calvora::testing
