// The companion sidebar's root view, drawn from the sidebar model: the
// card's fill, rounded clip and border around one layout chosen by the
// model's view mode — the mini month over the agenda, or the week/four-day
// and day containers. The user's actions become model calls or host actions
// sent through the model's onAction (read when the user acts; nothing is
// sent while it is unset). Main thread only.
#pragma once

#include "CalvoraHelperLib/Sidebar/SidebarModel.h"
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/ViewNode.h"

#include <string>

namespace calvora {

platform::ui::ViewNode sidebarRootView(SidebarModel& model, platform::ui::HostingView& host);

// The host actions about one event, shared by every sidebar layout. Payloads
// are plain concatenations, ids and URLs unescaped, account id first.
struct SidebarEventActions {
    SidebarModel& model;

    void openEvent(const TrayEvent& event) const;                              // "sidebarOpenEvent"
    void joinCall(const std::string& url, const std::string& accountId) const; // "sidebarJoinCall"
    void openUrl(const std::string& url, const std::string& accountId) const;  // "sidebarOpenUrl"
    void rsvp(const TrayEvent& event, const std::string& reply) const;         // "sidebarRsvp"
    void deleteEvent(const TrayEvent& event) const;                            // "sidebarDeleteEvent"
    void completeTask(const TrayEvent& event, bool completed) const;           // "sidebarCompleteTask"
    void refresh() const;                                                      // "sidebarRefresh"

    // Points a list's six event callbacks (the agenda's, the grid's) here.
    template <typename View>
    void attach(View& view) const
    {
        const SidebarEventActions self = *this;
        view.onSelectEvent = [self](const TrayEvent& e) { self.openEvent(e); };
        view.onJoinCall = [self](const std::string& url, const std::string& account) { self.joinCall(url, account); };
        view.onOpenUrl = [self](const std::string& url, const std::string& account) { self.openUrl(url, account); };
        view.onRsvp = [self](const TrayEvent& e, const std::string& reply) { self.rsvp(e, reply); };
        view.onDeleteEvent = [self](const TrayEvent& e) { self.deleteEvent(e); };
        view.onCompleteTask = [self](const TrayEvent& e, bool done) { self.completeTask(e, done); };
    }

private:
    void send(const char* action, const std::string& payload) const;
};

// The title row's height for the host page's card top: max(top - 8, 36).
double sidebarTitleRowHeight(double gcalCardTop);

} // namespace calvora
