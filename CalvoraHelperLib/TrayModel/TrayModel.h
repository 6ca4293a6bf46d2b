// The tray's observable store: the host's last snapshot of accounts,
// calendars, hidden calendars and events, the popover's view state, and the
// lists derived from them (filtered events, day groups, agenda feed, density
// dots), cached until one of their inputs is set. Observers hear "will
// change" before every store. Four callbacks report the user's own changes;
// a snapshot never fires them. Main thread only.
#pragma once

#include "CalvoraHelperLib/TrayModel/FocusSilencing.h"
#include "CalvoraHelperLib/TrayModel/TrayAccount.h"
#include "CalvoraHelperLib/TrayModel/TrayCalendarItem.h"
#include "CalvoraHelperLib/TrayModel/TrayEvent.h"
#include "CalvoraHelperLib/Widgets/CalendarRef.h"
#include "HelperRPC/AnyCodable.h"
#include "Platform/Calendar.h"
#include "Platform/Clock.h"
#include "Platform/Color.h"
#include "Platform/ObservableObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace calvora {

// The calendars a model knows: the host's listed rows, else one row per
// account (the first account of each id), named and coloured after it.
// The tray model and the settings model both follow this rule.
std::vector<TrayCalendarItem> calendarRows(const std::vector<TrayCalendarItem>& listed,
                                           const std::vector<TrayAccount>& accounts);

class TrayModel {
public:
    // The hidden calendars, by account id and calendar id.
    using HiddenCalendars = std::unordered_set<CalendarRef>;
    // The hidden set as reported to the host: {"accountId", "calendarId"} maps.
    using SerialisedFilter = std::vector<std::map<std::string, std::string>>;

    // One day section of the agenda.
    struct DayScheduleGroup {
        std::string id;           // the day key "yyyy-MM-dd"
        platform::Instant date;   // local midnight of the day
        std::string dayLabel;     // abbreviated weekday, upper-cased ("MON")
        std::string dateNumber;   // day of the month without leading zero
        std::vector<TrayEvent> events; // by start; an event is listed on its first day only
        bool operator==(const DayScheduleGroup&) const = default;
    };
    // A row for one or more days without events ("January 4 – 6").
    struct EmptyPeriod {
        std::string id; // "gap_" first key "_" last key
        std::string text;
        platform::Instant date; // the first empty day
        bool operator==(const EmptyPeriod&) const = default;
    };
    // A header where the month changes between two day sections.
    struct MonthHeader {
        std::string id; // "month_" and the key of the first day shown in the month
        std::string title;
        platform::Instant date;
        bool operator==(const MonthHeader&) const = default;
    };
    // One row of the agenda feed.
    struct ScheduleFeedItem {
        std::variant<DayScheduleGroup, EmptyPeriod, MonthHeader> row;
        const std::string& id() const;
        platform::Instant date() const;
        bool operator==(const ScheduleFeedItem&) const = default;
    };
    // Day key to at most four colours, in the order first met.
    using DensityDots = std::unordered_map<std::string, std::vector<platform::Color>>;
    // An event and the whole minutes from the reference time to its start
    // (0 for an event in progress).
    struct UpcomingEvent {
        TrayEvent event;
        std::int64_t minutesUntil;
        bool operator==(const UpcomingEvent&) const = default;
    };

    // Seconds since 1970 of the accepted event starts (1900-01-01 and 2100-01-01 UTC).
    static constexpr double kEarliestEventStart = -2208988800.0;
    static constexpr double kLatestEventStart = 4102444800.0;

    // The clock gives "now" for new models, event defaults and today's
    // queries; `focus` answers for silenced calendars (nothing silenced when null).
    explicit TrayModel(const platform::Clock& clock = platform::SystemClock::shared(),
                       const FocusSilencing* focus = nullptr);
    TrayModel(const TrayModel&) = delete;
    TrayModel& operator=(const TrayModel&) = delete;

    // The process's instance, created on first use and never released.
    static TrayModel& shared();

    platform::ObjectWillChangePublisher objectWillChange;
    // The clock the model's "now" comes from; its views read it too.
    const platform::Clock& clock() const { return clock_; }

    // ---- Snapshot ingest

    // Applies the keys of one "tray.update" object that are present and well
    // typed; never fails, never fires a callback.
    void update(const rpc::JSONDict& snapshot);
    // Announces a change without one: the clock moved on, the data did not.
    void refreshNow() { objectWillChange.send(); }
    void invalidateCaches();

    // ---- Published state (every setter announces, then stores)

