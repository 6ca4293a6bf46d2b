// The family views of the three widgets for given snapshots, read as their
// texts, cards and links.
#include "widgets/AgendaViews.h"
#include "widgets/MonthViews.h"
#include "widgets/UpNextViews.h"
#include "widgets/WidgetContent.h"

#include "Platform/UI/ViewDump.h"
#include "tests/widgets/WidgetFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using calvora::CachedEvent;
using calvora::WidgetCache;
using calvora::testing::at;
using calvora::testing::cardIds;
using calvora::testing::EventBuilder;
using calvora::testing::linkURLs;
using calvora::testing::snapshotOf;
using namespace platform::ui;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Wednesday 10 June 2026, 09:30 in Berlin.
class WidgetViewsTest : public ::testing::Test {
protected:
    // Pins the en_US locale and Berlin time zone so weekday names, headings and time ranges are
    // fixed.
    platform::ScopedDateEnvironment pinned{"en_US", "Europe/Berlin"};
    const double now = at("2026-06-10T09:30:00+02:00");

    // Returns the builder, not an event, so cases can chain optional fields before it converts to
    // CachedEvent.
    static EventBuilder meeting(std::string id, const char* start, const char* end)
    {
        return EventBuilder(std::move(id), start, end);
    }
    // All-day events are given as the UTC midnights of their first day and of the day after their
    // last.
    static EventBuilder allDay(std::string id, const char* day, const char* nextDay)
    {
        return EventBuilder(std::move(id), day, nextDay).allDay();
    }
    // Sets only the loaded Focus flag. Whether "Silenced by Focus" shows is then up to each view,
    // and it shows only when nothing else does.
    static WidgetCache silenced(WidgetCache cache)
    {
        cache.isSilencedByFocus = true;
        return cache;
    }
};

// --- Up Next ---

TEST_F(WidgetViewsTest, UpNextSmallShowsTheNextMeetingWithItsPillTimeAndJoinButton)
{
    // The all-day holiday never becomes the hero. The review began at 09:25 and runs until 10:00,
    // so at 09:30 it is current: its pill reads NOW in green. The long title is limited to two
    // lines. The links are the header's quick-add link, then the join button.
    auto cache = snapshotOf({
        allDay("holiday", "2026-06-10T00:00:00Z", "2026-06-11T00:00:00Z"),
        meeting("task", "2026-06-10T09:40:00+02:00", "2026-06-10T09:50:00+02:00").completedTask(),
        meeting("review", "2026-06-10T09:25:00+02:00", "2026-06-10T10:00:00+02:00")
            .title("Design review with a title long enough for three lines")
            .service("Meet")
            .join("https://meet.example/abc"),
    });
    auto view = calvora::makeUpNextSmallView(cache, now);
    const auto& event = cache.events[2];
    EXPECT_THAT(texts(view), ElementsAre("Calvora", "NOW", event.title, event.timeRange() + " \u00B7 Meet", "Join"));
    EXPECT_EQ(find(view, Match{.id = "countdown"})->foregroundValue, Paint::system("systemGreen"));
    EXPECT_EQ(find(view, Match{.text = event.title})->lineLimitValue, 2);
    EXPECT_THAT(linkURLs(view), ElementsAre("calvora://quick-add", "https://meet.example/abc"));
}

TEST_F(WidgetViewsTest, UpNextSmallWithoutAMeetingShowsTheDateAndTwoAllDayEvents)
{
    // With no meeting ahead, the view shows the weekday and day number, then at most two all-day
    // events covering today. "two" began yesterday and still counts; "three" is cut by the limit;
    // "tomorrow" is not today. There is no join button.
    auto cache = snapshotOf({
        meeting("past", "2026-06-10T08:00:00+02:00", "2026-06-10T09:00:00+02:00"),
        allDay("one", "2026-06-10T00:00:00Z", "2026-06-11T00:00:00Z"),
        allDay("two", "2026-06-09T00:00:00Z", "2026-06-12T00:00:00Z"),
        allDay("three", "2026-06-10T00:00:00Z", "2026-06-11T00:00:00Z"),
        allDay("tomorrow", "2026-06-11T00:00:00Z", "2026-06-12T00:00:00Z"),
    });
    auto view = calvora::makeUpNextSmallView(cache, now);
    EXPECT_THAT(texts(view), ElementsAre("Calvora", "WEDNESDAY", "10", "one", "All day", "two", "All day"));
    EXPECT_THAT(cardIds(view), ElementsAre("one", "two"));
    EXPECT_FALSE(find(view, Match{.id = "join"}));
}

