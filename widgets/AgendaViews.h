// The Agenda widget: the coming events grouped by day. Medium: today's
// weekday and date beside at most two events, with a day heading where the
// list reaches another day; large: up to three days of up to three events.
// Pure functions of the entry's snapshot and instant; main thread.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "Platform/UI/ViewNode.h"

#include <string>
#include <variant>
#include <vector>

namespace calvora {

// One line of the medium list: a day heading or an event.
using AgendaRow = std::variant<std::string, CachedEvent>;

// At most two events in all, each day's heading before its first listed
// event, none before today's when today comes first.
std::vector<AgendaRow> agendaMediumRows(const std::vector<DayGroup>& days, platform::Instant now);

platform::ui::ViewNode makeAgendaMediumView(const WidgetCache& cache, platform::Instant now);
platform::ui::ViewNode makeAgendaLargeView(const WidgetCache& cache, platform::Instant now);

} // namespace calvora