    const std::vector<TrayAccount>& accounts() const { return accounts_; }
    void setAccounts(std::vector<TrayAccount> accounts) { publish(accounts_, std::move(accounts)); }
    const HiddenCalendars& disabledCalendars() const { return disabledCalendars_; }
    void setDisabledCalendars(HiddenCalendars hidden);
    std::int64_t focusFilterRevision() const { return focusFilterRevision_; }
    void setFocusFilterRevision(std::int64_t revision);
    const std::optional<std::string>& selectedAccountId() const { return selectedAccountId_; }
    void setSelectedAccountId(std::optional<std::string> id) { publish(selectedAccountId_, std::move(id)); }
    const std::vector<TrayEvent>& events() const { return events_; }
    void setEvents(std::vector<TrayEvent> events);
    bool isCalendarCollapsed() const { return isCalendarCollapsed_; }
    void setIsCalendarCollapsed(bool value) { publish(isCalendarCollapsed_, value); }
    double selectedDate() const { return selectedDate_; }
    void setSelectedDate(double date) { publish(selectedDate_, date); }
    std::optional<double> hoveredDate() const { return hoveredDate_; }
    void setHoveredDate(std::optional<double> date) { publish(hoveredDate_, date); }
    double displayedMonthDate() const { return displayedMonthDate_; }
    void setDisplayedMonthDate(double date) { publish(displayedMonthDate_, date); }
    std::optional<double> requestedScrollDate() const { return requestedScrollDate_; }
    void setRequestedScrollDate(std::optional<double> date) { publish(requestedScrollDate_, date); }
    bool isOffline() const { return isOffline_; }
    void setIsOffline(bool value) { publish(isOffline_, value); }
    bool isRestricted() const { return isRestricted_; }
    void setIsRestricted(bool value) { publish(isRestricted_, value); }
    std::optional<double> lastSyncedAt() const { return lastSyncedAt_; }
    void setLastSyncedAt(std::optional<double> date) { publish(lastSyncedAt_, date); }
    bool showCountdown() const { return showCountdown_; }
    void setShowCountdown(bool value) { publish(showCountdown_, value); }
    const std::string& menuBarDisplayMode() const { return menuBarDisplayMode_; }
    void setMenuBarDisplayMode(std::string mode) { publish(menuBarDisplayMode_, std::move(mode)); }
    bool showMenuBarAccountColor() const { return showMenuBarAccountColor_; }
    void setShowMenuBarAccountColor(bool value) { publish(showMenuBarAccountColor_, value); }
    bool showCompletedTasks() const { return showCompletedTasks_; }
    // Stores the flag without reporting it; the user's choice goes through
    // setShowCompletedTasks, which also tells onShowCompletedTasksChanged.
    void setShowCompletedTasksValue(bool value);
    bool isRefreshing() const { return isRefreshing_; }
    void setIsRefreshing(bool value) { publish(isRefreshing_, value); }
    const std::vector<TrayCalendarItem>& explicitCalendars() const { return explicitCalendars_; }
    void setExplicitCalendars(std::vector<TrayCalendarItem> calendars) { publish(explicitCalendars_, std::move(calendars)); }

    // The host's calendar rows, else one row per account (first of each id).
    std::vector<TrayCalendarItem> availableCalendars() const;

    // The Focus filter asked by the calendar filter; null means nothing is
    // silenced. Setting it announces a change and drops the derived lists.
    void setFocusFilter(const FocusSilencing* focus);

    // ---- Callbacks: the user's own changes, never a snapshot's

    std::function<void(bool)> onCollapseToggled;
    std::function<void(const SerialisedFilter&)> onCalendarFilterChanged;
    std::function<void(bool)> onShowCompletedTasksChanged;
    std::function<void(double)> onEnsureRange;

    // ---- Calendar visibility and the calendar filter

    bool hasTasks() const;
    bool isUserFilteringCalendars() const { return !disabledCalendars_.empty(); }
    bool isFilteringCalendars() const;
    // A Focus filter is in force (never for a model without one).
    bool isFocusFilterActive() const { return focus().isFilterActive(); }
    bool isSilencedByFocus(const TrayCalendarItem& calendar) const;
    bool isCalendarVisible(const TrayCalendarItem& calendar) const;
    void toggleCalendar(const TrayCalendarItem& calendar);
    void showAllCalendars();
    void setShowCompletedTasks(bool value);
    void toggleShowCompletedTasks();
    // Events that pass the completed-task, hidden-calendar and Focus rules,
    // in `events` order. Kept until an input changes; the reference stays
    // valid until then.
    const std::vector<TrayEvent>& filteredEvents() const;

