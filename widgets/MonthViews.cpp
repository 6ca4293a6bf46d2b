/*
 * Assembles the Month widget's medium and large layouts from the shared blocks and the mini month
 * grid. Both list today's events through `addToday`, which shows a note instead when there are
 * none. They differ in grid size, in layout, and in whether the cards show the conference service.
 */
#include "widgets/MonthViews.h"

#include "CalvoraHelperLib/Widgets/WidgetFormat.h"
#include "Platform/Localization.h"
#include "widgets/MiniMonthGrid.h"
#include "widgets/WidgetBlocks.h"

#include <limits>

namespace calvora {

namespace {

using platform::localization::localized;
using namespace platform::ui;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr size_t kMediumShown = 2;

// The first `count` of today's events as cards, or the empty text.
void addToday(ViewNode& column, const WidgetCache& cache, platform::Instant now, size_t count, bool showsService,
              double titleSize)
{
    auto events = cache.todayEvents(now, count);
    if (events.empty()) {
        // An empty list reads "Silenced by Focus" when the snapshot's flag says the Focus filter
        // emptied it, and "Nothing left today" otherwise.
        column.add(noteText(localized(cache.isSilencedByFocus ? "Silenced by Focus" : "Nothing left today"), 10.5));
        return;
    }
    for (const auto& event : events)
        column.add(makeEventCard(event, showsService, titleSize));
}

} // namespace

ViewNode makeMonthMediumView(const WidgetCache& cache, platform::Instant now)
{
    // Numerals of 8.5 points, no row spacing and 2.4-point dots fit the grid beside the list; the
    // zero-length spacer below takes the spare height, so the grid sits at the top.
    ViewNode grid = stackOf(kind::vstack, MiniMonthGrid{cache, now, 8.5, 0, 2.4}.body(), spacer(0));
    grid.alignment("leading").spacing(6);
    ViewNode today = stackOf(kind::vstack, makeDayHeading(localized("TODAY")));
    today.alignment("leading").spacing(5);
    addToday(today, cache, now, kMediumShown, false, 11.5);
    today.add(spacer(0));
    // The unbounded width lets today's column take whatever width the grid leaves.
    today.frame(Frame{.maxWidth = kInfinity, .alignment = "leading"});

    ViewNode row = stackOf(kind::hstack, std::move(grid), divider(), std::move(today));
    row.alignment("top").spacing(12);
    ViewNode view = stackOf(kind::vstack, makeWidgetHeader(WidgetHeader::month(now)), std::move(row));
    view.alignment("leading").spacing(7);
    return view;
}

ViewNode makeMonthLargeView(const WidgetCache& cache, platform::Instant now)
{
    // The large grid uses 11-point numerals, 2 points between rows and 3.2-point dots.
    ViewNode view = stackOf(kind::vstack, makeWidgetHeader(WidgetHeader::month(now)),
                            MiniMonthGrid{cache, now, 11, 2, 3.2}.body(), divider(),
                            makeDayHeading(WidgetFormat::dayHeading(now, now)));
    view.alignment("leading").spacing(6);
    addToday(view, cache, now, MonthLargeView::shown, true, 12.5);
    view.add(spacer(0));
    return view;
}

} // namespace calvora
