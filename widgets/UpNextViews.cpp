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
    for (size_t i = 0; i < events.size() && i < count; ++i)
        column.add(makeEventCard(events[i], false, 11.5));
}

std::string emptyAllDayText(const WidgetCache& cache)
{
    return localized(cache.isSilencedByFocus ? "Silenced by Focus" : "Nothing scheduled");
}

// The upcoming events other than the hero, in snapshot order, at most `count`.
std::vector<CachedEvent> laterEvents(const WidgetCache& cache, const CachedEvent& next, platform::Instant now,
                                     size_t count)
{
    std::vector<CachedEvent> later;
    for (auto& event : cache.upcoming(now)) {
        if (later.size() == count)
            break;
        if (event.id != next.id)
            later.push_back(std::move(event));
    }
    return later;
}

ViewNode fillingColumn(ViewNode column)
{
    return column.frame(Frame{.maxWidth = kInfinity, .alignment = "leading"});
}

} // namespace

ViewNode makeDateHero(platform::Instant now)
{
    return vstack({makeDayHeading(platform::text::uppercased(weekdayFormatter.get()->format(now))),
                   text(dayOfMonthText(now)).font(34, FontWeight::Semibold)})
        .alignment("leading")
        .spacing(-2);
}

ViewNode makeUpNextSmallView(const WidgetCache& cache, platform::Instant now)
{
    ViewNode view = vstack({makeWidgetHeader(std::nullopt)}).alignment("leading").spacing(0);
    if (auto next = cache.nextEvent(now)) {
        ViewNode titleBlock = vstack({text(next->title).font(14, FontWeight::Semibold).lineLimit(2),
                                      noteText(timeLine(*next, true), 10.5).lineLimit(1)})
                                  .alignment("leading")
                                  .spacing(2);
        titleBlock.padding(EdgeInsets{0, 10, 0, 0})
            .overlay(makeAccentBar(eventColor(*next), 1).alignment("leading"))
            .set("fixedSize", std::string("vertical"));
        view.add(spacer(6));
        view.add(makeCountdownPill(*next, now));
        view.add(spacer(6));
        view.add(std::move(titleBlock));
        view.add(spacer(5));
        if (next->joinUrl && platform::URL::parse(*next->joinUrl))
            view.add(makeJoinButton(*next->joinUrl, false));
        return view;
    }
    view.add(spacer(4));
    view.add(makeDateHero(now));
    view.add(spacer(4));
    auto allDay = cache.allDayToday(now);
    if (allDay.empty())
        view.add(noteText(emptyAllDayText(cache), 11));
    else
        addCards(view, allDay, 2);
    return view;
}

ViewNode makeUpNextMediumView(const WidgetCache& cache, platform::Instant now)
{
    ViewNode row = hstack().alignment("top").spacing(12);
    auto next = cache.nextEvent(now);
    if (next) {
        row.add(fillingColumn(vstack({makeHeroEvent(*next, now), spacer(0)}).alignment("leading").spacing(6)));
        row.add(divider());
        ViewNode later = vstack({makeDayHeading(localized("LATER TODAY"))}).alignment("leading").spacing(5);
        auto events = laterEvents(cache, *next, now, 2);
        if (events.empty())
            later.add(noteText(localized("Nothing else today"), 10.5));
        else
            addCards(later, events, 2);
        later.add(spacer(0));
        row.add(fillingColumn(std::move(later)));
    } else {
        row.add(makeDateHero(now));
        row.add(divider());
        ViewNode today = vstack({makeDayHeading(localized("TODAY"))}).alignment("leading").spacing(5);
        auto allDay = cache.allDayToday(now);
        if (allDay.empty())
            today.add(noteText(emptyAllDayText(cache), 10.5));
        else
            addCards(today, allDay, 2);
        today.add(spacer(0));
        row.add(fillingColumn(std::move(today)));
    }
    ViewNode view = vstack({makeWidgetHeader(WidgetHeader::month(now)), std::move(row)})
                        .alignment("leading")
                        .spacing(8);
    if (!next)
        view.add(spacer(0));
    return view;
}

} // namespace calvora
