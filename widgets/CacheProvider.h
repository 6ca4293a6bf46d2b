// The timeline provider all three widgets share: a placeholder entry, a
// one-entry snapshot, and the timeline of the present moment and every
// coming start or end of an event, capped at `maxEntries`, to be reloaded
// 15 minutes later. It reads the snapshot file anew on every request and
// keeps nothing between calls; requests may run on any thread at once.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"
#include "widgets/CacheEntry.h"
#include "widgets/CalendarSelection.h"

#include <optional>
#include <vector>

namespace calvora {

// The calendars a widget was configured with; none when the user made no choice.
using CalendarSelection = std::optional<std::vector<WidgetCalendarEntity>>;

struct Timeline {
    std::vector<CacheEntry> entries;
    // When the system should ask for a new timeline.
    platform::Instant reloadAfter = 0;
};

class CacheProvider {
public:
    static constexpr int kMaxEntries = 24;
    static constexpr double kReloadAfterSeconds = 15 * 60;

    // Reads the app-group snapshot and logs through the extension's logger.
    explicit CacheProvider(int maxEntries = kMaxEntries);
    CacheProvider(int maxEntries, SnapshotLoader load, WidgetsLogger& logger);

    // Now and the empty snapshot; reads no file and logs nothing.
    CacheEntry placeholder(platform::Instant now) const;
    // Logs "snapshot requested"; now and the snapshot narrowed to the selection.
    CacheEntry snapshot(const CalendarSelection& selection, platform::Instant now) const;
    // Logs "timeline requested"; one entry per moment that changes the view,
    // at most `maxEntries`, all sharing the narrowed snapshot.
    Timeline timeline(const CalendarSelection& selection, platform::Instant now) const;

    // `now` and every later distinct start or end of the snapshot's events,
    // ascending.
    static std::vector<platform::Instant> momentsThatChangeTheView(const WidgetCache& cache, platform::Instant now);

    // Never negative: a negative cap counts as none.
    int maxEntries() const { return maxEntries_; }

private:
    int maxEntries_;
    SnapshotLoader load_;
    WidgetsLogger* logger_;
};

} // namespace calvora
