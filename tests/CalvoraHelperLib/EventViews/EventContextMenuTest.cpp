/*
 * Checks the context menu that eventContextMenu builds for an event. Each test builds a TrayEvent,
 * usually fullInvitation, and handlers from an EventViewHarness, then reads the returned view tree
 * or clicks items in it with ui::click. The harness handlers write "name:args" strings to one
 * shared log, so an expected call sequence compares as a plain string vector. Copying goes to the
 * harness pasteboard, and opening a map without an owner goes to its workspace. Deleting only
 * brings the application to the front and queues an alert; the delete handler runs only after the
 * alert is answered.
 */
#include "CalvoraHelperLib/EventViews/EventContextMenu.h"
#include "EventViewTesting.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using namespace calvora::testing;
namespace ui = platform::ui;

// The menu's rows as texts: titles, "---" for a divider, a submenu as
// "RSVP[Yes,Maybe✓,No]" with ✓ on the checked reply.
std::vector<std::string> rows(const ui::ViewNode& menu)
{
    // Only the top-level children become rows; a submenu's children are folded into its one row,
    // so "RSVP[...]" is a single entry.
    std::vector<std::string> out;
    for (const auto& child : menu.children) {
        if (child.kind == ui::kind::divider) {
            out.push_back("---");
        } else if (child.kind == ui::kind::menu) {
            std::string row = child.text + "[";
            for (size_t i = 0; i < child.children.size(); ++i)
                row += (i ? "," : "") + child.children[i].text + (child.children[i].symbol == "checkmark" ? "✓" : "");
            out.push_back(row + "]");
        } else {
            out.push_back(child.text);
        }
    }
    return out;
}

// Sets every optional field so that each item can appear; each case below then removes what it
// tests. The location has spaces around it, so the map item is shown even for padded text.
TrayEvent fullInvitation()
{
    TrayEvent event = makeEvent();
    event.conferenceUrl = "https://meet.example.test/abc";
    event.location = "  Room 4  ";
    event.webUrl = "https://calendar.example.test/e1";
    event.myResponseStatus = TrayResponseCode::awaiting;
    return event;
}

// Each case edits fresh copies of the full invitation and a complete set of handlers. The expected
// rows show that tasks get Mark Complete or Mark Incomplete and no Copy Event Link, and that RSVP
// and Delete each sit behind their own divider.
TEST(EventContextMenu, ShowsTheItemsThatTheEventAndHandlersAllow)
{
    struct Case {
        const char* name;
        std::function<void(TrayEvent&, EventMenuHandlers&)> change;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"an invitation with everything", [](TrayEvent&, EventMenuHandlers&) {},
         {"Open in Calvora", "Join Meeting", "Open in Google Maps", "Copy Event Link", "---", "RSVP[Yes,Maybe,No]",
          "---", "Delete Event"}},
        {"a task offers completion, no link copy and deletes a task",
         [](TrayEvent& e, EventMenuHandlers&) {
             // With no invitation, the RSVP submenu and its divider drop out, so the task's only
             // divider is the one before Delete Task.
             e.eventType = TrayEventKind::task;
             e.myResponseStatus = TrayResponseCode::notInvited;
         },
         {"Open in Calvora", "Mark Complete", "Join Meeting", "Open in Google Maps", "---", "Delete Task"}},
        {"a completed task reopens",
         [](TrayEvent& e, EventMenuHandlers& h) {
             e.eventType = TrayEventKind::task;
             e.isCompleted = true;
             e.myResponseStatus = TrayResponseCode::notInvited;
             // Without onDelete, the delete item and its divider both go, so no divider is left
             // trailing at the end.
             h.onDelete = nullptr;
         },
         {"Open in Calvora", "Mark Incomplete", "Join Meeting", "Open in Google Maps"}},
        {"a task without onComplete has no completion item",
         [](TrayEvent& e, EventMenuHandlers& h) {
             e.eventType = TrayEventKind::task;
             h.onComplete = nullptr;
             h.onDelete = nullptr;
             h.onRsvp = nullptr;
         },
         {"Open in Calvora", "Join Meeting", "Open in Google Maps"}},
        {"tentative checks Maybe", [](TrayEvent& e, EventMenuHandlers&) { e.myResponseStatus = 2; },
         {"Open in Calvora", "Join Meeting", "Open in Google Maps", "Copy Event Link", "---", "RSVP[Yes,Maybe✓,No]",
          "---", "Delete Event"}},
        {"accepted and declined check their reply",
         [](TrayEvent& e, EventMenuHandlers& h) {
             // In this table, status 1 checks No, just as status 2 in the case above checks Maybe.
             e.myResponseStatus = 1;
             h.onDelete = nullptr;
         },
         {"Open in Calvora", "Join Meeting", "Open in Google Maps", "Copy Event Link", "---", "RSVP[Yes,Maybe,No✓]"}},
        {"not invited: no RSVP and no divider",
         [](TrayEvent& e, EventMenuHandlers& h) {
             // Status -1 counts as not invited, like notInvited: no RSVP submenu and no divider
             // before it.
             e.myResponseStatus = -1;
             h.onDelete = nullptr;
         },
         {"Open in Calvora", "Join Meeting", "Open in Google Maps", "Copy Event Link"}},
        {"no handlers but onSelect; the map item stays",
         [](TrayEvent&, EventMenuHandlers& h) { h = EventMenuHandlers{h.onSelect, {}, {}, {}, {}, {}}; },
         {"Open in Calvora", "Open in Google Maps", "Copy Event Link"}},
        {"an empty call link still joins; an empty web link copies nothing",
         [](TrayEvent& e, EventMenuHandlers&) {
             // Join Meeting stays for an empty call link, while an empty web link removes Copy
             // Event Link.
             e.conferenceUrl = "";
             e.webUrl = "";
             // A location of spaces only removes the map item, unlike the padded location in
             // fullInvitation.
             e.location = "   ";
             // With RSVP gone, exactly one divider remains, the one before Delete Event.
             e.myResponseStatus = -1;
         },
         {"Open in Calvora", "Join Meeting", "---", "Delete Event"}},
    };
    for (const auto& c : cases) {
        // A new harness per case keeps one case's log and services from leaking into the next.
        EventViewHarness harness;
        TrayEvent event = fullInvitation();
        EventMenuHandlers handlers = harness.handlers();
        c.change(event, handlers);
        EXPECT_EQ(rows(eventContextMenu(event, handlers, harness.context())), c.rows) << c.name;
    }
}

