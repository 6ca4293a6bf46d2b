// The library's main thread: inside the host's process the library runs its
// own thread with the process's main loop (`MainLoop::shared()`), started by
// the first export that needs it, never from a static initialiser, and
// never stopped or destroyed: it may still run while the host exits, so
// nothing it can reach is destroyed at exit (statics with a destructor are
// kept in a platform::NoDestructor). Exports hand their work to it here; a
// job that throws is dropped so that nothing escapes into the loop. Any
// thread.
#pragma once

#include "Platform/MainLoop.h"

#include <functional>

namespace calvora::native {

// The main loop, its thread started and running when this returns.
platform::MainLoop& mainLoop();
bool isMainThread();

// Queues the work on the main thread; returns at once.
void runAsync(std::function<void()> work);
// Runs the work on the main thread and returns when it is done: at once on
// the main thread, otherwise after one pass of the queue.
void runSync(const std::function<void()>& work);

} // namespace calvora::native
