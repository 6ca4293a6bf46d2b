/*
 * Tests the widget building blocks one at a time: the countdown pill, event cards, the hero event
 * with its join button, the header, the empty state, and link clicks. Events come from
 * EventBuilder, given as wall-clock times with their offsets. The fixture pins the en_US locale
 * and Berlin time zone, so formatted times and month names are fixed. Each block is checked by
 * reading the returned view tree back through find, texts and click.
 */
#include "widgets/WidgetBlocks.h"

#include "CalvoraHelperLib/Widgets/WidgetFormat.h"
#include "tests/widgets/WidgetFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using calvora::CachedEvent;
using calvora::testing::at;
using calvora::testing::EventBuilder;
using namespace platform::ui;
using ::testing::ElementsAre;

class WidgetBlocksTest : public ::testing::Test {
protected:
    platform::ScopedDateEnvironment pinned{"en_US", "Europe/Berlin"};
};

// More than 30 minutes ahead, even exactly an hour ahead, the pill shows the start time. At 30
// minutes it counts down, and from just before the start it reads NOW. Only while the event runs,
// from start up to but not including end, is it green. From the end onward it is secondary again,
// even though it still reads NOW.
TEST_F(WidgetBlocksTest, CountdownPillIsGreenNowOnlyWhileTheEventRuns)
{
    CachedEvent meeting = EventBuilder("m", "2026-06-10T10:00:00+02:00", "2026-06-10T11:00:00+02:00");
    // The start time goes through the same formatter the widget uses, so the expectation follows
    // the pinned locale.
    const auto startTime = calvora::WidgetFormat::timeFormatter()->format(meeting.startInstant());
    struct Case {
        const char* now;
        std::string text;
        Paint colour;
        double fill;
    };
    const Case cases[] = {
        {"2026-06-10T08:30:00+02:00", startTime, Paint::secondary(), 0.12}, // 90 minutes ahead
        {"2026-06-10T09:00:00+02:00", startTime, Paint::secondary(), 0.12}, // exactly an hour
        {"2026-06-10T09:30:00+02:00", "IN 30 MINS", Paint::secondary(), 0.12},
        {"2026-06-10T09:59:30+02:00", "NOW", Paint::secondary(), 0.12},
        {"2026-06-10T10:00:00+02:00", "NOW", Paint::system("systemGreen"), 0.16},
        {"2026-06-10T10:59:00+02:00", "NOW", Paint::system("systemGreen"), 0.16},
        {"2026-06-10T11:00:00+02:00", "NOW", Paint::secondary(), 0.12}, // over: its start lies in the past
    };
    for (const auto& c : cases) {
        auto pill = calvora::makeCountdownPill(meeting, at(c.now));
        EXPECT_EQ(pill.text, c.text) << c.now;
        ASSERT_TRUE(pill.foregroundValue) << c.now;
        EXPECT_EQ(*pill.foregroundValue, c.colour) << c.now;
        ASSERT_EQ(pill.backgrounds.size(), 1u);
        // The pill's background is its text colour with opacity 0.12, or 0.16 while green.
        Paint fill = c.colour;
        fill.opacity = c.fill;
        EXPECT_EQ(pill.backgrounds[0].foregroundValue, fill) << c.now;
        EXPECT_EQ(pill.fontValue, (Font{9.5, FontWeight::Bold}));
    }
}

// An absent, unparseable or empty openUrl falls back to the app link, while a valid URL is used
// unchanged, query included. Either way the card itself is a link node.
TEST_F(WidgetBlocksTest, EventCardOpensItsOwnLinkOrTheApp)
{
    struct Case {
        std::optional<std::string> openUrl;
        std::string destination;
    };
    const Case cases[] = {
        {std::nullopt, "calvora://open"},
        {"not a url", "calvora://open"},
        {"", "calvora://open"},
        {"https://calendar.example/e/1?x=1", "https://calendar.example/e/1?x=1"},
    };
    for (const auto& c : cases) {
        EventBuilder e("e", "2026-06-10T10:00:00+02:00", "2026-06-10T11:00:00+02:00");
        if (c.openUrl)
            e.open(*c.openUrl);
        auto card = calvora::makeEventCard(e, false, 11.5);
        EXPECT_EQ(card.kind, kind::link);
        EXPECT_EQ(card.string("url"), c.destination) << c.openUrl.value_or("(none)");
    }
}

// A completed task has a secondary, semibold title at the given size 12.5, a checkmark glyph at
// size 11 with a spoken label, and its content at opacity 0.6. When showsService is false, the
// service name is left out of the time line.
TEST_F(WidgetBlocksTest, EventCardShowsCompletionServiceAndColour)
{
    CachedEvent done = EventBuilder("t", "2026-06-10T10:00:00+02:00", "2026-06-10T10:30:00+02:00")
                           .title("File taxes").completedTask().service("Meet");
    auto card = calvora::makeEventCard(done, false, 12.5);
    const auto* title = find(card, Match{.text = "File taxes"});
    ASSERT_TRUE(title);
    EXPECT_EQ(title->foregroundValue, Paint::secondary());
    EXPECT_EQ(title->fontValue, (Font{12.5, FontWeight::Semibold}));
    const auto* glyph = find(card, Match{.symbol = "checkmark.circle"});
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->label, "Completed task");
    EXPECT_EQ(glyph->fontValue->size, 11);
    ASSERT_EQ(card.children.size(), 1u);
    EXPECT_EQ(card.children[0].opacityValue, 0.6);
    EXPECT_THAT(texts(card), ElementsAre("File taxes", done.timeRange())); // no service without showsService

    CachedEvent open = EventBuilder("o", "2026-06-10T10:00:00+02:00", "2026-06-10T10:30:00+02:00")
                           .title("Sync").service("Meet").color("#0b8043");
    // With showsService true, the service follows the time range after a middle dot. An open event
    // keeps its primary title and full opacity.
    auto withService = calvora::makeEventCard(open, true, 11.5);
    EXPECT_THAT(texts(withService), ElementsAre("Sync", open.timeRange() + " \u00B7 Meet"));
    EXPECT_EQ(find(withService, Match{.text = "Sync"})->foregroundValue, Paint::primary());
    EXPECT_EQ(withService.children[0].opacityValue, 1);

    // The accent bar: the event's colour, or indigo for an event without one.
    auto barColour = [](const ViewNode& card) { return card.children[0].overlays.back().foregroundValue; };
    EXPECT_EQ(barColour(withService), Paint::rgb(platform::Color::fromRGB24(0x0b8043)));
    CachedEvent plain = EventBuilder("p", "2026-06-10T10:00:00+02:00", "2026-06-10T10:30:00+02:00");
    EXPECT_EQ(barColour(calvora::makeEventCard(plain, true, 11.5)), Paint::rgb(platform::Color::fromRGB24(0x3f51b5)));
}