// An empty snapshot reads "Nothing scheduled", or "Silenced by Focus" when the flag is set. The
// medium view adds the month status and a TODAY heading before the message.
TEST_F(WidgetViewsTest, UpNextEmptyTextsTellFocusSilencingApart)
{
    WidgetCache empty;
    EXPECT_THAT(texts(calvora::makeUpNextSmallView(empty, now)), ElementsAre("Calvora", "WEDNESDAY", "10", "Nothing scheduled"));
    EXPECT_THAT(texts(calvora::makeUpNextSmallView(silenced(empty), now)),
                ElementsAre("Calvora", "WEDNESDAY", "10", "Silenced by Focus"));
    EXPECT_THAT(texts(calvora::makeUpNextMediumView(silenced(empty), now)),
                ElementsAre("Calvora", "June 2026", "WEDNESDAY", "10", "TODAY", "Silenced by Focus"));
}

// The hero starts at 10:00, 30 minutes away, so its pill reads IN 30 MINS in every case. The LATER
// TODAY heading is always present, and even covers an event on the next day. The list skips any
// further entry of the hero and shows at most two cards, so "third" is dropped. "Nothing else
// today" appears only when no card is listed.
TEST_F(WidgetViewsTest, UpNextMediumListsLaterEventsButNotTheHeroAgain)
{
    auto hero = meeting("hero", "2026-06-10T10:00:00+02:00", "2026-06-10T11:00:00+02:00").join("https://meet.example/h");
    struct Case {
        const char* name;
        std::vector<CachedEvent> events;
        std::vector<std::string> cards;
        bool nothingElse;
    };
    const Case cases[] = {
        {"alone", {hero}, {}, true},
        {"tomorrow is listed under LATER TODAY",
         {hero, meeting("tomorrow", "2026-06-11T10:00:00+02:00", "2026-06-11T11:00:00+02:00")}, {"tomorrow"}, false},
        {"a second entry of the hero is not listed",
         {hero, hero, meeting("later", "2026-06-10T14:00:00+02:00", "2026-06-10T15:00:00+02:00"),
          allDay("day", "2026-06-10T00:00:00Z", "2026-06-11T00:00:00Z"),
          meeting("third", "2026-06-10T16:00:00+02:00", "2026-06-10T17:00:00+02:00")},
         {"later", "day"}, false},
    };
    for (const auto& c : cases) {
        auto view = calvora::makeUpNextMediumView(snapshotOf(c.events), now);
        auto all = texts(view);
        EXPECT_EQ(all[0], "Calvora") << c.name;
        EXPECT_EQ(all[1], "June 2026") << c.name;
        EXPECT_EQ(all[2], "IN 30 MINS") << c.name;
        EXPECT_THAT(all, ::testing::Contains("LATER TODAY")) << c.name;
        EXPECT_EQ(std::count(all.begin(), all.end(), "Nothing else today"), c.nothingElse ? 1 : 0) << c.name;
        EXPECT_EQ(cardIds(view), c.cards) << c.name;
        EXPECT_TRUE(find(view, Match{.id = "join"})) << c.name;
    }
    // With a meeting ahead the Focus text never shows.
    EXPECT_THAT(texts(calvora::makeUpNextMediumView(silenced(snapshotOf({hero})), now)),
                ::testing::Not(::testing::Contains("Silenced by Focus")));
}

// --- Agenda ---

