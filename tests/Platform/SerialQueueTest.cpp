/*
 * Tests platform::SerialQueue: jobs passed to async run one at a time, in the order they were
 * queued, on a thread other than the caller's. drain blocks until the queued work has run, and
 * destroying the queue runs the jobs still queued. A job that throws does not stop the jobs after
 * it. Each test builds its own queue and queues lambdas that capture local state. It then calls
 * drain, or lets the destructor finish, before it checks that state.
 */
#include "Platform/SerialQueue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using platform::SerialQueue;

TEST(SerialQueue, RunsJobsOneAtATimeInSubmissionOrderOffTheCallersThread)
{
    SerialQueue queue("test.queue");
    std::vector<int> order; // touched only by the queue's thread until drained
    // Set only if some job ran on the calling thread.
    std::atomic<bool> onCaller{false};
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            order.push_back(i);
            if (std::this_thread::get_id() == caller)
                onCaller = true;
        });
    queue.drain();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_FALSE(onCaller);
}

TEST(SerialQueue, DrainWaitsForJobsQueuedByJobs)
{
    SerialQueue queue("test.queue");
    std::atomic<int> count{0};
    // The outer job queues the inner one while it runs, so the inner job is not in the queue when
    // drain is first called.
    queue.async([&] { queue.async([&] { ++count; }); });
    queue.drain();
    queue.drain(); // the inner job was queued before this call returned
    EXPECT_EQ(count, 1);
}

TEST(SerialQueue, DestructionRunsWhatIsStillQueued)
{
    std::atomic<int> count{0};
    {
        SerialQueue queue("test.queue");
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ++count; });
    }
    // Leaving the block destroys the queue, and the count shows that all ten jobs ran before the
    // destructor returned.
    EXPECT_EQ(count, 10);
}

TEST(SerialQueue, AThrowingJobDoesNotStopTheQueue)
{
    SerialQueue queue("test.queue");
    std::atomic<bool> ran{false};
    // The job throws an int, not a std::exception, so the queue must contain any exception type.
    queue.async([] { throw 1; });
    queue.async([&] { ran = true; });
    queue.drain();
    EXPECT_TRUE(ran);
}

TEST(SerialQueue, DrainWithNothingQueuedReturnsAtOnceAndTheQueueStillWorks)
{
    SerialQueue queue("test.queue");
    queue.drain();
    bool ran = false;
    queue.async([&] { ran = true; });
    queue.drain();
    EXPECT_TRUE(ran);
}

} // namespace
