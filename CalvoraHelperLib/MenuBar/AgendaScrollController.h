// The scrolling behaviour of the agenda list: which row a scroll to a date
// lands on, the initial jump and the settling windows in which the list's
// own scrolls are not taken for the user's, the day at the top of the
// viewport, and asking for more days when the last row is built. The agenda
// view keeps one controller per identity and feeds it the feed, the
// requested date, the topmost day of each layout and the rows the lazy list
// builds; its scroll requests go to the list (`onScrollRequest`), and the
// latest one becomes attributes of the list's scroll node. Main thread
// only; the settle timers run on the main loop and hold only a weak handle
// to the controller.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/MainLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

class AgendaScrollController : public std::enable_shared_from_this<AgendaScrollController> {
public:
    using Feed = std::vector<TrayModel::ScheduleFeedItem>;
    // The feed as the owner shares it: never changed once built.
    using SharedFeed = std::shared_ptr<const Feed>;

    // One programmatic scroll: the row brought to the anchor ("top" or
    // "center"), with or without the list's 0.25 s animation.
    struct ScrollRequest {
        std::string targetId;
        std::string anchor;
        bool animated = false;
        bool operator==(const ScrollRequest&) const = default;
    };

    // The id the now rule carries, and how long a scroll or a feed change settles.
    static constexpr const char* kNowRuleId = "nowRule";
    static constexpr double kSettleDelay = 0.3;

    explicit AgendaScrollController(platform::MainLoop& loop);

    // The owner's closures, replaced on every evaluation.
    std::function<void(platform::Instant)> onDayScrolledIntoView;
    std::function<void(platform::Instant)> onScrolledNearEnd;
    // Where each scroll request goes: the list that moves.
    std::function<void(const ScrollRequest&)> onScrollRequest;

    // The row a scroll to `date` lands on: the day's own row, else the gap
    // that covers the day, else the next later row, else the last row; none
    // with an empty feed.
    static std::optional<std::string> targetItemId(platform::Instant date, const Feed& feed);

    // Inputs. `sync` is called on every evaluation with the values of the
    // moment; it reacts to changes only (never to the first values seen).
    // The feed is kept, not copied; the same feed again is no change
    // (a null feed stands for an empty one).
    void sync(SharedFeed feed, platform::Instant selectedDate, std::optional<platform::Instant> requestedScrollDate);
    void appear();
    // The first day row whose centre lies near the top of the viewport, as
    // a layout found it ("" when none): stored always, reported once settled.
    void publishTopmost(const std::string& key);
    // A row came into view (the lazy list built it).
    void rowAppeared(const std::string& rowId);

    // Outputs and state. Only the latest request is kept: it is what the
    // list shows.
    const std::optional<ScrollRequest>& lastScrollRequest() const { return lastRequest_; }
    const std::string& topmostItemKey() const { return topmostItemKey_; }
    bool hasInitialScrolled() const { return hasInitialScrolled_; }
    bool isSuppressingScrollTracking() const { return isSuppressing_; }
    platform::MainLoop& loop() const { return loop_; }

private:
    void performInitialScroll();
    void scrollTo(platform::Instant date, bool animated);
    void request(ScrollRequest next);
    // Suppression on now, and `settle` after the settle delay. The timers are
    // independent and never cancelled: whichever fires first lifts it.
    void suppressUntilSettled(std::function<void(AgendaScrollController&)> settle);

    platform::MainLoop& loop_;
    SharedFeed feed_;
    platform::Instant selectedDate_ = 0;
    std::optional<platform::Instant> requestedScrollDate_;
    bool synced_ = false;
    bool appeared_ = false;

    std::string topmostItemKey_;
    bool hasInitialScrolled_ = false;
    bool isSuppressing_ = false;
    std::optional<ScrollRequest> lastRequest_;
};

} // namespace calvora