TEST_F(WidgetViewsTest, AgendaMediumListsTwoEventsWithHeadingsWhereTheDayChanges)
{
    // These events all end at 23:00, so at 09:30 they are either running or ahead.
    auto today = [](std::string id, const char* start) {
        return meeting(std::move(id), start, "2026-06-10T23:00:00+02:00");
    };
    auto tomorrow = [](std::string id) {
        return meeting(std::move(id), "2026-06-11T10:00:00+02:00", "2026-06-11T11:00:00+02:00");
    };
    struct Case {
        const char* name;
        std::vector<CachedEvent> events;
        std::vector<std::string> list; // headings and card titles, in order
    };
    // The medium agenda lists at most two cards. The first group gets no heading when it is
    // today's, and a heading is added where the day changes. A group from an earlier day is headed
    // by day number and weekday, after which today's group is headed TODAY.
    const Case cases[] = {
        {"three today: two cards, no heading",
         {today("a", "2026-06-10T10:00:00+02:00"), today("b", "2026-06-10T11:00:00+02:00"),
          today("c", "2026-06-10T12:00:00+02:00")},
         {"a", "b"}},
        {"one today, two tomorrow",
         {today("a", "2026-06-10T10:00:00+02:00"), tomorrow("t1"), tomorrow("t2")}, {"a", "TOMORROW", "t1"}},
        {"nothing today, three tomorrow", {tomorrow("t1"), tomorrow("t2"), tomorrow("t3")}, {"TOMORROW", "t1", "t2"}},
        {"an all-day event that began yesterday comes first with its heading",
         {allDay("trip", "2026-06-09T00:00:00Z", "2026-06-12T00:00:00Z"), today("a", "2026-06-10T10:00:00+02:00")},
         {"9 TUESDAY", "trip", "TODAY", "a"}},
    };
    for (const auto& c : cases) {
        auto view = calvora::makeAgendaMediumView(snapshotOf(c.events), now);
        std::vector<std::string> list;
        // Drops the header, the date badge, time ranges (recognised by their en dash) and "All
        // day", leaving only headings and card titles in order.
        for (const auto& line : texts(view))
            if (line != "Calvora" && line != "June 2026" && line != "WED" && line != "10" &&
                line.find(" \u2013 ") == std::string::npos && line != "All day")
                list.push_back(line);
        EXPECT_EQ(list, c.list) << c.name;
    }
}

TEST_F(WidgetViewsTest, AgendaLargeShowsThreeDaysOfThreeEvents)
{
    std::vector<CachedEvent> events;
    // Five days of events: the 11th has five, every other day one. Each event's hour is "1"
    // followed by its index, so hours run from 10 to 14.
    for (int day = 10; day <= 14; ++day)
        for (int n = 0; n < (day == 11 ? 5 : 1); ++n) {
            auto start = "2026-06-" + std::to_string(day) + "T1" + std::to_string(n) + ":00:00+02:00";
            auto end = "2026-06-" + std::to_string(day) + "T1" + std::to_string(n) + ":30:00+02:00";
            events.push_back(EventBuilder("d" + std::to_string(day) + "e" + std::to_string(n), start, end));
        }
    // The large agenda shows three days and at most three cards per day. The 11th is cut to three,
    // and the 13th and 14th do not appear. The third day's heading reads as day number and
    // weekday.
    auto view = calvora::makeAgendaLargeView(snapshotOf(events), now);
    std::vector<std::string> headings;
    // Headings are the text nodes carrying padding. Card texts carry none.
    for (const auto* node : findAll(view, [](const ViewNode& n) { return n.kind == kind::text && n.paddingValue; }))
        headings.push_back(node->text);
    EXPECT_THAT(headings, ElementsAre("TODAY", "TOMORROW", "12 FRIDAY"));
    EXPECT_THAT(cardIds(view), ElementsAre("d10e0", "d11e0", "d11e1", "d11e2", "d12e0"));
    // The path walks down the card to its title text, which is semibold at 12.5 in the large
    // agenda.
    EXPECT_EQ(find(view, Match{.id = "event:d10e0"})->children[0].children[0].children[0].children[0].fontValue,
              (Font{12.5, FontWeight::Semibold}));
}

