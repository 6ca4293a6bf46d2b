#include "Platform/SerialQueue.h"

#include <pthread.h>
#include <system_error>

namespace platform {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {}

SerialQueue::~SerialQueue()
{
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        worker = std::move(worker_);
    }
    wake_.notify_all();
    if (worker.joinable())
        worker.join();
}

void SerialQueue::async(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++submitted_;
        if (!worker_.joinable() && !stopping_) {
            // When the system refuses a thread the job stays queued and the
            // next submission tries again; callers never see the failure.
            try {
                worker_ = std::thread([this] { work(); });
            } catch (const std::system_error&) {
            }
        }
    }
    wake_.notify_one();
}

void SerialQueue::drain()
{
    std::unique_lock lock(mutex_);
    const std::uint64_t target = submitted_;
    done_.wait(lock, [&] { return finished_ >= target; });
}

bool SerialQueue::isQueueThread() const
{
    std::lock_guard lock(mutex_);
    return worker_.get_id() == std::this_thread::get_id();
}

void SerialQueue::work()
{
    // Thread names are limited to 15 bytes; the label's tail is the telling part.
    std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
    pthread_setname_np(pthread_self(), name.c_str());

    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return; // stopping, nothing left
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job's failure is its own; the queue carries on with the next.
        }
        job = nullptr;
        lock.lock();
        ++finished_;
        done_.notify_all();
    }
}

} // namespace platform
