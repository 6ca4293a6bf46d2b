/*
 * Tests how widget calendar selection turns a cached snapshot into pickable calendar entities, and
 * how a snapshot is narrowed to the chosen calendars. Each query and intent is built from a
 * SnapshotLoader closure that returns a fixed WidgetCache, so every test controls exactly what is
 * loaded. Entity ids join the account id and the calendar id with a bar, and calendarRef splits
 * them back. The parameterised Showing suite runs calvora::showing over one snapshot with
 * different selections, silenced lists and Focus states. It checks which events and density dots
 * survive, and when the Focus-silenced flag comes out set.
 */
#include "widgets/CalendarSelection.h"

#include "Platform/DateEnvironment.h"
#include "Platform/Localization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using calvora::CachedCalendar;
using calvora::CachedDot;
using calvora::CachedEvent;
using calvora::CalendarRef;
using calvora::CalendarSelectionIntent;
using calvora::WidgetCache;
using calvora::WidgetCalendarEntity;
using calvora::WidgetCalendarQuery;
using ::testing::ElementsAre;

// Every calendar gets the same colour "#1A2B3C", so entity expectations can spell the colour out
// without a per-calendar table.
CachedCalendar calendar(std::string account, std::string id, std::string accountName, std::string name)
{
    return {std::move(account), std::move(id), std::move(accountName), std::move(name), "#1A2B3C"};
}

// The title is copied from the already-moved id, so each event's title equals its id and view-free
// checks can use either.
CachedEvent event(std::string id, std::string account, std::vector<std::string> calendars)
{
    CachedEvent e;
    e.id = std::move(id);
    e.accountId = std::move(account);
    e.calendarIds = std::move(calendars);
    e.title = e.id;
    return e;
}

// Reduces entities to their ids so ElementsAre can check order and duplicates.
std::vector<std::string> ids(const std::vector<WidgetCalendarEntity>& entities)
{
    std::vector<std::string> out;
    for (const auto& entity : entities)
        out.push_back(entity.id);
    return out;
}

// The lambda captures the cache by value, so each load returns the snapshot as it was when the
// loader was made. Later edits to the caller's cache, as in the push_back below, need a fresh
// serving() call.
calvora::SnapshotLoader serving(WidgetCache cache)
{
    return [cache] { return cache; };
}

// With a single account in the snapshot the entity name is the calendar name alone. Once two
// accounts appear, every name becomes "account · calendar", while detail keeps just the account
// name.
TEST(WidgetCalendarEntities, NameCalendarsAloneForOneAccountAndWithTheAccountForSeveral)
{
    WidgetCache cache;
    cache.calendars = {calendar("w", "team", "Work", "Team"), calendar("w", "home", "Work", "Home")};
    auto one = WidgetCalendarQuery(serving(cache)).loadEntities();
    EXPECT_EQ(one, (std::vector<WidgetCalendarEntity>{{"w|team", "Team", "Work", "#1A2B3C"},
                                                      {"w|home", "Home", "Work", "#1A2B3C"}}));

    // Adding a calendar of a second account switches all three names to the prefixed form,
    // including those of the first account.
    cache.calendars.push_back(calendar("p", "family", "Private", "Family"));
    auto several = WidgetCalendarQuery(serving(cache)).loadEntities();
    ASSERT_EQ(several.size(), 3u);
    EXPECT_EQ(several[0].name, "Work \u00B7 Team");
    EXPECT_EQ(several[1].name, "Work \u00B7 Home");
    EXPECT_EQ(several[2].name, "Private \u00B7 Family");
    EXPECT_EQ(several[2].detail, "Private");
}