TEST_F(WidgetViewsTest, AgendaEmptyStatesNameTheFocusOrTheEmptyDays)
{
    struct Case {
        bool large;
        bool silenced;
        const char* message;
        const char* icon;
    };
    for (const auto& c : {Case{false, false, "Nothing left today", "calendar"},
                          Case{false, true, "Silenced by Focus", "moon.fill"},
                          Case{true, false, "Nothing in the next few days", "calendar"},
                          Case{true, true, "Silenced by Focus", "moon.fill"}}) {
        // The only event ended before now, so the snapshot is not empty yet leaves nothing to
        // show. The message then depends on family and flag, and the icon becomes the moon when
        // Focus silenced the widget.
        WidgetCache cache = snapshotOf({meeting("past", "2026-06-10T08:00:00+02:00", "2026-06-10T09:00:00+02:00")});
        cache.isSilencedByFocus = c.silenced;
        auto view = c.large ? calvora::makeAgendaLargeView(cache, now) : calvora::makeAgendaMediumView(cache, now);
        EXPECT_THAT(texts(view), ::testing::Contains(c.message)) << c.message;
        EXPECT_TRUE(find(view, Match{.symbol = c.icon})) << c.icon;
        EXPECT_THAT(cardIds(view), IsEmpty());
    }
}

// --- Month ---

TEST_F(WidgetViewsTest, MonthViewsListTodaysFirstTwoEvents)
{
    // Month views list today's events, at most two: the all-day holiday first, then the overnight
    // meeting that began yesterday and runs until 10:30. The noon meeting is cut by the limit, and
    // tomorrow's is not today.
    auto cache = snapshotOf({
        meeting("tomorrow", "2026-06-11T10:00:00+02:00", "2026-06-11T11:00:00+02:00"),
        meeting("overnight", "2026-06-09T22:00:00+02:00", "2026-06-10T10:30:00+02:00"),
        meeting("noon", "2026-06-10T12:00:00+02:00", "2026-06-10T13:00:00+02:00"),
        allDay("holiday", "2026-06-10T00:00:00Z", "2026-06-11T00:00:00Z"),
    });
    for (bool large : {false, true}) {
        auto view = large ? calvora::makeMonthLargeView(cache, now) : calvora::makeMonthMediumView(cache, now);
        EXPECT_THAT(cardIds(view), ElementsAre("holiday", "overnight")) << large;
        EXPECT_THAT(texts(view), ::testing::Contains("TODAY"));
        EXPECT_TRUE(find(view, Match{.id = "day:2026-06-10"})) << "the grid is drawn";
    }
    // The large heading is today's whatever the hour.
    EXPECT_THAT(texts(calvora::makeMonthLargeView(cache, at("2026-06-10T23:59:00+02:00"))), ::testing::Contains("TODAY"));
}

TEST_F(WidgetViewsTest, MonthViewsSayWhyTodayIsEmptyAndStillDrawTheGrid)
{
    // With nothing today the list says so, while the grid still draws every day, including
    // tomorrow's cell.
    auto cache = snapshotOf({meeting("tomorrow", "2026-06-11T10:00:00+02:00", "2026-06-11T11:00:00+02:00")});
    for (bool large : {false, true}) {
        auto view = large ? calvora::makeMonthLargeView(cache, now) : calvora::makeMonthMediumView(cache, now);
        EXPECT_THAT(texts(view), ::testing::Contains("Nothing left today"));
        EXPECT_TRUE(find(view, Match{.id = "day:2026-06-11"}));
        auto quiet = large ? calvora::makeMonthLargeView(silenced(WidgetCache()), now)
                           : calvora::makeMonthMediumView(silenced(WidgetCache()), now);
        EXPECT_THAT(texts(quiet), ::testing::Contains("Silenced by Focus"));
    }
}

