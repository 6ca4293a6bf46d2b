/*
 * Keeps the agenda list's scroll state between evaluations. `sync` and `appear` feed it,
 * `targetItemId` resolves a date to a row, and `request` stores each scroll and hands it to
 * `onScrollRequest`. Each programmatic scroll or feed change raises `isSuppressing_` through
 * `suppressUntilSettled`, and a timer holding a weak handle lowers it after the settle delay.
 * While it is raised, `publishTopmost` records the topmost key but does not report it. The initial
 * scroll needs both an appearance and a non-empty feed, and only its settle timer sets
 * `hasInitialScrolled_`.
 */
#include "CalvoraHelperLib/MenuBar/AgendaScrollController.h"

#include "CalvoraHelperLib/TrayModel/TrayFormatters.h"
#include "Platform/Calendar.h"

#include <algorithm>

namespace calvora {

namespace {

using Feed = AgendaScrollController::Feed;

// The last day of a gap row: the third part of "gap_<first>_<last>".
std::optional<platform::Instant> gapEnd(const std::string& id)
{
    // Splits at every underscore and keeps empty parts, so an id with any extra underscore yields
    // more than three parts and gives no end date.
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

AgendaScrollController::AgendaScrollController(platform::MainLoop& loop)
    : loop_(loop), feed_(std::make_shared<const Feed>())
{
}

std::optional<std::string> AgendaScrollController::targetItemId(platform::Instant date, const Feed& feed)
{
    if (feed.empty())
        return std::nullopt;
    const auto calendar = platform::Calendar::current();
    const platform::Instant dayStart = calendar.startOfDay(date);
    const std::string key = TrayFormatters::current()->dateFormatter.format(date);

    // An exact match with the formatted day key is the day's own row.
    for (const auto& item : feed)
        if (item.id() == key)
            return key;
    for (const auto& item : feed) {
        if (!std::holds_alternative<TrayModel::EmptyPeriod>(item.row))
            continue;
        auto end = gapEnd(item.id());
        // Both ends are compared as day starts, so a gap from the 3rd to the 5th covers any time
        // from the 3rd through the 5th.
        if (end && calendar.startOfDay(item.date()) <= dayStart && dayStart <= calendar.startOfDay(*end))
            return item.id();
    }
    // Takes the first row, in feed order, whose day is on or after the target day.
    for (const auto& item : feed)
        if (calendar.startOfDay(item.date()) >= dayStart)
            return item.id();
    // A date past every row lands on the last row.
    return feed.back().id();
}

void AgendaScrollController::sync(SharedFeed feed, platform::Instant selectedDate,
                                  std::optional<platform::Instant> requestedScrollDate)
{
    if (!feed)
        feed = std::make_shared<const Feed>();
    selectedDate_ = selectedDate;
    if (!synced_) {
        // The first values seen are where the list starts, not changes.
        synced_ = true;
        feed_ = std::move(feed);
        requestedScrollDate_ = requestedScrollDate;
        return;
    }
    // The same shared feed is unchanged without looking at its rows.
    if (feed != feed_ && *feed != *feed_) {
        // The count is compared before `feed_` is replaced. Only a count change can start the
        // initial scroll from here, such as an empty feed turning non-empty after the view
        // appeared.
        const bool countChanged = feed->size() != feed_->size();
        feed_ = std::move(feed);
        if (countChanged && !feed_->empty() && !hasInitialScrolled_)
            performInitialScroll();
        // Rows moving under a resting viewport are not the user's scrolling.
        suppressUntilSettled([](AgendaScrollController& self) { self.isSuppressing_ = false; });
    }
    // The same date asked again is ignored. Going back to none only records that, so asking for
    // that date later scrolls again.
    if (requestedScrollDate != requestedScrollDate_) {
        requestedScrollDate_ = requestedScrollDate;
        if (requestedScrollDate) {
            // Suppression is raised before the scroll, so the topmost rows it passes are not
            // reported as the user's.
            suppressUntilSettled([](AgendaScrollController& self) { self.isSuppressing_ = false; });
            scrollTo(*requestedScrollDate, true);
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
    // Whichever of `appear` and `sync` completes the pair of appearance and a non-empty feed
    // performs the scroll.
    if (hasInitialScrolled_ || feed_->empty() || !appeared_)
        return;
    suppressUntilSettled([](AgendaScrollController& self) {
        self.hasInitialScrolled_ = true;
        self.isSuppressing_ = false;
    });
    // The scroll is unanimated and goes to the selected date from the latest `sync`.
    scrollTo(selectedDate_, false);
}

void AgendaScrollController::scrollTo(platform::Instant date, bool animated)
{
    auto target = targetItemId(date, *feed_);
    if (!target)
        return;
    const auto calendar = platform::Calendar::current();
    // For today the top scroll is never animated, and a posted second request follows to centre
    // the now rule.
    const bool isToday = calendar.isSameDay(date, loop_.clock().now());
    request({*target, "top", animated && !isToday});
    if (!isToday)
        return;
    // Then centre the now rule, which only today's section has.
    loop_.post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto calendar = platform::Calendar::current();
        const platform::Instant now = self->loop_.clock().now();
        const Feed& feed = *self->feed_;
        // The check runs against the feed and clock at the time the posted work runs, since either
        // may have changed since the scroll.
        bool hasNowRule = std::any_of(feed.begin(), feed.end(), [&](const auto& item) {
            auto* day = std::get_if<TrayModel::DayScheduleGroup>(&item.row);
            return day && !day->events.empty() && calendar.isSameDay(day->date, now);
        });
        if (hasNowRule)
            self->request({kNowRuleId, "center", false});
    });
}

void AgendaScrollController::request(ScrollRequest next)
{
    // The request is stored before it is forwarded, so `lastScrollRequest` already holds it while
    // the receiver runs.
    lastRequest_ = std::move(next);
    if (onScrollRequest) {
        // The closure is copied first, so it stays alive if the receiver replaces
        // `onScrollRequest` during the call.
        auto forward = onScrollRequest;
        forward(*lastRequest_);
    }
}

void AgendaScrollController::publishTopmost(const std::string& key)
{
    // An empty key or a repeat of the stored key reports nothing.
    if (key.empty() || key == topmostItemKey_)
        return;
    topmostItemKey_ = key;
    // Recorded always; reported only once the list has settled.
    if (!hasInitialScrolled_ || isSuppressing_)
        return;
    // The row's date is reported only when the key names a row of the current feed.
    for (const auto& item : *feed_)
        if (item.id() == key) {
            if (onDayScrolledIntoView)
                onDayScrolledIntoView(item.date());
            return;
        }
}

void AgendaScrollController::rowAppeared(const std::string& rowId)
{
    // Only the feed's last row counts, and only after the initial scroll has settled. Rows built
    // before that never ask for more days.
    if (!hasInitialScrolled_ || feed_->empty() || rowId != feed_->back().id())
        return;
    if (onScrolledNearEnd)
        onScrolledNearEnd(feed_->back().date());
}

void AgendaScrollController::suppressUntilSettled(std::function<void(AgendaScrollController&)> settle)
{
    // Suppression is raised at once. A controller freed before the delay runs no settle closure.
    isSuppressing_ = true;
    loop_.addTimer(kSettleDelay, [weak = weak_from_this(), settle = std::move(settle)] {
        if (auto self = weak.lock())
            settle(*self);
    });
}

} // namespace calvora