// Duplicates in the snapshot are kept, and suggestedEntities equals allEntities. entities(ids)
// walks the snapshot rather than the request: asking for c2, c1, an unknown id and c2 again yields
// c1, c2, c1. That is each snapshot entry whose id was asked for, once, in snapshot order.
TEST(WidgetCalendarEntities, KeepTheSnapshotsOrderAndDuplicates)
{
    WidgetCache cache;
    cache.calendars = {calendar("a", "c1", "A", "One"), calendar("a", "c2", "A", "Two"),
                       calendar("a", "c1", "A", "One again")};
    WidgetCalendarQuery query(serving(cache));
    EXPECT_THAT(ids(query.allEntities()), ElementsAre("a|c1", "a|c2", "a|c1"));
    EXPECT_EQ(query.suggestedEntities(), query.allEntities());
    EXPECT_THAT(ids(query.entities({"a|c2", "a|c1", "x|none", "a|c2"})), ElementsAre("a|c1", "a|c2", "a|c1"));
}

// An empty snapshot yields no entities, and a lookup by a well-formed id also comes back empty.
TEST(WidgetCalendarEntities, WithoutASnapshotThereIsNothingToPick)
{
    WidgetCalendarQuery query(serving(WidgetCache::empty()));
    EXPECT_TRUE(query.loadEntities().empty());
    EXPECT_TRUE(query.entities({"a|c1"}).empty());
}

// The split happens at the first bar only: "a|b|c" gives account "a" and calendar "b|c". Either
// side may be empty. A string with no bar gives an empty result that tests false.
TEST(WidgetCalendarEntities, IdsReadBackAtTheFirstBar)
{
    EXPECT_EQ(calvora::calendarRef("a|b|c"), (CalendarRef{"a", "b|c"}));
    EXPECT_EQ(calvora::calendarRef("|c"), (CalendarRef{"", "c"}));
    EXPECT_EQ(calvora::calendarRef("a|"), (CalendarRef{"a", ""}));
    EXPECT_FALSE(calvora::calendarRef("abc"));
}

