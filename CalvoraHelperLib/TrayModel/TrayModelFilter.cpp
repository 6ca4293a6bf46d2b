// Calendar visibility, the calendar filter and its callbacks.
#include "CalvoraHelperLib/TrayModel/TrayModel.h"

#include "HelperRPC/HelperLog.h"

#include <algorithm>
#include <tuple>

namespace calvora {

bool TrayModel::hasTasks() const
{
    // Reads `events_`, not `filteredEvents()`, so a task in a hidden or Focus-silenced calendar
    // still counts, and so does a completed one hidden by the completed-task rule.
    return std::any_of(events_.begin(), events_.end(), [](const TrayEvent& event) { return event.isTask(); });
}

bool TrayModel::isFilteringCalendars() const
{
    return !disabledCalendars_.empty() || focus().isFilterActive();
}

bool TrayModel::isSilencedByFocus(const TrayCalendarItem& calendar) const
{
    return focus().isSilenced(calendar.id, calendar.accountId);
}

bool TrayModel::isCalendarVisible(const TrayCalendarItem& calendar) const
{
    // The user's hidden set is checked first, keyed by account id then calendar id, the same order
    // `toggleCalendar` builds. A calendar the user has not hidden can still be invisible through
    // Focus.
    if (disabledCalendars_.contains({calendar.accountId, calendar.id}))
        return false;
    return !isSilencedByFocus(calendar);
}

void TrayModel::toggleCalendar(const TrayCalendarItem& calendar)
{
    // Works on a copy so that `setDisabledCalendars` announces the change before the stored set is
    // replaced.
    auto hidden = disabledCalendars_;
    CalendarRef entry{calendar.accountId, calendar.id};
    // `erase` returns the number removed. 0 means the calendar was visible, so it is now hidden.
    // Toggling the same calendar twice restores the original set.
    if (!hidden.erase(entry))
        hidden.insert(std::move(entry));
    setDisabledCalendars(std::move(hidden));
    rpc::HelperLog::info("Tray", "Calendar filter changed; " + std::to_string(disabledCalendars_.size()) + " hidden");
    // Fired after the store, and with the whole sorted hidden set rather than just the calendar
    // that was toggled.
    if (onCalendarFilterChanged)
        onCalendarFilterChanged(serialisedFilter());
}

void TrayModel::showAllCalendars()
{
    setDisabledCalendars({});
    rpc::HelperLog::info("Tray", "Showing all calendars");
    if (onCalendarFilterChanged)
        onCalendarFilterChanged({});
}

void TrayModel::setShowCompletedTasks(bool value)
{
    // Stores first, so a listener that reads the model from the callback already sees the new
    // flag.
    setShowCompletedTasksValue(value);
    if (onShowCompletedTasksChanged)
        onShowCompletedTasksChanged(value);
}

void TrayModel::toggleShowCompletedTasks()
{
    setShowCompletedTasks(!showCompletedTasks_);
}

TrayModel::SerialisedFilter TrayModel::serialisedFilter() const
{
    // Ordered by account id, then calendar id (byte order, not collation).
    std::vector<const CalendarRef*> refs;
    // The set's iteration order is unspecified, so sorting pointers gives the host the same list
    // for the same set without copying the refs. For example, {b, x} and {a, y} come out as a/y
    // then b/x.
    refs.reserve(disabledCalendars_.size());
    for (const auto& ref : disabledCalendars_)
        refs.push_back(&ref);
    std::sort(refs.begin(), refs.end(), [](const CalendarRef* a, const CalendarRef* b) {
        return std::tie(a->accountId, a->calendarId) < std::tie(b->accountId, b->calendarId);
    });
    SerialisedFilter out;
    out.reserve(refs.size());
    for (const auto* ref : refs)
        out.push_back({{"accountId", ref->accountId}, {"calendarId", ref->calendarId}});
    return out;
}

const std::vector<TrayEvent>& TrayModel::filteredEvents() const
{
    // An empty result is cached too: the optional is engaged with an empty vector, so it is not
    // rebuilt on each call.
    if (cachedFilteredEvents_)
        return *cachedFilteredEvents_;
    const auto& silencing = focus();
    std::vector<TrayEvent> kept;
    kept.reserve(events_.size());
    for (const auto& event : events_) {
        if (!showCompletedTasks_ && event.isTask() && event.isCompleted)
            continue;
        if (!disabledCalendars_.empty()) {
            if (disabledCalendars_.contains({event.accountId, event.accountId}))
                continue;
            // An event that lists several calendars is dropped only when every one of them is
            // hidden. An event with no calendar ids is never dropped by this test.
            if (!event.calendarIds.empty() &&
                std::all_of(event.calendarIds.begin(), event.calendarIds.end(), [&](const std::string& id) {
                    return disabledCalendars_.contains({event.accountId, id});
                }))
                continue;
        }
        // The same all-of rule applies to Focus, and it runs even when the user hides nothing.
        // With no Focus filter the shared fallback answers for every calendar.
        if (!event.calendarIds.empty() &&
            std::all_of(event.calendarIds.begin(), event.calendarIds.end(),
                        [&](const std::string& id) { return silencing.isSilenced(id, event.accountId); }))
            continue;
        kept.push_back(event);
    }
    cachedFilteredEvents_ = std::move(kept);
    return *cachedFilteredEvents_;
}

} // namespace calvora
