// The prominent card near the top of the popover for the event the user
// most likely cares about now (the meeting in progress, else the next one
// within four hours): a countdown pill, time, service, place and reply chip
// over the title and an always-visible Join button. A click selects the
// event, Join and the place act alone, a secondary click opens the event's
// context menu; the pointer tints the card. Main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "Platform/Color.h"
#include "Platform/UI/ViewNode.h"

#include <cstdint>

namespace calvora {

struct HeroNextEventCard {
    TrayEvent event;
    std::int64_t minutesUntil = 0; // 0 for an event in progress
    platform::Color calendarColor;
    LinkHandler onJoinCall;
    LinkHandler onOpenUrl;
    EventHandler onSelectEvent;
    RsvpHandler onRsvp;
    EventHandler onDeleteEvent;
    CompleteHandler onCompleteTask;

    platform::ui::ViewNode body(const EventViewContext& context) const;
    // "hero:<event identity>".
    std::string hoverKey() const;
};

} // namespace calvora