    // ---- Day groups, agenda feed and density dots (cached like filteredEvents)

    const std::vector<DayScheduleGroup>& groupedScheduleDays() const;
    // Day sections with gap rows between days more than one day apart and a
    // header at each change of month.
    const std::vector<ScheduleFeedItem>& scheduleFeedItems() const;
    // The same feed, shared: it never changes once built (a change of its
    // inputs builds a new one), so a holder compares it by pointer first and
    // keeps it without copying its events.
    using ScheduleFeed = std::shared_ptr<const std::vector<ScheduleFeedItem>>;
    ScheduleFeed scheduleFeed() const;
    // Every day an event covers (at most its first 60) shows its colour.
    const DensityDots& densityDotsByDay() const;
    // Before the popover opens: no hover; selection, month and scroll target today.
    void prepareForPresentation();

    // ---- Active, upcoming and next events (timed, not completed; not cached)

    // The latest-starting event in progress at `now`.
    std::optional<TrayEvent> activeEvent(platform::Instant now) const;
    // The next event starting after `now` and by 23:59:59 of its day, when
    // it starts within `within` minutes (any time when absent).
    std::optional<UpcomingEvent> upcomingEvent(std::optional<std::int64_t> within, platform::Instant now,
                                               const platform::Calendar& calendar) const;
    // The event in progress (0 minutes), else upcomingEvent.
    std::optional<UpcomingEvent> nextEvent(std::optional<std::int64_t> within, platform::Instant now,
                                           const platform::Calendar& calendar) const;
    // For the hero card: in progress, else starting today within 240 minutes.
    std::optional<UpcomingEvent> heroNextEvent() const;
    // The earliest start or end strictly after `after`, on any day.
    std::optional<platform::Instant> nextScheduleTransitionDate(platform::Instant after) const;

    // ---- Month navigation, selection and range requests

    // 30 days: range requests closer than this to the last one are dropped.
    static constexpr double kRangeRequestSpacing = 2'592'000;

    void previousMonth() { stepMonth(-1); }
    void nextMonth() { stepMonth(+1); }
    void jumpToToday();
    void requestScrollTo(platform::Instant date);
    void selectDate(platform::Instant date);
    void hoverScheduleDate(std::optional<platform::Instant> date);
    void toggleCalendarCollapse();
    void requestMoreEvents(double around);
    // The localized month and year of displayedMonthDate ("January 2026").
    std::string displayedMonthTitle() const;
    std::optional<double> lastEnsuredRangeDate() const { return lastEnsuredRangeDate_; }
    double highlightedDate() const { return hoveredDate_.value_or(selectedDate_); }

private:
    template <typename T>
    void publish(T& field, T value)
    {
        objectWillChange.send();
        field = std::move(value);
    }
    SerialisedFilter serialisedFilter() const;
    void stepMonth(int step);
    // The day groups of the filtered events, built afresh.
    std::vector<DayScheduleGroup> buildDayGroups() const;
    // Moves the displayed month to `date` unless it already shows its month;
    // answers whether it moved.
    bool followMonth(platform::Instant date, const platform::Calendar& calendar);
    const FocusSilencing& focus() const { return focus_ ? *focus_ : NothingSilenced::shared(); }

    const platform::Clock& clock_;
    const FocusSilencing* focus_;

    std::vector<TrayAccount> accounts_;
    HiddenCalendars disabledCalendars_;
    std::int64_t focusFilterRevision_ = 0;
    std::optional<std::string> selectedAccountId_;
    std::vector<TrayEvent> events_;
    bool isCalendarCollapsed_ = false;
    double selectedDate_;
    std::optional<double> hoveredDate_;
    double displayedMonthDate_;
    std::optional<double> requestedScrollDate_;
    bool isOffline_ = false;
    bool isRestricted_ = false;
    std::optional<double> lastSyncedAt_;
    bool showCountdown_ = true;
    std::string menuBarDisplayMode_ = "iconOnly";
    bool showMenuBarAccountColor_ = true;
    bool showCompletedTasks_ = true;
    bool isRefreshing_ = false;
    std::vector<TrayCalendarItem> explicitCalendars_;

    mutable std::optional<std::vector<TrayEvent>> cachedFilteredEvents_;
    mutable std::optional<DensityDots> cachedDensityDots_;
    mutable std::optional<std::vector<DayScheduleGroup>> cachedGroupedDays_;
    mutable ScheduleFeed cachedFeedItems_;

    std::int64_t lastAppliedFilterRevision_ = -1;
    std::optional<double> lastEnsuredRangeDate_;
};

} // namespace calvora
