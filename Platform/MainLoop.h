// The main thread's run loop: jobs posted from any thread run in order on the
// thread that runs the loop, next to one-shot and repeating timers. `run()`
// waits on real time; TestLoop drives the same queue on virtual time.
#pragma once

#include "Platform/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class MainLoop {
public:
    using Job = std::function<void()>;
    using TimerId = std::uint64_t;

    // The loop belongs to the thread that creates it until `run()` adopts another.
    explicit MainLoop(const Clock& clock = SystemClock::shared());
    virtual ~MainLoop() = default;
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // The program's loop. Tests build their own loops and pass them in.
    static MainLoop& shared();

    // Any thread. Jobs run first in, first out.
    void post(Job job);
    // Any thread. A timer fires `delay` seconds from now, then every `repeat`
    // seconds when `repeat` > 0. Cancelling an unknown or fired timer is a no-op.
    TimerId addTimer(double delay, Job job, double repeat = 0);
    void cancelTimer(TimerId id);

    bool isMainThread() const;
    const Clock& clock() const { return clock_; }

    // Runs jobs and timers until `quit` is called; answers the quit status.
    int run();
    // Any thread: `run()` returns once the job that calls this finishes.
    void quit(int status = 0);
    // Any thread: queues a job that quits with `status`, so work queued
    // before it still runs first.
    void postExit(int status);

protected:
    // Runs at most one due job or timer; answers whether it ran one.
    bool runOnce();
    // Monotonic time of the earliest timer, if any.
    std::optional<double> nextTimerDue() const;
    bool hasPendingJobs() const;

private:
    struct Timer {
        Job job;
        double repeat;
        std::uint64_t sequence;
    };
    using TimerKey = std::pair<double, std::uint64_t>; // due, sequence

    const Clock& clock_;
    std::thread::id owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::map<TimerKey, TimerId> schedule_;
    std::map<TimerId, std::pair<TimerKey, Timer>> timers_;
    TimerId nextTimerId_ = 1;
    std::uint64_t nextSequence_ = 1;
    bool quitting_ = false;
    int status_ = 0;
};

namespace detail {
// Holds the test loop's clock in a base, so that it is built before the loop
// that keeps a reference to it.
struct ManualClockHolder {
    ManualClockHolder() = default;
    explicit ManualClockHolder(double startInstant) : manualClock_(startInstant) {}
    ManualClock manualClock_;
};
} // namespace detail

// A loop on virtual time for tests: nothing waits, time moves only by `advance`.
class TestLoop final : private detail::ManualClockHolder, public MainLoop {
public:
    TestLoop() : ManualClockHolder(), MainLoop(manualClock_) {}
    explicit TestLoop(double startInstant) : ManualClockHolder(startInstant), MainLoop(manualClock_) {}

    ManualClock& manualClock() { return manualClock_; }
    // Runs posted jobs and timers already due until nothing is left to run now.
    void runUntilIdle();
    // Moves virtual time forward, firing each timer at its own due time, in order.
    void advance(double seconds);
};

} // namespace platform
