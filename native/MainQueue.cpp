#include "native/MainQueue.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace calvora::native {

namespace {

void guarded(const std::function<void()>& work) noexcept
{
    try {
        work();
    } catch (...) {
        // No exception leaves a job: the loop and the caller carry on.
    }
}

} // namespace

platform::MainLoop& mainLoop()
{
    static std::once_flag started;
    std::call_once(started, [] {
        auto& loop = platform::MainLoop::shared();
        // Wait until the thread has taken the loop over, so that no other
        // thread counts as the main thread in between.
        std::mutex mutex;
        std::condition_variable ready;
        bool running = false;
        loop.post([&] {
            std::lock_guard lock(mutex);
            running = true;
            ready.notify_all();
        });
        std::thread([&loop] { loop.run(); }).detach();
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return running; });
    });
    return platform::MainLoop::shared();
}

bool isMainThread() { return mainLoop().isMainThread(); }

void runAsync(std::function<void()> work)
{
    mainLoop().post([work = std::move(work)] { guarded(work); });
}

void runSync(const std::function<void()>& work)
{
    auto& loop = mainLoop();
    if (loop.isMainThread()) {
        guarded(work);
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    loop.post([&] {
        guarded(work);
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

} // namespace calvora::native
