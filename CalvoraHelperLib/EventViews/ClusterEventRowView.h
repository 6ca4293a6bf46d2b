// One cluster of overlapping events as a row of the agenda: a pair side by
// side as compact cards (the later pushed down by how much later it
// starts), any other count as a stack of agenda cards. Main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "CalvoraHelperLib/EventViews/TimedEventCluster.h"
#include "Platform/UI/ViewNode.h"

namespace calvora {

struct ClusterEventRowView {
    TimedEventCluster cluster;
    EventHandler onSelectEvent;
    LinkHandler onJoinCall;
    LinkHandler onOpenUrl;
    std::function<void(const TrayEvent&, const std::string& reply)> onRsvp; // none: no RSVP submenu
    EventHandler onDeleteEvent;
    CompleteHandler onCompleteTask;

    platform::ui::ViewNode body(const EventViewContext& context) const;
};

} // namespace calvora
