// A thread of its own running a GLib main context, for conversations on the
// session bus that must never hold up the caller: work handed to it from
// any thread runs there in order; connections to the bus are made without
// blocking it; stopping runs the work handed over so far and a last step,
// and gives up on a bus that does not answer in time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GError GError;
typedef struct _GSource GSource;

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

    // Thread's own. Connects to the message bus at `address` as its client
    // without waiting for it: GLib logs in and says "Hello" on a worker
    // thread of its own, so a bus that takes the connection and never
    // answers (a wait there that nothing can cancel) holds up neither this
    // thread nor its end. `done` runs on this thread with the connection
    // (the caller's to keep; its closing does not end the program) or the
    // failure, a cancellation included; never once the thread has ended.
    void connectToBus(const std::string& address, std::function<void(GDBusConnection*, const GError*)> done);
    // Thread's own, for the last step: runs the thread's main context (its
    // answers and signals) until `done` holds or `limit` has passed.
    void runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    // The thread's main context, for work handed over from GLib's own
    // threads (take a reference to keep it).
    GMainContext* context() const { return context_; }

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

// A one-shot timer on the main context of the thread that starts it (a
// GLibThread's own), for a designed wait before the next try and for the
// time a call on the bus is given for its answer: `fire` runs there once
// after `milliseconds`, unless the timer is cancelled or started anew first.
// Used on that thread only; cancel it before the thread ends.
class GLibTimeout {
public:
    GLibTimeout() = default;
    ~GLibTimeout() { cancel(); }
    GLibTimeout(const GLibTimeout&) = delete;
    GLibTimeout& operator=(const GLibTimeout&) = delete;

    void start(int milliseconds, std::function<void()> fire);
    void cancel();
    bool isPending() const { return source_ != nullptr; }

private:
    GSource* source_ = nullptr;
    std::function<void()> fire_;
};

} // namespace platform
