// The widgets' calendar selection: the calendars a user may pick for each
// widget (entities listed from the snapshot), the configuration intent with
// its default choice, and the narrowing of a loaded snapshot to one widget's
// choice and the active Focus filter. Pure values; any thread.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "Platform/DisplayRepresentation.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

// One calendar of one account as the widget configuration picker shows it.
struct WidgetCalendarEntity {
    // "Calendar", localized.
    static std::string typeDisplayName();

    // Account id, "|", calendar id.
    std::string id;
    // The calendar's name, prefixed with the account's name and " · " when
    // the snapshot holds calendars of two or more accounts.
    std::string name;
    // The account's name.
    std::string detail;
    std::string colorHex;

    bool operator==(const WidgetCalendarEntity&) const = default;

    // Title `name`, subtitle `detail`, a 48 × 48 colour dot as image (none
    // when the dot cannot be drawn).
    platform::DisplayRepresentation displayRepresentation() const;
};

// The account before the first "|" and the calendar after it (further "|"
// included); none for an id without "|".
std::optional<CalendarRef> calendarRef(std::string_view entityId);

// Where the picker's entities come from: the snapshot, read afresh each call.
using SnapshotLoader = std::function<WidgetCache()>;

class WidgetCalendarQuery {
public:
    // Reads the app-group snapshot (`WidgetCache::load()`).
    WidgetCalendarQuery();
    explicit WidgetCalendarQuery(SnapshotLoader load) : load_(std::move(load)) {}

    // One entity per snapshot calendar, in the snapshot's order.
    std::vector<WidgetCalendarEntity> loadEntities() const;
    std::vector<WidgetCalendarEntity> allEntities() const { return loadEntities(); }
    std::vector<WidgetCalendarEntity> suggestedEntities() const { return loadEntities(); }
    // The entities whose id is among `identifiers`, in the snapshot's order.
    std::vector<WidgetCalendarEntity> entities(const std::vector<std::string>& identifiers) const;

private:
    SnapshotLoader load_;
};

// The configuration every widget is made with: which calendars it shows.
struct CalendarSelectionIntent {
    // "Choose Calendars" and "Calendars", localized.
    static std::string title();
    static std::string calendarsTitle();

    // Absent: the widget hides no calendar of its own.
    std::optional<std::vector<WidgetCalendarEntity>> calendars;

    // A new configuration: every snapshot calendar the host does not hide
    // (an empty list without a snapshot).
    CalendarSelectionIntent();
    explicit CalendarSelectionIntent(const SnapshotLoader& load);
};

// A copy of the snapshot without the events and dots of calendars that the
// selection leaves out or the active Focus filter silences; sets
// `isSilencedByFocus` when the Focus filter alone emptied the widget.
WidgetCache showing(const WidgetCache& cache,
                    const std::optional<std::vector<WidgetCalendarEntity>>& selection);

} // namespace calvora
