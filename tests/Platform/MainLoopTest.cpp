/*
 * Tests two event loops. TestLoop runs posted jobs and timers against virtual time that the test
 * advances by hand. MainLoop runs them on the thread that calls run, accepts posts from other
 * threads, and returns the code given to quit or postExit. Jobs run in the order they were posted,
 * and timers fire at their due times in order. A repeating timer fires once per interval until it
 * is cancelled.
 */
#include "Platform/MainLoop.h"

#include <atomic>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using platform::TestLoop;

TEST(TestLoop, RunsPostedJobsInOrderIncludingJobsPostedByJobs)
{
    TestLoop loop;
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
    });
    loop.post([&] { order.push_back(2); });
    // A job posted from inside a job goes behind the jobs already waiting, and runUntilIdle keeps
    // going until the queue is empty.
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(TestLoop, FiresTimersAtTheirVirtualTimesInOrder)
{
    TestLoop loop;
    std::vector<std::pair<std::string, double>> fired;
    // Each callback records its name and the virtual time at which it fired.
    auto at = [&](const char* name) { return [&, name] { fired.emplace_back(name, loop.clock().monotonic()); }; };
    loop.addTimer(0.05, at("once"));
    // The third argument is the repeat interval. The timer fires at 30, 60 and 90 and is cancelled
    // once time reaches 90.04, so the final advance adds nothing.
    auto tick = loop.addTimer(30, at("tick"), 30);
    loop.addTimer(45, at("later"));
    auto cancelled = loop.addTimer(10, at("cancelled"));
    loop.cancelTimer(cancelled);
    loop.advance(0.04);
    EXPECT_TRUE(fired.empty());
    loop.advance(90);
    loop.cancelTimer(tick);
    loop.advance(100);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{
                         {"once", 0.05}, {"tick", 30}, {"later", 45}, {"tick", 60}, {"tick", 90}}));
}

TEST(TestLoop, TimerAddedByATimerFiresWithinTheSameAdvance)
{
    TestLoop loop;
    int count = 0;
    // The inner timer is due at 2, which is still within the advance, so it fires during the same
    // advance.
    loop.addTimer(1, [&] { loop.addTimer(1, [&] { ++count; }); });
    loop.advance(2);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(loop.clock().monotonic(), 2);
}

TEST(TestLoop, WallClockMovesWithVirtualTime)
{
    // The constructor argument sets the starting wall-clock time; advancing moves the wall clock
    // along with the monotonic one.
    TestLoop loop(1000);
    loop.advance(5);
    EXPECT_DOUBLE_EQ(loop.clock().now(), 1005);
}

TEST(MainLoop, RunsJobsFromOtherThreadsAndExitsAfterQueuedWork)
{
    platform::MainLoop loop;
    std::vector<int> order;
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i)
            loop.post([&, i] {
                EXPECT_TRUE(loop.isMainThread());
                order.push_back(i);
            });
        // postExit is queued behind the 100 jobs, so all of them run and run returns 7. The job
        // posted after it has not run when run returns.
        loop.postExit(7);
        loop.post([&] { order.push_back(-1); });
    });
    EXPECT_EQ(loop.run(), 7);
    producer.join();
    ASSERT_EQ(order.size(), 100u);
    EXPECT_EQ(order.back(), 99);
}

TEST(MainLoop, RealTimersFireAndRepeat)
{
    platform::MainLoop loop;
    int ticks = 0;
    loop.addTimer(0.001, [&] {
        if (++ticks == 3)
            loop.quit(0);
    }, 0.001);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(ticks, 3);
    // isMainThread is true only on the thread that ran run.
    std::thread([&] { EXPECT_FALSE(loop.isMainThread()); }).join();
}

// Counts the loop's looks at the clock; a loop that spins instead of
// sleeping looks thousands of times.
class CountingClock final : public platform::Clock {
public:
    double now() const override { return 0; }
    double monotonic() const override
    {
        if (++reads == 1000)
            spinning.set_value();
        return 0;
    }
    mutable std::atomic<int> reads{0};
    mutable std::promise<void> spinning;
};

TEST(MainLoop, SleepsUntilAFarOffTimerInsteadOfSpinning)
{
    // For a 1e12-second delay and an infinite one, the loop must block rather than poll. A
    // thousand clock reads within 100 ms would mean it is polling.
    for (double delay : {1e12, double(INFINITY)}) {
        CountingClock clock;
        platform::MainLoop loop(clock);
        loop.addTimer(delay, [] {});
        std::thread runner([&] { loop.run(); });
        bool spun = clock.spinning.get_future().wait_for(std::chrono::milliseconds(100)) ==
                    std::future_status::ready;
        // postExit wakes the sleeping loop so the runner thread can be joined.
        loop.postExit(0);
        runner.join();
        EXPECT_FALSE(spun) << delay;
    }
}

} // namespace