// An all-day event shows "All day" in place of a time range and still appends the service.
TEST_F(WidgetBlocksTest, AllDayCardReadsAllDay)
{
    CachedEvent trip = EventBuilder("trip", "2026-06-10T00:00:00Z", "2026-06-11T00:00:00Z").allDay().service("Meet");
    EXPECT_THAT(texts(calvora::makeEventCard(trip, true, 11.5)), ElementsAre("trip", "All day \u00B7 Meet"));
}

// A join button appears only for a join URL that parses: none without a join URL, and none for "no
// url at all". The full-size button uses font 11 and padding 5/10. The hero's texts run pill,
// title, time range, service, then the button label.
TEST_F(WidgetBlocksTest, HeroHasAFullSizeJoinButtonOnlyForAJoinURL)
{
    EventBuilder base("m", "2026-06-10T10:00:00+02:00", "2026-06-10T11:00:00+02:00");
    const double now = at("2026-06-10T09:30:00+02:00");
    EXPECT_FALSE(find(calvora::makeHeroEvent(base, now), Match{.id = "join"}));
    EXPECT_FALSE(find(calvora::makeHeroEvent(EventBuilder(base).join("no url at all"), now), Match{.id = "join"}));

    auto hero = calvora::makeHeroEvent(EventBuilder(base).join("https://meet.example/abc").service("Meet"), now);
    const auto* join = find(hero, Match{.id = "join"});
    ASSERT_TRUE(join);
    EXPECT_EQ(join->string("url"), "https://meet.example/abc");
    const auto* label = find(*join, Match{.text = "Join"});
    ASSERT_TRUE(label);
    EXPECT_EQ(label->symbol, "video.fill");
    EXPECT_EQ(label->fontValue, (Font{11, FontWeight::Semibold}));
    EXPECT_EQ(label->paddingValue, (EdgeInsets{5, 10, 5, 10}));
    EXPECT_THAT(texts(hero), ElementsAre("IN 30 MINS", "m", base.event.timeRange(), "Meet", "Join"));
}

// The compact variant shrinks the label to 10.5 and the padding to 3/8.
TEST_F(WidgetBlocksTest, CompactJoinButtonIsSmaller)
{
    auto join = calvora::makeJoinButton("https://meet.example/abc", true);
    const auto* label = find(join, Match{.text = "Join"});
    ASSERT_TRUE(label);
    EXPECT_EQ(label->fontValue, (Font{10.5, FontWeight::Semibold}));
    EXPECT_EQ(label->paddingValue, (EdgeInsets{3, 8, 3, 8}));
}

// Without a status the header holds only the app name. The quick-add link and its symbol are
// present either way. A month status formats as month and year in the pinned locale.
TEST_F(WidgetBlocksTest, HeaderShowsTheStatusOnlyWhenGivenAndAlwaysTheQuickAddLink)
{
    auto plain = calvora::makeWidgetHeader(std::nullopt);
    EXPECT_THAT(texts(plain), ElementsAre("Calvora"));
    EXPECT_THAT(calvora::testing::linkURLs(plain), ElementsAre("calvora://quick-add"));
    EXPECT_TRUE(find(plain, Match{.symbol = "calendar.badge.plus"}));

    auto withStatus = calvora::makeWidgetHeader(calvora::WidgetHeader::month(at("2026-06-10T09:30:00+02:00")));
    EXPECT_THAT(texts(withStatus), ElementsAre("Calvora", "June 2026"));
}

// The recording workspace becomes the shared workspace, so opened URLs are recorded instead of
// launched. Clicking the title text inside the card opens the card's own link.
TEST_F(WidgetBlocksTest, LinksOpenTheirURLWhenClicked)
{
    auto& workspace = calvora::testing::recordingWorkspace();
    CachedEvent e = EventBuilder("e", "2026-06-10T10:00:00+02:00", "2026-06-10T11:00:00+02:00")
                        .open("https://calendar.example/e");
    auto card = calvora::makeEventCard(e, false, 11.5);
    ASSERT_TRUE(click(card, Match{.text = "e"}));
    EXPECT_THAT(workspace.openedURLs(), ElementsAre("https://calendar.example/e"));
}

// The state holds only the message as text, with the named symbol at size 20.
TEST_F(WidgetBlocksTest, EmptyStateIsTheSymbolOverTheMessage)
{
    auto state = calvora::makeEmptyState("Nothing left today", "calendar");
    EXPECT_THAT(texts(state), ElementsAre("Nothing left today"));
    const auto* icon = find(state, Match{.kind = kind::symbol});
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->symbol, "calendar");
    EXPECT_EQ(icon->fontValue->size, 20);
}

} // namespace