// Every non-divider item has a fixed symbol name, including the RSVP submenu row itself.
TEST(EventContextMenu, SymbolsFollowTheItems)
{
    EventViewHarness harness;
    TrayEvent event = fullInvitation();
    ui::ViewNode menu = eventContextMenu(event, harness.handlers(), harness.context());
    std::vector<std::pair<std::string, std::string>> symbols;
    for (const auto& child : menu.children)
        if (child.kind != ui::kind::divider)
            symbols.emplace_back(child.text, child.symbol);
    EXPECT_EQ(symbols, (std::vector<std::pair<std::string, std::string>>{
                           {"Open in Calvora", "arrow.up.forward.app"},
                           {"Join Meeting", "video"},
                           {"Open in Google Maps", "mappin.and.ellipse"},
                           {"Copy Event Link", "doc.on.doc"},
                           {"RSVP", "envelope"},
                           {"Delete Event", "trash"}}));
    // The delete item is styled destructive.
    EXPECT_EQ(ui::find(menu, {.text = "Delete Event"})->styleValue, "destructive");
    // The same event as a task rebuilds the menu with a completion item, whose symbol depends on
    // isCompleted.
    event.eventType = TrayEventKind::task;
    EXPECT_EQ(ui::find(eventContextMenu(event, harness.handlers(), harness.context()), {.text = "Mark Complete"})->symbol,
              "checkmark.circle");
    event.isCompleted = true;
    EXPECT_EQ(
        ui::find(eventContextMenu(event, harness.handlers(), harness.context()), {.text = "Mark Incomplete"})->symbol,
        "arrow.uturn.backward.circle");
}

// Clicking each item must produce exactly the listed log entries. Because the harness provides
// onOpenUrl, no item opens a URL through the workspace.
TEST(EventContextMenu, EachItemCallsItsHandlerWithItsArguments)
{
    struct Case {
        const char* item;
        std::vector<std::string> log;
    };
    TrayEvent event = fullInvitation();
    // The maps URL is taken from the event itself, so the expected log does not depend on how the
    // location is encoded.
    const std::string maps = event.locationMapsUrl()->string();
    const Case cases[] = {
        {"Open in Calvora", {"select"}},
        {"Join Meeting", {"join:https://meet.example.test/abc|acct"}},
        {"Open in Google Maps", {"open:" + maps + "|acct"}},
        {"Yes", {"rsvp:yes"}},
        {"Maybe", {"rsvp:maybe"}},
        {"No", {"rsvp:no"}},
        {"Copy Event Link", {}},
        {"Delete Event", {}}, // only after the alert
    };
    for (const auto& c : cases) {
        EventViewHarness harness;
        ui::ViewNode menu = eventContextMenu(event, harness.handlers(), harness.context());
        // ui::click also reaches the replies nested inside the RSVP submenu, which is how Yes,
        // Maybe and No are found by text.
        ASSERT_TRUE(ui::click(menu, {.text = c.item})) << c.item;
        EXPECT_EQ(harness.log, c.log) << c.item;
        EXPECT_TRUE(harness.workspace.openedURLs().empty()) << c.item;
    }
}

