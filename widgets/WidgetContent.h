// What a widget shows for one timeline entry: the family switch of each
// widget's content and the container every content sits in, which fills the
// widget on the system's fill background and opens the application when
// tapped outside the content's own links. Main thread.
#pragma once

#include "Platform/UI/ViewNode.h"
#include "widgets/CacheEntry.h"
#include "widgets/CalvoraWidgetBundle.h"

#include <string>
#include <vector>

namespace calvora {

// Small: the small view; any other family: the medium view.
platform::ui::ViewNode makeUpNextContent(WidgetFamily family, const CacheEntry& entry);
// Large: the large view; any other family: the medium view.
platform::ui::ViewNode makeAgendaContent(WidgetFamily family, const CacheEntry& entry);
platform::ui::ViewNode makeMonthContent(WidgetFamily family, const CacheEntry& entry);

// The content filling the widget, top-leading, with the widget URL.
platform::ui::ViewNode makeWidgetContainer(platform::ui::ViewNode content);

// The whole entry view of a widget in a family.
platform::ui::ViewNode makeWidgetEntryView(const WidgetDefinition& widget, WidgetFamily family,
                                           const CacheEntry& entry);

// Every link's URL in the tree, in pre-order, the widget URL first.
std::vector<std::string> widgetLinks(const platform::ui::ViewNode& tree);

} // namespace calvora
