/*
 * Keeps jobs in a deque and timers in two maps under one mutex. `schedule_` orders (due, sequence)
 * keys to ids, so the earliest timer comes first and equal due times fire in the order added.
 * `timers_` keeps each timer's current key, so cancelling can find its schedule entry. `runOnce`
 * takes one job, or else one due timer, and runs it unlocked; `run` repeats this and sleeps on
 * `wake_`, which `post`, `addTimer` and `quit` signal.
 */
#include "Platform/MainLoop.h"

#include <algorithm>
#include <chrono>

namespace platform {

MainLoop::MainLoop(const Clock& clock) : clock_(clock), owner_(std::this_thread::get_id()) {}

MainLoop& MainLoop::shared()
{
    // Never destroyed: detached threads may still post to it while the
    // process exits.
    static MainLoop* loop = new MainLoop;
    return *loop;
}

void MainLoop::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

MainLoop::TimerId MainLoop::addTimer(double delay, Job job, double repeat)
{
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextTimerId_++;
        // A negative delay is clamped to now, so the timer is due on the next pass.
        TimerKey key{clock_.monotonic() + std::max(0.0, delay), nextSequence_++};
        schedule_.emplace(key, id);
        timers_.emplace(id, std::make_pair(key, Timer{std::move(job), repeat, key.second}));
    }
    wake_.notify_all();
    return id;
}

void MainLoop::cancelTimer(TimerId id)
{
    std::lock_guard lock(mutex_);
    auto found = timers_.find(id);
    if (found == timers_.end())
        return;
    schedule_.erase(found->second.first);
    timers_.erase(found);
}

bool MainLoop::isMainThread() const
{
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == owner_;
}

bool MainLoop::hasPendingJobs() const
{
    std::lock_guard lock(mutex_);
    return !jobs_.empty();
}

std::optional<double> MainLoop::nextTimerDue() const
{
    std::lock_guard lock(mutex_);
    if (schedule_.empty())
        return std::nullopt;
    return schedule_.begin()->first.first;
}

bool MainLoop::runOnce()
{
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (!jobs_.empty()) {
            job = std::move(jobs_.front());
            jobs_.pop_front();
        } else if (!schedule_.empty() && schedule_.begin()->first.first <= clock_.monotonic()) {
            auto [key, id] = *schedule_.begin();
            schedule_.erase(schedule_.begin());
            auto& entry = timers_.at(id);
            if (entry.second.repeat > 0) {
                // Reschedule from the due time so a repeating timer does not drift.
                TimerKey next{key.first + entry.second.repeat, nextSequence_++};
                entry.first = next;
                schedule_.emplace(next, id);
                // Copied, not moved, because the job stays in `timers_` for the next firing. A
                // timer due at 10 with repeat 5 is next due at 15, even when it runs at 10.3.
                job = entry.second.job;
            } else {
                job = std::move(entry.second.job);
                timers_.erase(id);
            }
        } else {
            return false;
        }
    }
    // Runs unlocked, so a job may post, add or cancel timers, or quit without deadlocking.
    job();
    return true;
}

int MainLoop::run()
{
    {
        std::lock_guard lock(mutex_);
        owner_ = std::this_thread::get_id();
        // Cleared so that a loop quit once can be run again.
        quitting_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (quitting_)
                return status_;
        }
        if (runOnce())
            continue;
        std::unique_lock lock(mutex_);
        // Checked again under the lock. Otherwise a job posted after `runOnce` found none would be
        // slept through, because its notify found no waiter.
        if (quitting_ || !jobs_.empty())
            continue;
        if (schedule_.empty()) {
            wake_.wait(lock);
        } else {
            // A far-off timer (or one at infinity) is waited for an hour at a
            // time: longer waits overflow the condition variable's clock.
            constexpr double kLongestWait = 3600;
            double wait = schedule_.begin()->first.first - clock_.monotonic();
            // A wait of zero or less means the timer is already due, and the next pass runs it.
            if (wait > 0)
                wake_.wait_for(lock, std::chrono::duration<double>(std::min(wait, kLongestWait)));
        }
    }
}

void MainLoop::quit(int status)
{
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        status_ = status;
    }
    wake_.notify_all();
}

void MainLoop::postExit(int status)
{
    post([this, status] { quit(status); });
}

void TestLoop::runUntilIdle()
{
    while (runOnce()) {
    }
}

void TestLoop::advance(double seconds)
{
    const double target = manualClock_.monotonic() + seconds;
    runUntilIdle();
    for (;;) {
        auto due = nextTimerDue();
        if (!due || *due > target)
            break;
        // The clock is set to each timer's own due time before it runs. From 0, with timers at 1
        // and 3, advance(2) runs the first at 1, stops because 3 > 2, and ends at 2.
        if (*due > manualClock_.monotonic())
            manualClock_.advance(*due - manualClock_.monotonic());
        runUntilIdle();
    }
    if (target > manualClock_.monotonic())
        manualClock_.advance(target - manualClock_.monotonic());
    runUntilIdle();
}

} // namespace platform