TEST_F(WidgetViewsTest, MonthGridSizesDifferByFamily)
{
    WidgetCache cache;
    auto numberSize = [&](const ViewNode& view) { return find(view, Match{.text = "10"})->fontValue->size; };
    // The medium grid draws day numbers at 8.5, the large one at 11.
    EXPECT_EQ(numberSize(calvora::makeMonthMediumView(cache, now)), 8.5);
    EXPECT_EQ(numberSize(calvora::makeMonthLargeView(cache, now)), 11);
}

// --- The content switch and the container ---

TEST_F(WidgetViewsTest, EachFamilyGetsItsViewInsideTheContainer)
{
    // An entry with an empty snapshot, so each case compares the container's child against the
    // view built directly from that same snapshot.
    calvora::CacheEntry entry{now, std::make_shared<const WidgetCache>()};
    using calvora::WidgetFamily;
    struct Case {
        const calvora::WidgetDefinition& widget;
        WidgetFamily family;
        ViewNode expected;
    };
    const WidgetCache& cache = *entry.cache;
    // Some families reuse another family's view: a large Up Next uses the medium view, a small
    // Agenda uses the medium agenda, and a small Month uses the medium month.
    const Case cases[] = {
        {calvora::UpNextWidget(), WidgetFamily::small, calvora::makeUpNextSmallView(cache, now)},
        {calvora::UpNextWidget(), WidgetFamily::medium, calvora::makeUpNextMediumView(cache, now)},
        {calvora::UpNextWidget(), WidgetFamily::large, calvora::makeUpNextMediumView(cache, now)},
        {calvora::AgendaWidget(), WidgetFamily::small, calvora::makeAgendaMediumView(cache, now)},
        {calvora::AgendaWidget(), WidgetFamily::medium, calvora::makeAgendaMediumView(cache, now)},
        {calvora::AgendaWidget(), WidgetFamily::large, calvora::makeAgendaLargeView(cache, now)},
        {calvora::MonthWidget(), WidgetFamily::small, calvora::makeMonthMediumView(cache, now)},
        {calvora::MonthWidget(), WidgetFamily::medium, calvora::makeMonthMediumView(cache, now)},
        {calvora::MonthWidget(), WidgetFamily::large, calvora::makeMonthLargeView(cache, now)},
    };
    for (const auto& c : cases) {
        // The container wraps exactly one child and compares it by dump. It always sets the app
        // link as widgetURL, and that link comes first in widgetLinks.
        auto view = calvora::makeWidgetEntryView(c.widget, c.family, entry);
        ASSERT_EQ(view.children.size(), 1u);
        EXPECT_EQ(dump(view.children[0]), dump(c.expected)) << c.widget.kind << " " << calvora::familyName(c.family);
        EXPECT_EQ(view.string("widgetURL"), "calvora://open");
        EXPECT_EQ(calvora::widgetLinks(view).front(), "calvora://open");
    }
}

// A tap on something that is not a link, such as the pill, opens the container's widgetURL. A tap
// on a card title opens only that card's link. The header's quick-add symbol opens quick add, and
// the recorded order matches the click order.
TEST_F(WidgetViewsTest, ATapOutsideTheLinksOpensTheAppAndOnACardOnlyTheCardsLink)
{
    auto& workspace = calvora::testing::recordingWorkspace();
    calvora::CacheEntry entry{now, std::make_shared<const WidgetCache>(snapshotOf(
                                       {meeting("next", "2026-06-10T10:00:00+02:00", "2026-06-10T11:00:00+02:00"),
                                        meeting("later", "2026-06-10T12:00:00+02:00", "2026-06-10T13:00:00+02:00")
                                            .open("https://calendar.example/later")}))};
    auto view = calvora::makeWidgetEntryView(calvora::UpNextWidget(), calvora::WidgetFamily::medium, entry);
    ASSERT_TRUE(click(view, Match{.text = "IN 30 MINS"}));
    ASSERT_TRUE(click(view, Match{.text = "later"}));
    ASSERT_TRUE(click(view, Match{.symbol = "calendar.badge.plus"}));
    EXPECT_THAT(workspace.openedURLs(),
                ElementsAre("calvora://open", "https://calendar.example/later", "calvora://quick-add"));
}

} // namespace
