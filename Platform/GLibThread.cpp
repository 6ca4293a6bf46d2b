/*
 * Runs a private GLib main context on its own std::thread. post queues functions onto it,
 * connectToBus starts an asynchronous bus connection whose callback owns the heap-held completion,
 * and stop sets the stopping flag, queues a quit, waits up to the grace for the thread to mark
 * itself finished, cancels pending bus calls if it has not, then joins. GLibTimeout is a one-shot
 * timer source on the calling thread's default context.
 */
#include "Platform/GLibThread.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>

namespace platform {

GLibThread::GLibThread(std::function<void()> last)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)), cancellable_(g_cancellable_new()),
      last_(std::move(last))
{
    thread_ = std::thread([this] {
        // As the thread default, the context receives the asynchronous calls started on this
        // thread and the GLibTimeouts started here.
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        // The loop ends only through `stop`. Reading its flag here makes what
        // the stopping thread did before it visible to the last step by our
        // own atomics, not only by GLib's locks, which a race checker that
        // does not see into GLib would miss.
        if (stopping_.load(std::memory_order_acquire) && last_)
            last_();
        g_main_context_pop_thread_default(context_);
        // Set under the mutex so stop's wait_for sees it and wakes.
        std::lock_guard lock(finishedMutex_);
        finished_ = true;
        finishedChanged_.notify_all();
    });
}

GLibThread::~GLibThread()
{
    // Stops with a two-second grace before the GLib objects the thread still uses are released.
    if (thread_.joinable())
        stop(std::chrono::seconds(2));
    g_object_unref(cancellable_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void GLibThread::post(std::function<void()> work)
{
    // Heap-held for GLib; the destroy notify deletes it once GLib no longer needs it.
    auto* job = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GLibThread::connectToBus(const std::string& address,
                              std::function<void(GDBusConnection*, const GError*)> done)
{
    using Done = std::function<void(GDBusConnection*, const GError*)>;
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                   | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    g_dbus_connection_new_for_address(
        address.c_str(), flags, nullptr, cancellable_,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Takes back ownership of the completion allocated at the call, freeing it after it
            // has run.
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            GError* error = nullptr;
            GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
            if (connection)
                g_dbus_connection_set_exit_on_close(connection, FALSE);
            (*done)(connection, error);
            if (error)
                g_error_free(error);
        },
        new Done(std::move(done)));
}

void GLibThread::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    bool late = false;
    // The guard runs on this context and sets `late`; each iteration blocks until some source is
    // ready. With a 500 ms limit and `done` never true, the loop ends after about 500 ms.
    GSource* guard = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(
        guard, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &late, nullptr);
    g_source_attach(guard, context_);
    while (!done() && !late)
        g_main_context_iteration(context_, TRUE);
    // Destroyed before returning, because its callback points at the local `late`.
    g_source_destroy(guard);
    g_source_unref(guard);
}

void GLibThread::stop(std::chrono::milliseconds grace)
{
    if (!thread_.joinable())
        return;
    // Set before the quit is queued, so the thread's acquire load sees true and runs the last
    // step.
    stopping_ = true;
    GMainLoop* loop = loop_;
    post([loop] { g_main_loop_quit(loop); });
    {
        std::unique_lock lock(finishedMutex_);
        // When the thread has not finished within the grace, cancelling ends its waits on the bus
        // with a cancellation so the loop can finish.
        if (!finishedChanged_.wait_for(lock, grace, [this] { return finished_; }))
            g_cancellable_cancel(cancellable_);
    }
    thread_.join();
}

void GLibTimeout::start(int milliseconds, std::function<void()> fire)
{
    // Starting anew drops any pending source and its function first.
    cancel();
    fire_ = std::move(fire);
    source_ = g_timeout_source_new(static_cast<guint>(std::max(0, milliseconds)));
    g_source_set_callback(
        source_,
        [](gpointer data) -> gboolean {
            auto& timer = *static_cast<GLibTimeout*>(data);
            // Cleared before firing, so isPending is false inside `fire` and `fire` may start the
            // timer again.
            g_source_unref(timer.source_);
            timer.source_ = nullptr;
            // `fire` may start the timer again.
            auto fire = std::move(timer.fire_);
            timer.fire_ = nullptr;
            if (fire)
                fire();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // On a GLibThread this is its own context, which the thread pushed as its default.
    g_source_attach(source_, g_main_context_get_thread_default());
}

void GLibTimeout::cancel()
{
    if (!source_)
        return;
    // Destroying the source keeps its callback, which holds `this`, from running later.
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
    fire_ = nullptr;
}

} // namespace platform
