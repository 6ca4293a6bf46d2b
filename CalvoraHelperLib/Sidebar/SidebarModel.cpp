/*
 * Implements SidebarModel's state changes: the mapping between view modes and their raw names,
 * construction from the clock and the tray model, the rebuild of the day strip, day selection and
 * stepping kept inside the strip, view-mode changes from the host, spaced event-range requests and
 * the intake of the host's grid geometry. Host calls and user selections end in syncToGCalRange or
 * selectDate, which reset selection, scroll request and hover and then call recomputeWeekDays, so
 * the strip follows the new selectedDate_ or anchorDate_. Every write goes through publish. The
 * tray model's callbacks reach the model only through the self_ cell, which the destructor clears.
 */
#include "CalvoraHelperLib/Sidebar/SidebarModel.h"

#include "HelperRPC/JSON.h"
#include "Platform/DateFormatter.h"

#include <cmath>

namespace calvora {

namespace {

// Indexed by the enum's underlying value, so the order must match SidebarViewMode's declaration:
// fantastical 0, week 1, fourDay 2, day 3.
constexpr std::string_view kRawValues[] = {"fantastical", "week", "fourDay", "day"};

// A geometry value from the host is taken when it is finite, passes its
// bound and moves by more than half a point.
bool movesBeyondDeadBand(double current, double value) { return std::abs(current - value) > 0.5; }

} // namespace

// No bounds check: only the four declared enumerators have entries.
std::string_view rawValue(SidebarViewMode mode) { return kRawValues[static_cast<int>(mode)]; }

// A linear search for an exact match, so "Week" or "four-day" give nullopt.
std::optional<SidebarViewMode> sidebarViewMode(std::string_view raw)
{
    // Four is the number of entries in kRawValues.
    for (int i = 0; i < 4; ++i)
        if (kRawValues[i] == raw)
            return static_cast<SidebarViewMode>(i);
    return std::nullopt;
}

// The three dates all start at the clock's now. Members initialise in header order, and
// selectedDate_ comes before displayedMonthDate_ and anchorDate_, so both copy an already set
// value.
SidebarModel::SidebarModel(TrayModel& trayModel, const platform::Clock& clock)
    : trayModel_(trayModel), clock_(clock), self_(std::make_shared<SidebarModel*>(this)),
      selectedDate_(clock.now()), displayedMonthDate_(selectedDate_), anchorDate_(selectedDate_),
      firstWeekday_(platform::Calendar::current().firstWeekday())
{
    // Builds a first strip before any host call: the week around today, since the default mode is
    // day.
    recomputeWeekDays();
    // Overwrites whatever calendar-filter and completed-task callbacks the tray model held before.
    installTrayCallbacks();
}

// Nulls the shared cell, so a tray callback that runs later finds null and returns instead of
// reaching a destroyed model.
SidebarModel::~SidebarModel() { *self_ = nullptr; }

SidebarModel& SidebarModel::shared()
{
    // Built on the first call with the default clock; the static is never deleted.
    static auto* model = new SidebarModel(TrayModel::shared());
    return *model;
}

void SidebarModel::installTrayCallbacks()
{
    // The callbacks hold a weak pointer to the cell, not this, so they neither keep the model
    // alive nor outlive its destructor's reset.
    std::weak_ptr<SidebarModel*> weak = self_;
    trayModel_.onCalendarFilterChanged = [weak](const TrayModel::SerialisedFilter& hidden) {
        auto self = weak.lock();
        // Three ways out: the cell is gone, the model was destroyed, or no action sink is set yet;
        // the change then goes unreported.
        if (!self || !*self || !(*self)->onAction)
            return;
        // Each hidden entry's key-value pairs become one JSON object, and the list of them is sent
        // as JSON text.
        rpc::JSONList list;
        for (const auto& entry : hidden) {
            rpc::JSONDict object;
            for (const auto& [key, value] : entry)
                object.emplace(key, value);
            list.emplace_back(std::move(object));
        }
        (*self)->onAction("sidebarFilterChanged", rpc::toJSONText(rpc::AnyCodable(std::move(list))));
    };
    trayModel_.onShowCompletedTasksChanged = [weak](bool show) {
        auto self = weak.lock();
        // The payload is the literal text "true" or "false".
        if (!self || !*self || !(*self)->onAction)
            return;
        (*self)->onAction("sidebarSetShowCompletedTasks", show ? "true" : "false");
    };
}

platform::Calendar SidebarModel::modelCalendar() const
{
    // The system calendar with the model's first weekday, so week intervals and month grids follow
    // the start of week the host sent.
    auto calendar = platform::Calendar::current();
    calendar.setFirstWeekday(firstWeekday_);
    return calendar;
}

// In fourDay mode the strip is four days from the anchor day; in every other mode it is the seven
// days of the week holding selectedDate_. Each item carries its day key, letter, number, today and
// selected flags, and its density dots.
void SidebarModel::recomputeWeekDays()
{
    const auto& dots = trayModel_.densityDotsByDay();
    auto calendar = modelCalendar();
    auto zone = platform::currentTimeZone();
    auto locale = platform::currentLocale();
    platform::DayKeyFormatter dayKey(zone);
    auto letter = platform::DateFormatter::withPattern("EEEEE", locale, zone);
    auto number = platform::DateFormatter::withPattern("d", locale, zone);

    std::vector<platform::Instant> days;
    // Anchored at anchorDate_, not the selection, so selecting a day inside the four-day strip
    // does not move it.
    if (viewMode_ == SidebarViewMode::fourDay) {
        auto start = calendar.startOfDay(anchorDate_);
        for (int i = 0; i < 4; ++i)
            if (auto day = calendar.addingDays(start, i))
                days.push_back(*day);
    } else {
        auto week = calendar.dateInterval(platform::CalendarUnit::week, selectedDate_);
        // Without a week interval the old strip stays and nothing is published.
        if (!week)
            return;
        for (int j = 0; j < 7; ++j)
            if (auto day = calendar.addingDays(week->start, j))
                days.push_back(*day);
    }

    // Read once, so every item is compared with the same instant.
    auto now = clock_.now();
    std::vector<WeekDayItem> items;
    for (auto day : days) {
        WeekDayItem item;
        item.id = dayKey.format(day);
        item.date = day;
        item.dayLetter = letter.format(day);
        item.dayNumber = number.format(day);
        item.isToday = calendar.isSameDay(day, now);
        item.isSelected = calendar.isSameDay(day, selectedDate_);
        // Dots are looked up by the same day key as the id; days without an entry keep no dots.
        if (auto found = dots.find(item.id); found != dots.end())
            item.dots = found->second;
        items.push_back(std::move(item));
    }
    publish(currentWeekDays_, std::move(items));
}

// Sets the day, asks the list to scroll to it and clears hover so highlightedDate follows the
// selection; then rebuilds the strip and sends the host the day key.
void SidebarModel::selectDate(platform::Instant date)
{
    publish(selectedDate_, date);
    publish(requestedScrollDate_, std::optional<platform::Instant>(date));
    publish(hoveredDate_, std::optional<platform::Instant>());
    recomputeWeekDays();
    if (onAction)
        onAction("sidebarSelectDate", platform::DayKeyFormatter(platform::currentTimeZone()).format(date));
}

// Counts days from selectedDate_ in the model calendar; nullopt when the calendar cannot add them.
std::optional<platform::Instant> SidebarModel::stepCandidate(int days) const
{
    return modelCalendar().addingDays(selectedDate_, days);
}

// In week and four-day modes the step may not leave the strip: with the strip ending on the 11th,
// a selection on the 10th may step to the 11th, but from the 11th the candidate 12th is refused.
// Days are compared by their start, so times within a day do not matter.
bool SidebarModel::canSelectNextDay() const
{
    auto candidate = stepCandidate(+1);
    if (!candidate)
        return false;
    // Other modes, or an empty strip, put no bound on the step.
    if ((viewMode_ != SidebarViewMode::week && viewMode_ != SidebarViewMode::fourDay) || currentWeekDays_.empty())
        return true;
    auto calendar = modelCalendar();
    return calendar.startOfDay(*candidate) <= calendar.startOfDay(currentWeekDays_.back().date);
}

bool SidebarModel::canSelectPreviousDay() const
{
    auto candidate = stepCandidate(-1);
    if (!candidate)
        return false;
    if ((viewMode_ != SidebarViewMode::week && viewMode_ != SidebarViewMode::fourDay) || currentWeekDays_.empty())
        return true;
    auto calendar = modelCalendar();
    // The mirror of the next-day check, against the strip's first day.
    return calendar.startOfDay(*candidate) >= calendar.startOfDay(currentWeekDays_.front().date);
}

void SidebarModel::stepDay(int days)
{
    // Only positive counts check the forward bound; zero is checked like a backward step.
    if (days > 0 ? !canSelectNextDay() : !canSelectPreviousDay())
        return;
    if (auto candidate = stepCandidate(days))
        selectDate(*candidate);
}

void SidebarModel::selectNextDay() { stepDay(+1); }
void SidebarModel::selectPreviousDay() { stepDay(-1); }

void SidebarModel::setViewMode(SidebarViewMode mode, std::optional<platform::Instant> anchor,
                               std::optional<std::string> timeframe, std::optional<int> firstWeekday)
{
    // The host's layout change: mode, timeframe (the mode's raw name when none is given), first
    // weekday and anchor, then the selection snaps to the anchor. A timeframe of "Schedule" is
    // held as "schedule", which makes isScheduleTimeframe true.
    publish(viewMode_, mode);
    // Host view names are ASCII identifiers: lower-cased by ASCII rules,
    // whatever the user's language.
    std::string frame = timeframe ? *timeframe : std::string(rawValue(mode));
    for (auto& c : frame)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    publish(gcalTimeframe_, std::move(frame));
    // Set before syncToGCalRange, so the rebuilt strip already uses the new first weekday.
    if (firstWeekday && *firstWeekday >= 1 && *firstWeekday <= 7)
        publish(firstWeekday_, *firstWeekday);
    // A NaN or infinite anchor is refused and the previous anchor stays.
    if (anchor && std::isfinite(*anchor))
        publish(anchorDate_, *anchor);
    // Runs even when the anchor was refused, so the selection returns to the held anchor.
    syncToGCalRange();
    requestMoreEvents(anchorDate_);
}

void SidebarModel::syncToGCalRange()
{
    // Selection and displayed month both jump to the anchor; the scroll request points there and
    // hover is cleared.
    publish(selectedDate_, anchorDate_);
    publish(requestedScrollDate_, std::optional<platform::Instant>(anchorDate_));
    publish(hoveredDate_, std::optional<platform::Instant>());
    publish(displayedMonthDate_, anchorDate_);
    recomputeWeekDays();
}

// Both host names count as the schedule timeframe.
bool SidebarModel::isScheduleTimeframe() const { return gcalTimeframe_ == "schedule" || gcalTimeframe_ == "agenda"; }

void SidebarModel::requestMoreEvents(platform::Instant around)
{
    if (!isScheduleTimeframe() || !std::isfinite(around))
        return;
    // With the last request on day 0, one on day 20 (1,728,000 s away) is dropped and leaves the
    // reference on day 0; one on day 31 goes through and becomes the new reference.
    if (lastEnsuredRangeDate_ && std::abs(around - *lastEnsuredRangeDate_) < kRangeRequestSpacing)
        return;
    // Recorded even when no sink is set, so a request made before onEnsureRange is attached still
    // holds back nearby ones.
    lastEnsuredRangeDate_ = around;
    if (onEnsureRange)
        onEnsureRange(around);
}

void SidebarModel::setScrollPosition(double hour, double hourHeight, double gridTop, double gridHeight,
                                     double cardTop)
{
    // Set first, even when every value below is refused.
    publish(hasReceivedScroll_, true);
    // Comparisons with NaN are false, so a NaN never passes; infinities are
    // refused by name.
    if (std::isfinite(hourHeight) && hourHeight > 20 && movesBeyondDeadBand(gridHourHeight_, hourHeight))
        publish(gridHourHeight_, hourHeight);
    if (std::isfinite(gridTop) && gridTop > 50 && movesBeyondDeadBand(gcalGridTop_, gridTop))
        publish(gcalGridTop_, gridTop);
    if (std::isfinite(gridHeight) && gridHeight > 100 && movesBeyondDeadBand(gcalGridHeight_, gridHeight))
        publish(gcalGridHeight_, gridHeight);
    if (std::isfinite(cardTop) && cardTop >= 30 && movesBeyondDeadBand(gcalCardTop_, cardTop))
        publish(gcalCardTop_, cardTop);
    if (!std::isfinite(hour))
        return;
    // Uses the held hour height, possibly just updated: hour 9.5 at 48 points per hour gives 456.
    double target = gridHourHeight_ * hour;
    if (std::isfinite(target) && movesBeyondDeadBand(gridScrollY_, target))
        publish(gridScrollY_, target);
}

std::vector<TrayEvent> SidebarModel::selectedDayEvents() const
{
    // The system calendar without the model's first weekday, which does not change which day an
    // event falls on.
    auto calendar = platform::Calendar::current();
    std::vector<TrayEvent> events;
    // Only events that pass the tray's calendar filter, each copied into the result.
    for (const auto& event : trayModel_.filteredEvents())
        if (event.occurs(selectedDate_, calendar))
            events.push_back(event);
    return events;
}

} // namespace calvora