// The completion handler receives the new state: clicking Mark Complete passes true, and clicking
// Mark Incomplete passes false.
TEST(EventContextMenu, CompletionFlipsTheTaskState)
{
    for (bool completed : {false, true}) {
        EventViewHarness harness;
        TrayEvent task = makeEvent("t1", "File taxes");
        task.eventType = TrayEventKind::task;
        task.isCompleted = completed;
        ui::ViewNode menu = eventContextMenu(task, harness.handlers(), harness.context());
        ASSERT_TRUE(ui::click(menu, {.text = completed ? "Mark Incomplete" : "Mark Complete"}));
        EXPECT_EQ(harness.log, std::vector<std::string>{completed ? "complete:t1|false" : "complete:t1|true"});
    }
}

// With onOpenUrl unset, the map link goes to the system workspace instead of the handler. Since
// this location is already a URL, that URL is what gets opened.
TEST(EventContextMenu, WithoutAnOwnerTheMapOpensThroughTheSystem)
{
    EventViewHarness harness;
    TrayEvent event = fullInvitation();
    event.location = "https://maps.example.test/place";
    EventMenuHandlers handlers = harness.handlers();
    handlers.onOpenUrl = nullptr;
    ASSERT_TRUE(ui::click(eventContextMenu(event, handlers, harness.context()), {.text = "Open in Google Maps"}));
    EXPECT_EQ(harness.workspace.openedURLs(), std::vector<std::string>{"https://maps.example.test/place"});
    EXPECT_TRUE(harness.log.empty());
}

// The copy replaces whatever the pasteboard held before.
TEST(EventContextMenu, CopyReplacesThePasteboardWithTheWebLink)
{
    EventViewHarness harness;
    harness.pasteboard.setString("something older");
    TrayEvent event = fullInvitation();
    ASSERT_TRUE(ui::click(eventContextMenu(event, harness.handlers(), harness.context()), {.text = "Copy Event Link"}));
    EXPECT_EQ(harness.pasteboard.string(), "https://calendar.example.test/e1");
    // Assuming the count starts at zero, it rises once for the setup write and twice for the copy,
    // which clears and then writes.
    EXPECT_EQ(harness.pasteboard.changeCount(), 3) << "cleared, then written";
}

// The click only asks. Whether the delete handler runs depends on which alert button is answered,
// and the alert's wording depends on whether the item is an event or a task.
TEST(EventContextMenu, DeleteAsksFirstAndDeletesOnlyOnTheFirstButton)
{
    struct Case {
        bool task;
        const char* answer;
        std::string informative;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {false, "Delete", "Are you sure you want to delete this event from Google Calendar?", {"delete:e1"}},
        {false, "Cancel", "Are you sure you want to delete this event from Google Calendar?", {}},
        {true, "Delete", "Are you sure you want to delete this task from Google Tasks?", {"delete:e1"}},
        {true, "Cancel", "Are you sure you want to delete this task from Google Tasks?", {}},
    };
    for (const auto& c : cases) {
        EventViewHarness harness;
        // Records how the application is activated and how many alerts are pending at that moment.
        // That shows activation happens before the alert is queued.
        harness.application.onActivate = [&](bool ignoringOtherApps) {
            harness.log.push_back(std::string("activate:") + (ignoringOtherApps ? "ignoring" : "polite") + "|alerts "
                                  + std::to_string(harness.alerts.pendingCount()));
        };
        // The quotes inside the summary check that the alert title wraps it in curly quotes and
        // leaves the inner straight quotes alone.
        TrayEvent event = makeEvent("e1", "Team \"sync\"");
        if (c.task)
            event.eventType = TrayEventKind::task;
        ASSERT_TRUE(ui::click(eventContextMenu(event, harness.handlers(), harness.context()),
                              {.text = c.task ? "Delete Task" : "Delete Event"}));
        EXPECT_EQ(harness.log, std::vector<std::string>{"activate:ignoring|alerts 0"})
            << "the helper comes to the front before its alert, and nothing is deleted before the answer";
        EXPECT_TRUE(harness.application.isActive());
        // Clears the activation entry so that only the effect of the answer is compared below.
        harness.log.clear();
        const platform::Alert* alert = harness.alerts.front();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->style, platform::Alert::Style::Warning);
        EXPECT_EQ(alert->messageText, "Delete \u201cTeam \"sync\"\u201d?");
        EXPECT_EQ(alert->informativeText, c.informative);
        EXPECT_EQ(alert->buttons, (std::vector<platform::AlertButton>{{"Delete", true}, {"Cancel", false}}));
        // The alert is answered by button title; only "Delete" leads to the delete handler being
        // called with the event.
        ASSERT_TRUE(harness.alerts.answer(std::string(c.answer)));
        EXPECT_EQ(harness.log, c.log) << c.answer;
    }
}

} // namespace
} // namespace calvora
