/*
 * Renders a cluster by building one EventCardView per event through a shared closure, which copies
 * the row's handlers and binds each to its own event. Two events become compact cards side by
 * side; any other count, one included, becomes a vertical stack of agenda cards.
 */
#include "CalvoraHelperLib/EventViews/ClusterEventRowView.h"

#include "CalvoraHelperLib/EventViews/EventCardView.h"

namespace calvora {

namespace ui = platform::ui;

ui::ViewNode ClusterEventRowView::body(const EventViewContext& context) const
{
    auto card = [&](const TrayEvent& event, EventCardStyle style) {
        EventCardView view;
        view.event = event;
        view.style = style;
        // The event is captured by value and the handler is checked at click time, so a row
        // without onSelectEvent yields cards that do nothing when clicked.
        view.onSelect = [onSelectEvent = onSelectEvent, event] {
            if (onSelectEvent)
                onSelectEvent(event);
        };
        view.onJoinCall = onJoinCall;
        view.onOpenUrl = onOpenUrl;
        // Without the owner's handler there is no RSVP submenu, rather than
        // one whose answers would be silently dropped.
        if (onRsvp)
            view.onRsvp = [onRsvp = onRsvp, event](const std::string& reply) { onRsvp(event, reply); };
        view.onDelete = onDeleteEvent;
        view.onComplete = onCompleteTask;
        return view.body(context);
    };

    if (cluster.events.size() == 2) {
        ui::ViewNode second = card(cluster.events[1], EventCardStyle::compact);
        // Pushes the second card down by the cluster's offset for it, so the pair's top edges
        // reflect their start times.
        second = ui::group({std::move(second)}).padding(ui::EdgeInsets{cluster.topOffset(1), 0, 0, 0});
        ui::ViewNode first = ui::group({card(cluster.events[0], EventCardStyle::compact)}).padding(ui::EdgeInsets{});
        return ui::hstack({std::move(first), std::move(second)}).alignment("top").spacing(6);
    }
    // With one event, or three or more, each card gets the full agenda layout.
    ui::ViewNode stack = ui::vstack().alignment("center").spacing(6);
    for (const auto& event : cluster.events)
        stack.add(card(event, EventCardStyle::agenda));
    return stack;
}

} // namespace calvora
