// A serial work queue: jobs submitted from any thread run one at a time, in
// submission order, on the queue's own worker thread. Used for work that must
// stay off the caller's thread (file appends). `drain()` lets a test wait
// until everything submitted so far has run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class SerialQueue {
public:
    using Job = std::function<void()>;

    explicit SerialQueue(std::string label);
    // Runs every job still queued, then joins the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // Any thread; never waits for the queue. The worker starts with the first job.
    void async(Job job);

    // Waits until every job submitted before the call has run. Must not be
    // called from a job of this queue.
    void drain();

    // Whether the calling thread is this queue's worker.
    bool isQueueThread() const;

private:
    void work();

    const std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    std::uint64_t submitted_ = 0;
    std::uint64_t finished_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace platform
