/*
 * Holds the tray's state and merges host snapshots into it. update() reads each snapshot section
 * only when it is present and decodes it leniently. It calls a setter only when the decoded value
 * differs from the stored one, so observers hear only of real changes. Setters for events, hidden
 * calendars, the completed-tasks flag, the Focus filter revision and the Focus filter also drop
 * the four derived caches, and the next read rebuilds them. A hidden-calendar list that carries a
 * revision not newer than the last applied one is ignored.
 */
#include "CalvoraHelperLib/TrayModel/TrayModel.h"

#include "HelperRPC/LenientJSON.h"
#include "HelperRPC/HelperLog.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace calvora {

namespace {

constexpr std::string_view kLogCategory = "Tray";

// Decodes each element of the list with Record::decode, keeping the list order.
template <typename Record>
std::vector<Record> decodeAll(const rpc::JSONList& objects)
{
    std::vector<Record> records;
    records.reserve(objects.size());
    for (const auto& object : objects)
        records.push_back(Record::decode(*object.dictValue()));
    return records;
}

// Stable by start; the events are moved once, not at every step of the sort.
void sortByStart(std::vector<TrayEvent>& events)
{
    auto earlier = [](const TrayEvent& a, const TrayEvent& b) { return a.startTime < b.startTime; };
    // Input already in start order returns without moving any event.
    if (std::is_sorted(events.begin(), events.end(), earlier))
        return;
    // Sorts indexes rather than events, then moves each event once into place. stable_sort keeps
    // events with equal starts in their received order.
    std::vector<std::size_t> order(events.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return earlier(events[a], events[b]); });
    std::vector<TrayEvent> sorted;
    sorted.reserve(events.size());
    for (auto index : order)
        sorted.push_back(std::move(events[index]));
    events = std::move(sorted);
}

bool namesAccount(const std::vector<TrayAccount>& accounts, const std::string& id)
{
    return std::any_of(accounts.begin(), accounts.end(), [&](const auto& account) { return account.id == id; });
}

} // namespace

// The selected date and the displayed month both start at the clock's time when the model is
// constructed.
TrayModel::TrayModel(const platform::Clock& clock, const FocusSilencing* focus)
    : clock_(clock), focus_(focus), selectedDate_(clock.now()), displayedMonthDate_(selectedDate_)
{
}

TrayModel& TrayModel::shared()
{
    // Allocated and never deleted, so the shared model lives until process exit and is never
    // destroyed during static teardown.
    static TrayModel* model = new TrayModel();
    return *model;
}

void TrayModel::invalidateCaches()
{
    cachedFilteredEvents_.reset();
    cachedDensityDots_.reset();
    cachedGroupedDays_.reset();
    cachedFeedItems_.reset();
}

void TrayModel::setDisabledCalendars(HiddenCalendars hidden)
{
    publish(disabledCalendars_, std::move(hidden));
    invalidateCaches();
}

void TrayModel::setFocusFilterRevision(std::int64_t revision)
{
    publish(focusFilterRevision_, revision);
    invalidateCaches();
}

void TrayModel::setEvents(std::vector<TrayEvent> events)
{
    publish(events_, std::move(events));
    invalidateCaches();
}

void TrayModel::setShowCompletedTasksValue(bool value)
{
    publish(showCompletedTasks_, value);
    invalidateCaches();
}

void TrayModel::setFocusFilter(const FocusSilencing* focus)
{
    // Sends the will-change notice before the filter pointer changes, so observers are told ahead
    // of the change.
    objectWillChange.send();
    focus_ = focus;
    invalidateCaches();
}

