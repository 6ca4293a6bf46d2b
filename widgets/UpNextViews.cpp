/*
 * Builds the Up Next widget's small and medium layouts and the date block they share. Each asks
 * the snapshot for the next event at `now`. With one, it shows the countdown pill, the event's
 * title and time, and a Join button when the join link parses. Without one, it shows the date
 * block and today's all-day events, or a note when there are none.
 */
#include "widgets/UpNextViews.h"

#include "Platform/DateFormatter.h"
#include "Platform/Localization.h"
#include "Platform/Text.h"
#include "Platform/URL.h"
#include "widgets/WidgetBlocks.h"

#include <limits>

namespace calvora {

namespace {

using platform::localization::localized;
using namespace platform::ui;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A fixed format, not a template: the full weekday name in every locale.
platform::PerDateEnvironment<platform::DateFormatter> weekdayFormatter([] {
    return platform::DateFormatter::withPattern("EEEE", platform::currentLocale(), platform::currentTimeZone());
});

// The first `count` events of `events` as cards.
void addCards(ViewNode& column, const std::vector<CachedEvent>& events, size_t count)
{
    // Stops at the list's end or at `count`, whichever comes first, so a short list gives fewer
    // cards.
    for (size_t i = 0; i < events.size() && i < count; ++i)
        column.add(makeEventCard(events[i], false, 11.5));
}

std::string emptyAllDayText(const WidgetCache& cache)
{
    // The Focus note takes precedence: a snapshot the Focus filter emptied says so instead of
    // "Nothing scheduled".
    return localized(cache.isSilencedByFocus ? "Silenced by Focus" : "Nothing scheduled");
}

ViewNode fillingColumn(ViewNode column)
{
    // An unbounded maximum width lets two such columns in one row share the width between them.
    column.frame(Frame{.maxWidth = kInfinity, .alignment = "leading"});
    return column;
}

// A leading-aligned column with the given spacing.
ViewNode column(double spacing)
{
    ViewNode stack = vstack();
    stack.alignment("leading").spacing(spacing);
    return stack;
}

} // namespace

ViewNode makeDateHero(platform::Instant now)
{
    ViewNode hero = stackOf(kind::vstack,
        makeDayHeading(platform::text::uppercased(weekdayFormatter.get()->format(now))),
        text(dayOfMonthText(now)).font(34, FontWeight::Semibold));
    // Negative spacing pulls the large day number up against the weekday heading.
    hero.alignment("leading").spacing(-2);
    return hero;
}

ViewNode makeUpNextSmallView(const WidgetCache& cache, platform::Instant now)
{
    ViewNode view = column(0);
    view.add(makeWidgetHeader(std::nullopt));
    if (auto next = cache.nextEvent(now)) {
        ViewNode titleBlock
            = stackOf(kind::vstack, text(next->title).font(14, FontWeight::Semibold).lineLimit(2),
                noteText(timeLine(*next, true), 10.5).lineLimit(1));
        ViewNode bar = makeAccentBar(eventColor(*next), 1);
        bar.alignment("leading");
        // The 10-point leading padding leaves room for the accent bar laid over the leading edge;
        // the vertical fixed size keeps the block at its ideal height, so a two-line title is not
        // cut.
        titleBlock.alignment("leading")
            .spacing(2)
            .padding(EdgeInsets{0, 10, 0, 0})
            .overlay(std::move(bar))
            .set("fixedSize", std::string("vertical"));
        view.add(spacer(6));
        view.add(makeCountdownPill(*next, now));
        view.add(spacer(6));
        view.add(std::move(titleBlock));
        view.add(spacer(5));
        // The Join button appears only when the join link is present and parses as a URL;
        // otherwise the title block ends the view.
        if (next->joinUrl && platform::URL::parse(*next->joinUrl))
            view.add(makeJoinButton(*next->joinUrl, false));
        return view;
    }
    view.add(spacer(4));
    view.add(makeDateHero(now));
    view.add(spacer(4));
    // Without a next event, at most two of today's all-day events are listed.
    auto allDay = cache.allDayToday(now);
    if (allDay.empty())
        view.add(noteText(emptyAllDayText(cache), 11));
    else
        addCards(view, allDay, 2);
    return view;
}

ViewNode makeUpNextMediumView(const WidgetCache& cache, platform::Instant now)
{
    ViewNode row = hstack();
    row.alignment("top").spacing(12);
    auto next = cache.nextEvent(now);
    if (next) {
        ViewNode hero = column(6);
        hero.add(makeHeroEvent(*next, now));
        hero.add(spacer(0));
        row.add(fillingColumn(std::move(hero)));
        row.add(divider());
        ViewNode later = column(5);
        later.add(makeDayHeading(localized("LATER TODAY")));
        // Up to two further events are asked for, with the hero's id passed along; an empty result
        // reads "Nothing else today".
        auto events = cache.upcoming(now, 2, next->id);
        if (events.empty())
            later.add(noteText(localized("Nothing else today"), 10.5));
        else
            addCards(later, events, 2);
        later.add(spacer(0));
        row.add(fillingColumn(std::move(later)));
    } else {
        row.add(makeDateHero(now));
        row.add(divider());
        ViewNode today = column(5);
        today.add(makeDayHeading(localized("TODAY")));
        auto allDay = cache.allDayToday(now);
        if (allDay.empty())
            today.add(noteText(emptyAllDayText(cache), 10.5));
        else
            addCards(today, allDay, 2);
        today.add(spacer(0));
        row.add(fillingColumn(std::move(today)));
    }
    ViewNode view = column(8);
    view.add(makeWidgetHeader(WidgetHeader::month(now)));
    view.add(std::move(row));
    // Only the fallback layout gets a trailing spacer, which takes the remaining height.
    if (!next)
        view.add(spacer(0));
    return view;
}

} // namespace calvora