// The image holds PNG bytes, and imageIsTemplate is false so the dot keeps its own colour rather
// than being tinted.
TEST(WidgetCalendarEntities, ShowTitleDetailAndA48PixelColourDot)
{
    WidgetCalendarEntity entity{"w|team", "Team", "Work", "#FF0000"};
    auto shown = entity.displayRepresentation();
    EXPECT_EQ(shown.title, "Team");
    EXPECT_EQ(shown.subtitle, "Work");
    EXPECT_FALSE(shown.imageIsTemplate);
    ASSERT_TRUE(shown.image);
    const auto& png = *shown.image;
    ASSERT_GE(png.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell "PNG", which is enough to tell the image is
    // PNG-encoded.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // Reads a big-endian 32-bit value. IHDR stores width at offset 16 and height at offset 20.
    auto be32 = [&](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    EXPECT_EQ(be32(16), 48); // IHDR width
    EXPECT_EQ(be32(20), 48); // IHDR height
}

// The German locale makes the lookup use the installed "de" table. Each text is keyed by its
// English form.
TEST(CalendarSelectionIntent, TextsGoThroughTheLocalizationLookup)
{
    platform::ScopedDateEnvironment german{"de_DE", "Europe/Berlin"};
    platform::localization::setTable(
        "de", {{"Calendar", "Kalender"}, {"Choose Calendars", "Kalender wählen"}, {"Calendars", "Kalenderliste"}});
    EXPECT_EQ(WidgetCalendarEntity::typeDisplayName(), "Kalender");
    EXPECT_EQ(CalendarSelectionIntent::title(), "Kalender wählen");
    EXPECT_EQ(CalendarSelectionIntent::calendarsTitle(), "Kalenderliste");
    // With the tables removed, the lookup falls back to the English key itself.
    platform::localization::removeAllTables();
    EXPECT_EQ(CalendarSelectionIntent::title(), "Choose Calendars");
}

// The intent starts with every snapshot calendar except those the host hides, in snapshot order. A
// hidden ref that names no snapshot calendar, such as other|q, has no effect.
TEST(CalendarSelectionIntent, StartsWithEveryCalendarTheHostDoesNotHide)
{
    WidgetCache cache;
    cache.calendars = {calendar("w", "x", "Work", "X"), calendar("w", "y", "Work", "Y"),
                       calendar("p", "z", "Private", "Z")};
    cache.hiddenCalendars = {{"w", "x"}, {"other", "q"}};
    CalendarSelectionIntent intent(serving(cache));
    ASSERT_TRUE(intent.calendars);
    EXPECT_THAT(ids(*intent.calendars), ElementsAre("w|y", "p|z"));
}

// calendars is optional. An empty snapshot gives an engaged but empty list, so the parameter is
// never left unset.
TEST(CalendarSelectionIntent, WithoutASnapshotStartsWithAnEmptyListNotAnAbsentOne)
{
    CalendarSelectionIntent intent(serving(WidgetCache::empty()));
    ASSERT_TRUE(intent.calendars);
    EXPECT_TRUE(intent.calendars->empty());
}

// showing(): one snapshot, many selections and Focus states.
struct ShowingCase {
    std::string name;
    std::vector<CachedEvent> events;
    // Absent means no selection was made and nothing is narrowed. An empty list means every
    // snapshot calendar was deselected.
    std::optional<std::vector<std::string>> selection; // entity ids
    // The calendars Focus silences. Absent and empty both silence nothing.
    std::optional<std::vector<CalendarRef>> silenced;
    std::optional<bool> focusActive;
    // The isSilencedByFocus value already stored in the snapshot before showing() runs.
    bool loadedFlag;
    std::vector<std::string> expectedEvents;
    // Built from surviving dots only, so a day whose dots are all removed simply has no key. The
    // comparison therefore cannot tell a removed day from one left with an empty list.
    std::map<std::string, std::vector<std::string>> expectedDots; // day → calendar ids
    bool expectedFlag;
};

// Lets gtest print a failing parameter as its case name instead of a raw byte dump.
void PrintTo(const ShowingCase& c, std::ostream* os) { *os << c.name; }

class Showing : public ::testing::TestWithParam<ShowingCase> {};

// Calendars X and Y of account w and Z of account p; Q is named by an event only.
const std::vector<CachedEvent> kMixed = {event("inX", "w", {"x"}), event("inXY", "w", {"x", "y"}),
                                         event("none", "w", {}), event("inZ", "p", {"z"}),
                                         event("inQ", "w", {"q"})};
// Both events lie only in calendar x, so silencing x alone leaves no events.
const std::vector<CachedEvent> kOnlyX = {event("x1", "w", {"x"}), event("x2", "w", {"x"})};
// The dots as loaded, unfiltered, keyed by day with their calendar ids in order.
const std::map<std::string, std::vector<std::string>> kAllDots = {
    {"2026-12-13", {"x", "y"}}, {"2026-12-14", {"x"}}, {"2026-12-15", {"z"}}};
const std::vector<CalendarRef> kSilenceX = {{"w", "x"}};

// Every case shares one snapshot: calendars x, y and z, host-hidden y, and dots for x, y and z.
// Host hiding is never applied by showing(); only the selection and the silenced list remove
// anything. Events with no calendar, or only calendars outside the snapshot (q), are always kept.
// An event stays whole while any one of its calendars shows. The silenced list applies whether or
// not Focus is active. With Focus active, the flag comes out true when silencing alone emptied the
// events. When the selection already hid them, it stays false. With Focus inactive or absent, the
// loaded flag passes through.
TEST_P(Showing, NarrowsEventsAndDotsAndTellsFocusSilencingApart)
{
    const ShowingCase& c = GetParam();
    WidgetCache cache;
    cache.updatedAt = 42;
    cache.calendars = {calendar("w", "x", "Work", "X"), calendar("w", "y", "Work", "Y"),
                       calendar("p", "z", "Private", "Z")};
    cache.hiddenCalendars = {{"w", "y"}};
    cache.activeAccountId = "w";
    cache.events = c.events;
    cache.densityDots = {{"2026-12-13", {{"w", "x", "#1"}, {"w", "y", "#2"}}},
                         {"2026-12-14", {{"w", "x", "#1"}}},
                         {"2026-12-15", {{"p", "z", "#3"}}}};
    cache.silencedCalendars = c.silenced;
    cache.isFocusActive = c.focusActive;
    cache.isSilencedByFocus = c.loadedFlag;

    std::optional<std::vector<WidgetCalendarEntity>> selection;
    if (c.selection) {
        selection.emplace();
        for (const auto& id : *c.selection)
            selection->push_back({id, id, "", "#000000"});
    }
    // The copy lets the test prove that showing() returns a new snapshot and leaves its argument
    // untouched.
    const WidgetCache before = cache;
    WidgetCache shown = calvora::showing(cache, selection);

    EXPECT_EQ(cache, before) << "the receiver is not changed";
    std::vector<std::string> eventIds;
    for (const auto& e : shown.events)
        eventIds.push_back(e.id);
    EXPECT_EQ(eventIds, c.expectedEvents);
    std::map<std::string, std::vector<std::string>> dots;
    for (const auto& [day, list] : shown.densityDots)
        for (const auto& dot : list)
            dots[day].push_back(dot.calendarId);
    EXPECT_EQ(dots, c.expectedDots);
    EXPECT_EQ(shown.isSilencedByFocus, c.expectedFlag);
    // Everything else is carried over.
    EXPECT_EQ(shown.updatedAt, 42);
    EXPECT_EQ(shown.calendars, cache.calendars);
    EXPECT_EQ(shown.hiddenCalendars, cache.hiddenCalendars);
    EXPECT_EQ(shown.activeAccountId, "w");
    EXPECT_EQ(shown.isFocusActive, c.focusActive);
    EXPECT_EQ(shown.silencedCalendars, c.silenced);
}

// The name generator turns each case name into the test name, so names must stay valid gtest
// identifiers and unique.
INSTANTIATE_TEST_SUITE_P(Table, Showing, ::testing::Values(
    ShowingCase{"absentSelectionShowsAllEvenWithHostHiddenCalendars", kMixed, std::nullopt, std::nullopt,
                std::nullopt, false, {"inX", "inXY", "none", "inZ", "inQ"}, kAllDots, false},
    ShowingCase{"absentSelectionKeepsALoadedFlag", kMixed, std::nullopt, std::nullopt, true, true,
                {"inX", "inXY", "none", "inZ", "inQ"}, kAllDots, true},
    ShowingCase{"emptySelectionHidesEverySnapshotCalendar", kMixed, std::vector<std::string>{},
                std::nullopt, std::nullopt, false, {"none", "inQ"}, {}, false},
    ShowingCase{"anEventStaysWholeWhileOneOfItsCalendarsShows", kMixed,
                std::vector<std::string>{"w|y", "bogus"}, std::nullopt, std::nullopt, false,
                {"inXY", "none", "inQ"}, {{"2026-12-13", {"y"}}}, false},
    ShowingCase{"silencedCalendarsAreHiddenWithoutASelection", kMixed, std::nullopt, kSilenceX, true, false,
                {"inXY", "none", "inZ", "inQ"}, {{"2026-12-13", {"y"}}, {"2026-12-15", {"z"}}}, false},
    ShowingCase{"focusAloneEmptiedTheWidget", kOnlyX, std::nullopt, kSilenceX, true, false, {},
                {{"2026-12-13", {"y"}}, {"2026-12-15", {"z"}}}, true},
    ShowingCase{"selectionAlsoHidesTheSilencedCalendar", kOnlyX, std::vector<std::string>{"p|z"}, kSilenceX,
                true, false, {}, {{"2026-12-15", {"z"}}}, false},
    ShowingCase{"focusInactiveKeepsTheLoadedFlag", kOnlyX, std::nullopt, kSilenceX, false, false, {},
                {{"2026-12-13", {"y"}}, {"2026-12-15", {"z"}}}, false},
    ShowingCase{"focusAbsentKeepsTheLoadedFlag", kOnlyX, std::nullopt, kSilenceX, std::nullopt, true, {},
                {{"2026-12-13", {"y"}}, {"2026-12-15", {"z"}}}, true},
    ShowingCase{"emptySilencedListSilencesNothing", kOnlyX, std::nullopt, std::vector<CalendarRef>{}, true,
                false, {"x1", "x2"}, kAllDots, false}),
    [](const auto& info) { return info.param.name; });

} // namespace