void TrayModel::update(const rpc::JSONDict& snapshot)
{
    // Any snapshot, even one without a single known section, ends a refresh.
    setIsRefreshing(false);

    if (auto* objects = rpc::lenient::objectList(snapshot, "accounts")) {
        auto accounts = decodeAll<TrayAccount>(*objects);
        if (accounts != accounts_)
            setAccounts(std::move(accounts));
    }

    if (auto* objects = rpc::lenient::objectList(snapshot, "calendars")) {
        auto calendars = decodeAll<TrayCalendarItem>(*objects);
        if (calendars != explicitCalendars_)
            setExplicitCalendars(std::move(calendars));
    }

    if (auto* objects = rpc::lenient::objectList(snapshot, "hiddenCalendars")) {
        // Used only in the log lines below.
        auto count = std::to_string(objects->size());
        bool apply = true;
        // Without a revision the list is always applied and the stored revision stays as it is.
        // With a revision, say the last applied one is 5: revisions 5 and 4 are logged and
        // skipped, while 6 is stored and applied.
        if (auto revision = rpc::lenient::integer(snapshot, "hiddenCalendarsRevision")) {
            if (lastAppliedFilterRevision_ >= *revision) {
                rpc::HelperLog::info(kLogCategory, "Ignored " + count + " hidden calendar(s) at revision " +
                                                       std::to_string(*revision) + "; already at " +
                                                       std::to_string(lastAppliedFilterRevision_));
                apply = false;
            } else {
                lastAppliedFilterRevision_ = *revision;
            }
        }
        if (apply) {
            HiddenCalendars hidden;
            for (const auto& object : *objects) {
                auto* accountId = rpc::lenient::string(*object.dictValue(), "accountId");
                auto* calendarId = rpc::lenient::string(*object.dictValue(), "calendarId");
                // Entries that lack either id as a string are dropped, and duplicate pairs
                // collapse in the set.
                if (accountId && calendarId)
                    hidden.insert(CalendarRef{*accountId, *calendarId});
            }
            if (hidden != disabledCalendars_)
                setDisabledCalendars(std::move(hidden));
            // Logged after every applied list, even when it matched the stored one.
            rpc::HelperLog::info(kLogCategory, "Applied " + count + " stored hidden calendar(s)");
        }
    }

    if (auto* objects = rpc::lenient::objectList(snapshot, "events")) {
        // One clock reading for the whole list gives every event without a start the same fallback
        // start.
        double now = clock_.now();
        std::vector<TrayEvent> events;
        events.reserve(objects->size());
        for (const auto& object : *objects) {
            auto event = TrayEvent::decode(*object.dictValue(), now);
            // Events whose start falls outside the accepted range are dropped before sorting.
            if (event.startTime >= kEarliestEventStart && event.startTime <= kLatestEventStart)
                events.push_back(std::move(event));
        }
        sortByStart(events);
        // Compared after sorting, so a snapshot that differs only in the order of distinct start
        // times is not a change.
        if (events != events_)
            setEvents(std::move(events));
    }

    // The host's active account only seeds the selection; a selection that
    // still names an account is kept.
    if (!selectedAccountId_ || !namesAccount(accounts_, *selectedAccountId_)) {
        auto* active = rpc::lenient::string(snapshot, "activeAccountId");
        if (active && namesAccount(accounts_, *active))
            setSelectedAccountId(*active);
        else if (!accounts_.empty())
            setSelectedAccountId(accounts_.front().id);
        else if (selectedAccountId_)
            setSelectedAccountId(std::nullopt);
    }

    // Each flag changes only when the snapshot holds it as a boolean and it differs from the
    // stored value.
    if (auto value = rpc::lenient::boolean(snapshot, "isCalendarCollapsed"); value && *value != isCalendarCollapsed_)
        setIsCalendarCollapsed(*value);
    if (auto value = rpc::lenient::boolean(snapshot, "isOffline"); value && *value != isOffline_)
        setIsOffline(*value);
    if (auto value = rpc::lenient::boolean(snapshot, "isRestricted"); value && *value != isRestricted_)
        setIsRestricted(*value);

    std::optional<double> syncedAt;
    // lastSyncedAt is cleared when the key is missing or unreadable, unlike the other fields,
    // which keep their values.
    if (auto* value = rpc::lenient::member(snapshot, "lastSyncedAt"))
        syncedAt = rpc::lenient::millisecondsInstant(*value);
    if (syncedAt != lastSyncedAt_)
        setLastSyncedAt(syncedAt);

    if (auto value = rpc::lenient::boolean(snapshot, "showMenuBarAccountColor");
        value && *value != showMenuBarAccountColor_)
        setShowMenuBarAccountColor(*value);
    if (auto* mode = rpc::lenient::string(snapshot, "menuBarDisplayMode"); mode && *mode != menuBarDisplayMode_)
        setMenuBarDisplayMode(*mode);
    if (auto value = rpc::lenient::boolean(snapshot, "showCompletedTasks"); value && *value != showCompletedTasks_)
        setShowCompletedTasksValue(*value);
}

// Host-listed calendars are used as they are. Otherwise each account becomes one row whose
// calendar id and account id are both the account id, and a repeated account id is skipped after
// its first row.
std::vector<TrayCalendarItem> calendarRows(const std::vector<TrayCalendarItem>& listed,
                                           const std::vector<TrayAccount>& accounts)
{
    if (!listed.empty())
        return listed;
    std::vector<TrayCalendarItem> rows;
    std::unordered_set<std::string> seen;
    for (const auto& account : accounts)
        if (seen.insert(account.id).second)
            rows.push_back({account.id, account.id, account.name, account.color});
    return rows;
}

std::vector<TrayCalendarItem> TrayModel::availableCalendars() const
{
    return calendarRows(explicitCalendars_, accounts_);
}

} // namespace calvora
