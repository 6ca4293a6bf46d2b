// The small map-pin control beside an event's time: clicking it opens the
// event's place on a map, through the owner's link handler when there is
// one, else through the system's opener. It brightens while the pointer is
// over it. Main thread only.
#pragma once

#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "Platform/UI/ViewNode.h"

#include <optional>
#include <string>

namespace calvora {

struct EventLocationButton {
    std::string location;
    std::string mapsUrl; // the link's absolute text
    std::string accountId;
    double iconSize = 9.5;
    std::optional<double> textSize; // none: the pin alone
    LinkHandler onOpenUrl;          // none: the system opens the link

    // A plain button around the pin (and the text); its hover flag is the
    // context's under "location:" + `hoverKey`.
    platform::ui::ViewNode body(const EventViewContext& context, const std::string& hoverKey) const;
};

} // namespace calvora
