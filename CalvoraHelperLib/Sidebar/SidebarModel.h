// The companion sidebar's one observable state: which layout it shows and
// the host page's timeframe, the selected, anchor and displayed days, the
// strip of days of the week and four-day layouts, the host page's time-grid
// geometry, two appearance flags and two callbacks to the host (actions,
// and requests for events around a day). Its events come from the tray
// model it is built on. Every write of a published field announces "will
// change" first, also when the value stays the same. Main thread only.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/Calendar.h"
#include "Platform/Clock.h"
#include "Platform/Color.h"
#include "Platform/ObservableObject.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvora {

enum class SidebarViewMode { fantastical, week, fourDay, day };

// "fantastical", "week", "fourDay", "day".
std::string_view rawValue(SidebarViewMode mode);
// Exactly the four raw values, case-sensitive.
std::optional<SidebarViewMode> sidebarViewMode(std::string_view rawValue);

// One day of the strip.
struct WeekDayItem {
    std::string id;            // the day key "yyyy-MM-dd"
    platform::Instant date = 0; // the start of the day
    std::string dayLetter;     // "EEEEE" in the current locale
    std::string dayNumber;     // "d" in the current locale
    bool isToday = false;
    bool isSelected = false;
    std::vector<platform::Color> dots;
    bool operator==(const WeekDayItem&) const = default;
};

class SidebarModel {
public:
    using ActionSink = std::function<void(const std::string& action, const std::string& payload)>;

    // Takes over the tray model's calendar-filter and completed-task
    // callbacks (they report through onAction from then on).
    explicit SidebarModel(TrayModel& trayModel, const platform::Clock& clock = platform::SystemClock::shared());
    ~SidebarModel();
    SidebarModel(const SidebarModel&) = delete;
    SidebarModel& operator=(const SidebarModel&) = delete;

    // Over TrayModel::shared(); made on first use, never destroyed.
    static SidebarModel& shared();

    platform::ObjectWillChangePublisher objectWillChange;
    TrayModel& trayModel() const { return trayModel_; }

    ActionSink onAction;
    std::function<void(platform::Instant)> onEnsureRange;

    // ---- Published state

    bool transparentBackground() const { return transparentBackground_; }
    void setTransparentBackground(bool value) { publish(transparentBackground_, value); }
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool value) { publish(isDarkMode_, value); }
    SidebarViewMode viewMode() const { return viewMode_; }
    const std::string& gcalTimeframe() const { return gcalTimeframe_; }
    platform::Instant selectedDate() const { return selectedDate_; }
    std::optional<platform::Instant> requestedScrollDate() const { return requestedScrollDate_; }
    std::optional<platform::Instant> hoveredDate() const { return hoveredDate_; }
    platform::Instant displayedMonthDate() const { return displayedMonthDate_; }
    platform::Instant anchorDate() const { return anchorDate_; }
    bool isCalendarCollapsed() const { return isCalendarCollapsed_; }
    bool isVisible() const { return isVisible_; }
    void setIsVisible(bool value) { publish(isVisible_, value); }
    const std::vector<WeekDayItem>& currentWeekDays() const { return currentWeekDays_; }
    double gridHourHeight() const { return gridHourHeight_; }
    double gridScrollY() const { return gridScrollY_; }
    // The sidebar's own grid writes its offset when the user scrolls it.
    void setGridScrollY(double value) { publish(gridScrollY_, value); }
    double gcalGridTop() const { return gcalGridTop_; }
    double gcalGridHeight() const { return gcalGridHeight_; }
    double gcalCardTop() const { return gcalCardTop_; }
    bool hasReceivedScroll() const { return hasReceivedScroll_; }
    int firstWeekday() const { return firstWeekday_; }
    std::optional<platform::Instant> lastEnsuredRangeDate() const { return lastEnsuredRangeDate_; }

    // The current calendar with the model's first weekday.
    platform::Calendar modelCalendar() const;

    // ---- Host interface and the strip

    void recomputeWeekDays();
    void selectDate(platform::Instant date);
    bool canSelectNextDay() const;
    bool canSelectPreviousDay() const;
    void selectNextDay();
    void selectPreviousDay();
    // A first weekday outside 1...7 leaves the model's as it is.
    void setViewMode(SidebarViewMode mode, std::optional<platform::Instant> anchor,
                     std::optional<std::string> timeframe, std::optional<int> firstWeekday);
    void syncToGCalRange();
    bool isScheduleTimeframe() const;
    // At most one request per 30 days of distance, in the schedule timeframe only.
    void requestMoreEvents(platform::Instant around);
    // Values at or below their bounds, or not finite, are ignored one by one.
    void setScrollPosition(double hour, double hourHeight, double gridTop, double gridHeight, double cardTop);
    std::vector<TrayEvent> selectedDayEvents() const;

    // ---- Month navigation of the mini-month-and-agenda layout

    platform::Instant highlightedDate() const { return hoveredDate_.value_or(selectedDate_); }
    void toggleCalendarCollapse();
    void hoverScheduleDate(std::optional<platform::Instant> date);
    void agendaDidScroll(platform::Instant date);
    bool isMonthTimeframe() const { return gcalTimeframe_ == "month"; }
    // The whole weeks that show the displayed month, as starts of days.
    std::optional<std::pair<platform::Instant, platform::Instant>> displayedMonthGridRange() const;
    std::vector<TrayModel::ScheduleFeedItem> visibleScheduleFeedItems() const;
    bool canStepToPreviousMonth() const;
    bool canStepToNextMonth() const;
    void previousMonth() { stepMonth(-1); }
    void nextMonth() { stepMonth(+1); }

    static constexpr double kRangeRequestSpacing = 2'592'000; // 30 days

private:
    template <typename T>
    void publish(T& field, T value)
    {
        objectWillChange.send();
        field = std::move(value);
    }
    std::optional<platform::Instant> stepCandidate(int days) const;
    void stepDay(int days);
    void stepMonth(int months);
    platform::Instant startOfMonth(platform::Instant date) const;
    std::optional<std::pair<platform::Instant, platform::Instant>> scheduleMonthBounds() const;
    void installTrayCallbacks();

    TrayModel& trayModel_;
    const platform::Clock& clock_;
    std::shared_ptr<SidebarModel*> self_; // what the tray model's callbacks see of this model

    bool transparentBackground_ = true;
    bool isDarkMode_ = true;
    SidebarViewMode viewMode_ = SidebarViewMode::day;
    std::string gcalTimeframe_ = "day";
    platform::Instant selectedDate_;
    std::optional<platform::Instant> requestedScrollDate_;
    std::optional<platform::Instant> hoveredDate_;
    platform::Instant displayedMonthDate_;
    platform::Instant anchorDate_;
    bool isCalendarCollapsed_ = false;
    bool isVisible_ = true;
    std::vector<WeekDayItem> currentWeekDays_;
    double gridHourHeight_ = 48;
    double gridScrollY_ = 0;
    double gcalGridTop_ = 148;
    double gcalGridHeight_ = 600;
    double gcalCardTop_ = 64;
    bool hasReceivedScroll_ = false;
    std::optional<platform::Instant> lastEnsuredRangeDate_;
    int firstWeekday_;
};

} // namespace calvora
