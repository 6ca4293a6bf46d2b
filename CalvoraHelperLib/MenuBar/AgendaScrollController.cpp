#include "CalvoraHelperLib/MenuBar/AgendaScrollController.h"

#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "Platform/Calendar.h"

#include <algorithm>

namespace calvora {

namespace {

using Feed = AgendaScrollController::Feed;

bool isDay(const TrayModel::ScheduleFeedItem& item)
{
    return std::holds_alternative<TrayModel::DayScheduleGroup>(item.row);
}

// The last day of a gap row: the third part of "gap_<first>_<last>".
std::optional<platform::Instant> gapEnd(const std::string& id)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        auto bar = id.find('_', start);
        parts.push_back(id.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    if (parts.size() != 3)
        return std::nullopt;
    return TrayFormatters::current()->dateFormatter.parse(parts[2]);
}

} // namespace

AgendaScrollController::AgendaScrollController(platform::MainLoop& loop) : loop_(loop) {}

std::optional<std::string> AgendaScrollController::targetItemId(platform::Instant date, const Feed& feed)
{
    if (feed.empty())
        return std::nullopt;
    const auto calendar = platform::Calendar::current();
    const platform::Instant dayStart = calendar.startOfDay(date);
    const std::string key = TrayFormatters::current()->dateFormatter.format(date);

    for (const auto& item : feed)
        if (item.id() == key)
            return key;
    for (const auto& item : feed) {
        if (!std::holds_alternative<TrayModel::EmptyPeriod>(item.row))
            continue;
        auto end = gapEnd(item.id());
        if (end && calendar.startOfDay(item.date()) <= dayStart && dayStart <= calendar.startOfDay(*end))
            return item.id();
    }
    for (const auto& item : feed)
        if (calendar.startOfDay(item.date()) >= dayStart)
            return item.id();
    return feed.back().id();
}

void AgendaScrollController::sync(const Feed& feed, platform::Instant selectedDate,
                                  std::optional<platform::Instant> requestedScrollDate)
{
    selectedDate_ = selectedDate;
    if (!synced_) {
        // The first values seen are where the list starts, not changes.
        synced_ = true;
        feed_ = feed;
        requestedScrollDate_ = requestedScrollDate;
        return;
    }
    if (feed != feed_) {
        const bool countChanged = feed.size() != feed_.size();
        feed_ = feed;
        if (countChanged && !feed_.empty() && !hasInitialScrolled_)
            performInitialScroll();
        // Rows moving under a resting viewport are not the user's scrolling.
        suppress();
        settleLater([](AgendaScrollController& self, bool isLatest) {
            if (isLatest)
                self.isSuppressing_ = false;
        });
    }
    if (requestedScrollDate != requestedScrollDate_) {
        requestedScrollDate_ = requestedScrollDate;
        if (requestedScrollDate) {
            suppress();
            scrollTo(*requestedScrollDate, true);
            settleLater([](AgendaScrollController& self, bool isLatest) {
                if (isLatest)
                    self.isSuppressing_ = false;
            });
        }
    }
}

void AgendaScrollController::appear()
{
    appeared_ = true;
    performInitialScroll();
}

void AgendaScrollController::performInitialScroll()
{
    if (hasInitialScrolled_ || feed_.empty() || !appeared_)
        return;
    suppress();
    scrollTo(selectedDate_, false);
    settleLater([](AgendaScrollController& self, bool isLatest) {
        self.hasInitialScrolled_ = true;
        if (isLatest)
            self.isSuppressing_ = false;
    });
}

void AgendaScrollController::scrollTo(platform::Instant date, bool animated)
{
    auto target = targetItemId(date, feed_);
    if (!target)
        return;
    const auto calendar = platform::Calendar::current();
    const bool isToday = calendar.isSameDay(date, loop_.clock().now());
    requests_.push_back({*target, "top", animated && !isToday});
    bringRowsIntoView(*target);
    if (!isToday)
        return;
    // Then centre the now rule, which only today's section has.
    loop_.post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto calendar = platform::Calendar::current();
        const platform::Instant now = self->loop_.clock().now();
        bool hasNowRule = std::any_of(self->feed_.begin(), self->feed_.end(), [&](const auto& item) {
            auto* day = std::get_if<TrayModel::DayScheduleGroup>(&item.row);
            return day && !day->events.empty() && calendar.isSameDay(day->date, now);
        });
        if (hasNowRule)
            self->requests_.push_back({kNowRuleId, "center", false});
    });
}

void AgendaScrollController::userScrolled(const std::string& rowId)
{
    bringRowsIntoView(rowId);
}

void AgendaScrollController::bringRowsIntoView(const std::string& topRowId)
{
    auto top = std::find_if(feed_.begin(), feed_.end(), [&](const auto& item) { return item.id() == topRowId; });
    if (top == feed_.end())
        return;
    const auto end = feed_.begin() + std::min<std::size_t>(feed_.size(), (top - feed_.begin()) + kRowsPerViewport);
    // The first day row near the top of the viewport becomes the topmost.
    auto day = std::find_if(top, end, isDay);
    std::vector<std::string> built;
    for (auto it = top; it != end; ++it)
        built.push_back(it->id());
    if (day != end)
        publishTopmost(day->id());
    for (const auto& id : built)
        rowAppeared(id);
}

void AgendaScrollController::publishTopmost(const std::string& key)
{
    if (key.empty() || key == topmostItemKey_)
        return;
    topmostItemKey_ = key;
    // Recorded always; reported only once the list has settled.
    if (!hasInitialScrolled_ || isSuppressing_)
        return;
    for (const auto& item : feed_)
        if (item.id() == key) {
            if (onDayScrolledIntoView)
                onDayScrolledIntoView(item.date());
            return;
        }
}

void AgendaScrollController::rowAppeared(const std::string& rowId)
{
    if (!hasInitialScrolled_ || feed_.empty() || rowId != feed_.back().id())
        return;
    if (onScrolledNearEnd)
        onScrolledNearEnd(feed_.back().date());
}

std::uint64_t AgendaScrollController::suppress()
{
    isSuppressing_ = true;
    return ++generation_;
}

void AgendaScrollController::settleLater(std::function<void(AgendaScrollController&, bool isLatest)> settle)
{
    loop_.addTimer(kSettleDelay, [weak = weak_from_this(), generation = generation_, settle = std::move(settle)] {
        if (auto self = weak.lock())
            settle(*self, self->generation_ == generation);
    });
}

} // namespace calvora
