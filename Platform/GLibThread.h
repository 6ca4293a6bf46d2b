// A thread of its own running a GLib main context, for conversations on the
// session bus that must never hold up the caller: work handed to it from
// any thread runs there in order; stopping runs the work handed over so far
// and a last step, and gives up on a bus that does not answer in time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GCancellable GCancellable;

namespace platform {

class GLibThread {
public:
    // Starts the thread; `last` runs on it as it ends (after `stop`).
    explicit GLibThread(std::function<void()> last = nullptr);
    // Stops it as `stop` does, if not stopped yet.
    ~GLibThread();
    GLibThread(const GLibThread&) = delete;
    GLibThread& operator=(const GLibThread&) = delete;

    // Runs `work` on the thread, after the work handed over before it.
    void post(std::function<void()> work);
    // Ends the thread after the work handed over so far and the last step;
    // when that takes longer than `grace`, the calls still waiting on the
    // bus are cancelled. Returns once the thread ended.
    void stop(std::chrono::milliseconds grace);

    // Cancels the thread's waits on the bus when it stops; thread's own.
    GCancellable* cancellable() const { return cancellable_; }
    // True from the start of `stop`.
    bool stopping() const { return stopping_; }

private:
    GMainContext* context_;
    GMainLoop* loop_;
    GCancellable* cancellable_;
    std::function<void()> last_;
    std::atomic<bool> stopping_{false};
    std::mutex finishedMutex_;
    std::condition_variable finishedChanged_;
    bool finished_ = false;
    std::thread thread_;
};

} // namespace platform
