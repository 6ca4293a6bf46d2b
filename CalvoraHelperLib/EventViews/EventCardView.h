// One event as a clickable card in one of four layouts (agenda row, compact
// half of a pair, a block of the one-day grid, an all-day strip), with its
// colour, kind badge, title, time, calendar, place, call and reply state.
// A click selects the event, inner controls (Join, the place) act alone,
// a secondary click opens the event's context menu; the tint and border
// follow the pointer. Also `EventKindBadge`, the symbol of special kinds.
// Built and acted on in the main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventContextMenu.h"
#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "Platform/Clock.h"
#include "Platform/UI/ViewNode.h"

#include <limits>
#include <optional>

namespace calvora {

enum class EventCardStyle { agenda, compact, grid, allDay };

// The "·" between the parts of a card's row (font 10, tertiary).
platform::ui::ViewNode EventMetaSeparator();

// The badge of the event's kind glyph at `size`, or an empty node.
platform::ui::ViewNode EventKindBadge(const TrayEvent& event, double size);

struct EventCardView {
    TrayEvent event;
    EventCardStyle style = EventCardStyle::agenda;
    std::optional<platform::Instant> date; // the day shown on: times relative to it
    double height = std::numeric_limits<double>::infinity(); // read by `grid` only
    std::function<void()> onSelect;
    LinkHandler onJoinCall;
    LinkHandler onOpenUrl;
    RsvpHandler onRsvp;
    EventHandler onDelete;
    CompleteHandler onComplete;

    // The card; its hover flag is the context's under `hoverKey()`.
    platform::ui::ViewNode body(const EventViewContext& context) const;
    // "card:<style>:<event identity>[:<day>]".
    std::string hoverKey() const;
};

} // namespace calvora
