// The secondary-click menu of every event card and of the next-event card:
// open, complete or reopen a task, join the call, open the place on a map,
// copy the event's link, answer the invitation, delete after a confirming
// alert. Items whose data or handler is missing are left out (the map item
// falls back to the system's opener). Main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "Platform/UI/ViewNode.h"

namespace calvora {

struct EventMenuHandlers {
    std::function<void()> onSelect; // required
    LinkHandler onJoinCall;
    LinkHandler onOpenUrl;
    RsvpHandler onRsvp;
    EventHandler onDelete;
    CompleteHandler onComplete;
};

// The menu as a `menu` node: menu items, dividers and the "RSVP" submenu.
platform::ui::ViewNode eventContextMenu(const TrayEvent& event, const EventMenuHandlers& handlers,
                                        const EventViewContext& context);

// Attaches the menu to `view` as its context menu, acting on `event`: an
// open menu stays while the view, drawn again, shows an equal event.
platform::ui::ViewNode& withEventContextMenu(platform::ui::ViewNode& view, const TrayEvent& event,
                                             const EventMenuHandlers& handlers, const EventViewContext& context);

// Brings the application to the front (even over the application the user
// works in: the menu bar helper is never the active one), then asks in a
// modal warning alert whether to delete the event; calls `onDelete(event)`
// only when the answer is the first button ("Delete").
void confirmAndDelete(const TrayEvent& event, const EventHandler& onDelete, platform::AlertPresenter& alerts,
                      platform::Application& application);

} // namespace calvora
