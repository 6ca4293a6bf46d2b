// Arbitrary JSON as "tray.update" snapshots: an object is one snapshot, an
// array a series of them. Every derived list and event value is then read;
// nothing may crash, the stored events must stay sorted and inside the
// accepted years, and a second read must come from the cache. The menu-bar
// controller then takes the same snapshot and builds its title in every
// mode, its quick menu and its popover, and runs its timers for a while.
#include "CalvoraHelperLib/MenuBar/MenuBarController.h"
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "fuzz/FuzzEnvironment.h"
#include "HelperRPC/JSON.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Aborts on a false condition, which libFuzzer records as a crashing input.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads every derived value of the model after an update and checks the stored events' bounds and
// order. It also checks that repeated reads of derived lists return the same cached object.
void readEverything(calvora::TrayModel& model, platform::ManualClock& clock)
{
    const auto& events = model.events();
    // Stored events must start within the model's accepted range and be sorted by start time;
    // equal starts are allowed.
    for (std::size_t i = 0; i < events.size(); ++i) {
        check(events[i].startTime >= calvora::TrayModel::kEarliestEventStart);
        check(events[i].startTime <= calvora::TrayModel::kLatestEventStart);
        check(i == 0 || events[i - 1].startTime <= events[i].startTime);
    }
    // Addresses are kept so the second calls below can be compared: a cached result comes back by
    // reference at the same address.
    const auto* filtered = &model.filteredEvents();
    const auto* groups = &model.groupedScheduleDays();
    const auto* feed = &model.scheduleFeedItems();
    const auto* dots = &model.densityDotsByDay();
    check(filtered == &model.filteredEvents() && groups == &model.groupedScheduleDays());
    check(dots == &model.densityDotsByDay());
    // The feed must keep its address only when it has items; an empty feed may be a fresh object
    // on each call.
    check(feed->empty() || feed == &model.scheduleFeedItems());
    // Every day listed with density dots must have one to four colours.
    for (const auto& [key, colors] : *dots)
        check(colors.size() <= 4 && !colors.empty());
    for (const auto& item : *feed)
        (void)item.id(), (void)item.date();

    auto calendar = platform::Calendar::current();
    std::size_t looked = 0;
    for (const auto& event : *filtered) {
        // At most 32 events are examined, which bounds the time spent on each input.
        if (++looked > 32)
            break;
        (void)event.identity();
        (void)event.formattedTime();
        (void)event.formattedTime(event.firstDay(calendar), calendar);
        (void)event.dateKey();
        (void)event.occurs(event.endTime, calendar);
        (void)event.lastCoveredDay(calendar);
        (void)event.conferenceServiceName();
        (void)event.locationMapsUrl();
        // Each event-relative query runs at the event's start, its end, and one minute before it
        // starts.
        for (double now : {event.startTime, event.endTime, event.startTime - 60}) {
            (void)model.activeEvent(now);
            (void)model.upcomingEvent(std::nullopt, now, calendar);
            (void)model.nextEvent(5, now, calendar);
            (void)model.nextScheduleTransitionDate(now);
        }
        // Selecting and hovering change model state, so these paths run once per examined event.
        model.selectDate(event.startTime);
        model.hoverScheduleDate(event.endTime);
    }
    // The clock moves to the first filtered event's start, or to a fixed instant when nothing is
    // filtered.
    clock.set(filtered->empty() ? 1767225600 : filtered->front().startTime);
    (void)model.heroNextEvent();
    (void)model.hasTasks();
    (void)model.isFilteringCalendars();
    (void)model.displayedMonthTitle();
    model.nextMonth();
    model.prepareForPresentation();
    auto calendars = model.availableCalendars();
    // At most eight calendars are checked, and each one's visibility is flipped once.
    for (std::size_t i = 0; i < calendars.size() && i < 8; ++i) {
        (void)model.isCalendarVisible(calendars[i]);
        model.toggleCalendar(calendars[i]);
    }
    (void)model.scheduleFeedItems();
    (void)model.densityDotsByDay();
}

// Feeds the snapshot to the menu-bar controller and builds the title once per display mode,
// flipping the account colour each time. It then chooses the first quick-menu entry if there is
// one, toggles the popover twice, and advances the loop.
void driveMenuBar(calvora::MenuBarController& controller, calvora::TrayModel& model, platform::TestLoop& loop,
                  const rpc::JSONDict& snapshot)
{
    controller.updateData(snapshot);
    for (const char* mode : {"dayOfMonth", "dayAndMonth", "nextEvent"}) {
        model.setMenuBarDisplayMode(mode);
        model.setShowMenuBarAccountColor(!model.showMenuBarAccountColor());
        controller.updateTitle();
    }
    controller.showQuickMenu();
    if (auto menu = controller.openQuickMenu(); menu && !menu->items.empty())
        menu->choose(0);
    controller.togglePopover();
    controller.togglePopover();
    loop.advance(61); // two ticks, and any transition due by then
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::quietLogsAndPinDates();

    auto value = rpc::parseJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    // Unparsable input ends the run. Valid JSON that is neither an object nor an array only
    // creates and destroys the controller.
    if (!value)
        return 0;
    platform::TestLoop loop;
    auto& clock = loop.manualClock();
    calvora::TrayModel model(clock);
    calvora::MenuBarController controller(loop, model, platform::StatusBar::system(), nullptr);
    // The controller is created before any snapshot and destroyed at the end, so every snapshot
    // reaches a live controller.
    controller.create(nullptr);
    // Each snapshot updates the model first, so both the reads and the menu bar see the new state.
    auto take = [&](const rpc::JSONDict& snapshot) {
        model.update(snapshot);
        readEverything(model, clock);
        driveMenuBar(controller, model, loop, snapshot);
    };
    // A top-level object is one snapshot. In an array only the object elements are taken, in
    // order, and every other element is skipped.
    if (auto* snapshot = value->dictValue()) {
        take(*snapshot);
    } else if (auto* series = value->listValue()) {
        for (const auto& element : *series)
            if (auto* snapshot = element.dictValue())
                take(*snapshot);
    }
    controller.destroy();
    return 0;
}
