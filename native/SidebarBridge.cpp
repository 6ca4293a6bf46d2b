// The sidebar card's exports: sidebar_attach runs at once on the main
// thread and is queued from others, sidebar_set_visible waits for its
// answer, the rest copy their strings and queue their work in call order.
#include "native/CStrings.h"
#include "native/MainQueue.h"
#include "native/NativeExports.h"
#include "native/SidebarManager.h"

using calvora::SidebarManager;
using namespace calvora::native;

namespace {

// Copies apply into the queued job, which reaches the manager on the main thread; a throw from
// queuing, such as a failed allocation, is swallowed so the export stays noexcept.
template <typename Apply>
void queue(Apply apply) noexcept
{
    try {
        runAsync([apply] { apply(SidebarManager::shared()); });
    } catch (...) {
    }
}

} // namespace

void sidebar_attach(void* view)
{
    try {
        auto attach = [view] {
            if (auto window = windowOfView(view))
                SidebarManager::shared().attach(window);
        };
        // On the main thread the attach is done before the export returns; a pointer that maps to
        // no registered window does nothing.
        if (isMainThread())
            attach();
        else
            runAsync(attach);
    } catch (...) {
    }
}

double sidebar_set_visible(bool visible, bool animated)
{
    try {
        double width = 0;
        // Blocks until the main thread has run the job; if setVisible throws, guarded drops it and
        // the caller gets 0.
        runSync([&] { width = SidebarManager::shared().setVisible(visible, animated); });
        return width;
    } catch (...) {
        return 0;
    }
}

void sidebar_update_data(const char* json)
{
    try {
        auto copy = copyCString(json);
        if (!copy)
            return;
        queue([text = std::move(*copy)](SidebarManager& manager) { manager.updateData(text); });
    } catch (...) {
    }
}

void sidebar_set_view_mode(const char* mode, const char* anchorDate, std::int32_t firstWeekday)
{
    try {
        auto modeCopy = copyCString(mode);
        if (!modeCopy)
            return;
        // A null anchor stays empty and is passed on; only a null mode drops the call.
        auto anchor = copyCString(anchorDate);
        std::optional<int> weekday;
        // Weekdays outside 1 to 7, such as 0 or 8, are passed as none.
        if (firstWeekday >= 1 && firstWeekday <= 7)
            weekday = firstWeekday;
        queue([mode = std::move(*modeCopy), anchor = std::move(anchor), weekday](SidebarManager& manager) {
            manager.setViewMode(mode, anchor, weekday);
        });
    } catch (...) {
    }
}

void sidebar_set_transparency(bool transparent, bool isDark)
{
    // Only plain values are captured by copy, so there is no caller memory to copy out first.
    queue([=](SidebarManager& manager) { manager.setTransparency(transparent, isDark); });
}

void sidebar_set_scroll_position(double hour, double hourHeight, double gridTop, double gridHeight, double cardTop)
{
    queue([=](SidebarManager& manager) { manager.setScrollPosition(hour, hourHeight, gridTop, gridHeight, cardTop); });
}
