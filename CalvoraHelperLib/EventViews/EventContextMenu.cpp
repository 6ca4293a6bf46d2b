/*
 * Builds an event's secondary-click menu as a tree of menu nodes and attaches it to a view. Each
 * item's action captures copies of the data and handlers it needs, so the menu does not depend on
 * the builder's arguments once it returns. eventContextMenu adds items in a fixed order, each only
 * when its data and handler are present, and puts dividers before the RSVP submenu and before the
 * delete item. Deleting goes through confirmAndDelete, whose alert completion is the only place
 * the delete handler is called.
 */
#include "CalvoraHelperLib/EventViews/EventContextMenu.h"

#include "Platform/Localization.h"

namespace calvora {

namespace ui = platform::ui;
using platform::localization::localized;

namespace {

// A plain menu item with a localized title and a named system symbol; the action is moved into the
// node.
ui::ViewNode item(const char* title, const char* symbolName, std::function<void()> action)
{
    ui::ViewNode node = ui::menuItem(localized(title), std::move(action));
    node.symbol = symbolName;
    return node;
}

// One reply of the RSVP submenu, checked when it is the current answer.
ui::ViewNode rsvpItem(const char* title, std::string_view reply, bool isAnswer, const RsvpHandler& onRsvp)
{
    // The reply is copied into a std::string so the closure owns its text instead of viewing
    // storage it does not control.
    ui::ViewNode node = ui::menuItem(localized(title), [onRsvp, reply = std::string(reply)] { onRsvp(reply); });
    if (isAnswer)
        node.symbol = "checkmark";
    return node;
}

} // namespace

void confirmAndDelete(const TrayEvent& event, const EventHandler& onDelete, platform::AlertPresenter& alerts,
                      platform::Application& application)
{
    platform::Alert alert;
    alert.style = platform::Alert::Style::Warning;
    // The event's summary fills the %@ placeholder between curly quotes.
    alert.messageText = platform::localization::localizedFormat("Delete \u201c%@\u201d?", {event.summary});
    alert.informativeText = event.isTask()
                                ? localized("Are you sure you want to delete this task from Google Tasks?")
                                : localized("Are you sure you want to delete this event from Google Calendar?");
    // Delete is button 0 and Cancel button 1; the completion tests for index 0, so reordering
    // these would change which answer deletes.
    alert.buttons = {{localized("Delete"), true}, {localized("Cancel"), false}};
    application.activate(/*ignoringOtherApps=*/true);
    // The alert answers later, through its completion; nothing blocks here.
    alerts.runModal(std::move(alert), [event, onDelete](int button) {
        // Cancel or any other index does nothing, and a missing handler is skipped; the event was
        // captured by value, so the delete acts on the event as it was when the item was chosen.
        if (button == 0 && onDelete)
            onDelete(event);
    });
}

ui::ViewNode eventContextMenu(const TrayEvent& event, const EventMenuHandlers& handlers,
                              const EventViewContext& context)
{
    std::vector<ui::ViewNode> items;
    // Always the first item; a missing onSelect makes it do nothing.
    items.push_back(item("Open in Calvora", "arrow.up.forward.app", [onSelect = handlers.onSelect] {
        if (onSelect)
            onSelect();
    }));
    // Label, symbol and argument follow the current state: a completed task shows "Mark
    // Incomplete" and calls onComplete(event, false).
    if (event.isTask() && handlers.onComplete) {
        bool completed = event.isCompleted;
        items.push_back(item(completed ? "Mark Incomplete" : "Mark Complete",
                             completed ? "arrow.uturn.backward.circle" : "checkmark.circle",
                             [event, completed, onComplete = handlers.onComplete] { onComplete(event, !completed); }));
    }
    if (event.conferenceUrl && handlers.onJoinCall)
        items.push_back(item("Join Meeting", "video",
                             [url = *event.conferenceUrl, account = event.accountId, onJoin = handlers.onJoinCall] {
                                 onJoin(url, account);
                             }));
    // Shown whenever the place yields a maps link; without onOpenUrl the captured workspace
    // pointer opens it, so that service must outlive the menu.
    if (auto maps = event.locationMapsUrl())
        items.push_back(item("Open in Google Maps", "mappin.and.ellipse",
                             [link = maps->string(), account = event.accountId, onOpenUrl = handlers.onOpenUrl,
                              workspace = context.workspace] {
                                 if (onOpenUrl)
                                     onOpenUrl(link, account);
                                 else
                                     workspace->open(link);
                             }));
    // Tasks get no link item, and an empty web URL counts as none; clearing the pasteboard first
    // replaces whatever it held.
    if (!event.isTask() && event.webUrl && !event.webUrl->empty())
        items.push_back(item("Copy Event Link", "doc.on.doc", [link = *event.webUrl, pasteboard = context.pasteboard] {
            pasteboard->clearContents();
            pasteboard->setString(link);
        }));
    // Each reply is checked only when it matches myResponseStatus, so an unanswered invitation
    // shows no checkmark.
    if (event.isInvitation() && handlers.onRsvp) {
        items.push_back(ui::divider());
        ui::ViewNode rsvp = ui::menu(localized("RSVP"),
                                     {rsvpItem("Yes", RsvpReply::yes, event.myResponseStatus == TrayResponseCode::accepted,
                                               handlers.onRsvp),
                                      rsvpItem("Maybe", RsvpReply::maybe,
                                               event.myResponseStatus == TrayResponseCode::tentative, handlers.onRsvp),
                                      rsvpItem("No", RsvpReply::no, event.myResponseStatus == TrayResponseCode::declined,
                                               handlers.onRsvp)});
        rsvp.symbol = "envelope";
        items.push_back(std::move(rsvp));
    }
    // The delete item comes last, after a divider, in destructive style, and captures the
    // context's alert presenter and application pointers.
    if (handlers.onDelete) {
        items.push_back(ui::divider());
        ui::ViewNode remove = item(event.isTask() ? "Delete Task" : "Delete Event", "trash",
                                   [event, onDelete = handlers.onDelete, alerts = context.alerts,
                                    application = context.application] {
                                       confirmAndDelete(event, onDelete, *alerts, *application);
                                   });
        remove.style("destructive");
        items.push_back(std::move(remove));
    }
    return ui::menu("", std::move(items));
}

ui::ViewNode& withEventContextMenu(ui::ViewNode& view, const TrayEvent& event, const EventMenuHandlers& handlers,
                                   const EventViewContext& context)
{
    // Handlers and context are copied into the closure; the menu is built from the event the view
    // hands back when the menu is requested.
    return view.contextMenu(event, [handlers, context](const TrayEvent& shown) {
        return eventContextMenu(shown, handlers, context);
    });
}

} // namespace calvora
