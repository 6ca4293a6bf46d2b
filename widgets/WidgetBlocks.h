// The pieces every widget view is made of: the fixed deep links, the shared
// colours, the brand mark, the header, the Join and quick-add buttons, the
// countdown pill, the event card with its accent bar, the day heading, the
// hero block of the next event and the empty state. Each is a pure function
// from snapshot records and the entry's instant to a view tree; sizes, fonts
// and colours are node attributes, so a renderer can draw an entry later.
// Links open their URL through the workspace when clicked. Main thread.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "Platform/UI/ViewNode.h"

#include <optional>
#include <string>

namespace calvora {

namespace WidgetLink {
inline constexpr std::string_view openApp = "calvora://open";
inline constexpr std::string_view quickAdd = "calvora://quick-add";
} // namespace WidgetLink

namespace Metrics {
// The event card's border and background.
platform::ui::Paint hairline();
platform::ui::Paint cardFill();
// The Join button's background and the month grid's today circle.
platform::ui::Paint accent();
} // namespace Metrics

// Used wherever an event has no colour of its own.
inline constexpr std::string_view kFallbackEventColor = "#3f51b5";
// The event's colour text ("#3f51b5" when it has none) read leniently.
platform::Color eventColor(const CachedEvent& event);

// A container of `kind` (vstack, hstack, zstack) with `children` moved in,
// in order: the toolkit's initializer-list makers copy every subtree.
template <typename... Children>
platform::ui::ViewNode stackOf(const char* kind, Children&&... children)
{
    return platform::ui::container(kind, platform::ui::nodeList(std::forward<Children>(children)...));
}

// A link node to `url` whose label is `label`; clicking opens the URL.
platform::ui::ViewNode widgetLink(const std::string& url, platform::ui::ViewNode label);

platform::ui::ViewNode makeBrandMarkView(double width);

struct WidgetHeader {
    // The medium and large headers' status: the month and year of `now` by
    // the locale's template "yMMMM" ("June 2026").
    static std::string month(platform::Instant now);
};
platform::ui::ViewNode makeWidgetHeader(const std::optional<std::string>& status);

platform::ui::ViewNode makeJoinButton(const std::string& url, bool compact);
platform::ui::ViewNode makeQuickAddButton();

// What the pill shows for an event at `now`: "NOW" in green while it runs,
// else the countdown (or the start time an hour or more ahead) in the
// secondary colour.
struct CountdownPillState {
    std::string text;
    platform::ui::Paint colour;
    double fillOpacity = 0.12;

    bool operator==(const CountdownPillState&) const = default;
};
CountdownPillState countdownPillState(const CachedEvent& event, platform::Instant now);
platform::ui::ViewNode makeCountdownPill(const CachedEvent& event, platform::Instant now);

// The card's link: the event's `openUrl`, else (absent or no URL) the app.
std::string eventCardDestination(const CachedEvent& event);
platform::ui::ViewNode makeEventCard(const CachedEvent& event, bool showsService, double titleSize);

platform::ui::ViewNode makeAccentBar(platform::Color colour, double inset);
platform::ui::ViewNode makeDayHeading(const std::string& text);
platform::ui::ViewNode makeHeroEvent(const CachedEvent& event, platform::Instant now);
platform::ui::ViewNode makeEmptyState(const std::string& message, const std::string& icon);

// A secondary-style text of the given size, as the views' one-line notes
// ("Nothing scheduled", "Silenced by Focus").
platform::ui::ViewNode noteText(const std::string& text, double size);
// The day of the month as the localizable "%lld".
std::string dayOfMonthText(platform::Instant now);
// The event's time line: its time range, then " · " and its meeting service
// when `showsService` and it has one.
std::string timeLine(const CachedEvent& event, bool showsService);

} // namespace calvora
