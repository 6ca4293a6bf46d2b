// The desktop's widget centre as the stand-in has it: asked to reload every
// timeline of the application's widgets, it counts the request (the widget
// extension reads its snapshot anew on every timeline request anyway).
// Any thread.
#pragma once

#include <atomic>

namespace platform {

class WidgetCenter {
public:
    // The process's widget centre, never destroyed.
    static WidgetCenter& shared();

    void reloadAllTimelines() { ++reloads_; }
    int reloadCount() const { return reloads_.load(); }

private:
    std::atomic<int> reloads_{0};
};

} // namespace platform
