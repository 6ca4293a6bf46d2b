/*
 * Matches a widget's calendar choices against the snapshot. Entities come from the snapshot's
 * calendars, with ids of the form account, bar, calendar, which calendarRef splits back apart. The
 * intent offers those entities minus the snapshot's hidden calendars. showing narrows a snapshot
 * to a selection and to the Focus-silenced calendars, filters events and density dots, and decides
 * whether an empty result is due to Focus.
 */
#include "widgets/CalendarSelection.h"

#include "app-intents-extension/Sources/CalendarDot/CalendarDot.h"
#include "Platform/Localization.h"

#include <algorithm>
#include <unordered_set>

namespace calvora {

std::string WidgetCalendarEntity::typeDisplayName()
{
    return platform::localization::localized("Calendar");
}

std::string CalendarSelectionIntent::title()
{
    return platform::localization::localized("Choose Calendars");
}

std::string CalendarSelectionIntent::calendarsTitle()
{
    return platform::localization::localized("Calendars");
}

namespace {

using RefSet = std::unordered_set<CalendarRef>;

// The calendars a selection leaves out: every snapshot calendar not selected.
// Absent selection: none. Calendars only events name are never hidden here.
RefSet hiddenFor(const WidgetCache& cache, const std::optional<std::vector<WidgetCalendarEntity>>& selection)
{
    RefSet hidden;
    if (!selection)
        return hidden;
    RefSet selected;
    for (const auto& entity : *selection)
        if (auto ref = calendarRef(entity.id))
            selected.insert(std::move(*ref));
    for (const auto& calendar : cache.calendars)
        if (!selected.contains(calendar.ref()))
            hidden.insert(calendar.ref());
    return hidden;
}

// Every calendar of the event is hidden. Callers keep events without calendars.
bool isHiddenEverywhere(const CachedEvent& event, const RefSet& hidden)
{
    // all_of is true for an event with no calendars, which is why isShown checks for that case
    // first.
    return std::all_of(event.calendarIds.begin(), event.calendarIds.end(), [&](const std::string& id) {
        // Calendar ids are paired with the event's account, so the same calendar id under another
        // account counts as a different calendar.
        return hidden.contains(CalendarRef{event.accountId, id});
    });
}

bool isShown(const CachedEvent& event, const RefSet& hidden)
{
    return event.calendarIds.empty() || !isHiddenEverywhere(event, hidden);
}

} // namespace

platform::DisplayRepresentation WidgetCalendarEntity::displayRepresentation() const
{
    return {name, detail, CalendarDot::png(colorHex, 48, 1.0), false};
}

std::optional<CalendarRef> calendarRef(std::string_view entityId)
{
    // Splits at the first bar: "a|b|c" gives account "a" and calendar "b|c".
    auto bar = entityId.find('|');
    if (bar == std::string_view::npos)
        return std::nullopt;
    return CalendarRef{std::string(entityId.substr(0, bar)), std::string(entityId.substr(bar + 1))};
}

WidgetCalendarQuery::WidgetCalendarQuery() : load_([] { return WidgetCache::load(); }) {}

std::vector<WidgetCalendarEntity> WidgetCalendarQuery::loadEntities() const
{
    WidgetCache cache = load_();
    std::unordered_set<std::string> accounts;
    for (const auto& calendar : cache.calendars)
        accounts.insert(calendar.accountId);
    // Names carry the account only when the calendars come from at least two distinct accounts.
    const bool prefixAccount = accounts.size() >= 2;

    std::vector<WidgetCalendarEntity> entities;
    entities.reserve(cache.calendars.size());
    for (const auto& calendar : cache.calendars)
        entities.push_back({calendar.accountId + "|" + calendar.calendarId,
                            prefixAccount ? calendar.accountName + " \u00B7 " + calendar.name : calendar.name,
                            calendar.accountName, calendar.colorHex});
    return entities;
}

std::vector<WidgetCalendarEntity> WidgetCalendarQuery::entities(const std::vector<std::string>& identifiers) const
{
    // Results follow the snapshot's order, not the order of the identifiers; unknown ids are
    // dropped and repeated ones count once.
    std::unordered_set<std::string> wanted(identifiers.begin(), identifiers.end());
    std::vector<WidgetCalendarEntity> found;
    for (auto& entity : loadEntities())
        if (wanted.contains(entity.id))
            found.push_back(std::move(entity));
    return found;
}

CalendarSelectionIntent::CalendarSelectionIntent() : CalendarSelectionIntent([] { return WidgetCache::load(); }) {}

CalendarSelectionIntent::CalendarSelectionIntent(const SnapshotLoader& load)
{
    // The hidden calendars and the entities each read the snapshot, as two
    // requests would.
    const WidgetCache cache = load();
    RefSet hostHidden(cache.hiddenCalendars.begin(), cache.hiddenCalendars.end());
    std::vector<WidgetCalendarEntity> kept;
    for (auto& entity : WidgetCalendarQuery(load).loadEntities()) {
        auto ref = calendarRef(entity.id);
        // An entity whose id does not parse is kept.
        if (!ref || !hostHidden.contains(*ref))
            kept.push_back(std::move(entity));
    }
    calendars = std::move(kept);
}

WidgetCache showing(const WidgetCache& cache, const std::optional<std::vector<WidgetCalendarEntity>>& selection)
{
    const RefSet selectionHidden = hiddenFor(cache, selection);
    RefSet hidden = selectionHidden;
    if (cache.silencedCalendars)
        hidden.insert(cache.silencedCalendars->begin(), cache.silencedCalendars->end());
    // With nothing to hide, the snapshot is returned as it is, its Focus flag included.
    if (hidden.empty())
        return cache;

    WidgetCache result;
    result.updatedAt = cache.updatedAt;
    result.calendars = cache.calendars;
    result.hiddenCalendars = cache.hiddenCalendars;
    result.activeAccountId = cache.activeAccountId;
    result.isFocusActive = cache.isFocusActive;
    result.silencedCalendars = cache.silencedCalendars;
    result.isSilencedByFocus = cache.isSilencedByFocus;

    for (const auto& event : cache.events)
        if (isShown(event, hidden))
            result.events.push_back(event);
    // Dots are filtered by their calendar, and a day left with no dots is dropped entirely.
    for (const auto& [day, dots] : cache.densityDots) {
        std::vector<CachedDot> kept;
        for (const auto& dot : dots)
            if (!hidden.contains(dot.ref()))
                kept.push_back(dot);
        if (!kept.empty())
            result.densityDots.emplace(day, std::move(kept));
    }

    // Told apart for the widget's empty message: the Focus filter silenced
    // everything, or the widget's own selection left nothing.
    const bool focusSilences = cache.isFocusActive.value_or(false) && cache.silencedCalendars &&
                               !cache.silencedCalendars->empty();
    // The flag is recomputed only when Focus is active with silenced calendars and nothing is
    // left. It is then set if some event would have passed the selection alone; otherwise the
    // copied flag stands.
    if (focusSilences && result.events.empty())
        result.isSilencedByFocus =
            std::any_of(cache.events.begin(), cache.events.end(),
                        [&](const CachedEvent& event) { return isShown(event, selectionHidden); });
    return result;
}

} // namespace calvora
