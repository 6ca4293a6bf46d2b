/*
 * Checks the card for the next event. A fixture pins the date environment and builds a
 * HeroNextEventCard from an event, the minutes until it starts, a colour and the harness handlers.
 * The card's own select handler logs "select:" with the event id. Each test renders body(context)
 * into a view tree and inspects the countdown pill, the chips, the Join button, clicks and hover
 * tint. Hover flags live in harness.hovering under the card's hoverKey, so a view must be rendered
 * again to see a hover change.
 */
#include "CalvoraHelperLib/EventViews/HeroNextEventCard.h"
#include "EventViewTesting.h"
#include "Platform/DateEnvironment.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using namespace calvora::testing;
namespace ui = platform::ui;

struct HeroTest : ::testing::Test {
    // Pins locale and time zone for the life of each test, so the time chips format the same
    // everywhere.
    platform::ScopedDateEnvironment pin{"en_US", "UTC"};
    EventViewHarness harness;

    // The select handler here logs the event id, unlike the harness's plain "select" entry, so
    // tests can tell which event was chosen.
    HeroNextEventCard hero(TrayEvent event, std::int64_t minutes)
    {
        EventMenuHandlers h = harness.handlers();
        return HeroNextEventCard{std::move(event), minutes, platform::Color::fromRGB24(0x3a7bd5),
                                 h.onJoinCall, h.onOpenUrl, [this](const TrayEvent& e) { harness.log.push_back("select:" + e.id); },
                                 h.onRsvp, h.onDelete, h.onComplete};
    }
};

// Zero or negative minutes show NOW in green; positive minutes count down in the secondary colour.
// Ninety minutes splits into hours and minutes, and one minute uses the singular MIN.
TEST_F(HeroTest, CountdownPillByMinutes)
{
    struct Case {
        std::int64_t minutes;
        std::string label;
        std::string colour;
    };
    const Case cases[] = {{0, "NOW", "system:green"},
                          {-5, "NOW", "system:green"},
                          {1, "IN 1 MIN", "secondary"},
                          {90, "IN 1 HR 30 MINS", "secondary"}};
    for (const auto& c : cases) {
        ui::ViewNode tree = hero(makeEvent(), c.minutes).body(harness.context());
        const ui::ViewNode* label = ui::find(tree, {.text = c.label});
        ASSERT_NE(label, nullptr) << c.minutes;
        EXPECT_EQ(label->foregroundValue->describe(), c.colour);
        EXPECT_EQ(label->fontValue, (ui::Font{10.5, ui::FontWeight::Bold}));
        // The dot next to the label is the only shape in the tree and takes the same colour as the
        // label.
        EXPECT_EQ(ui::find(tree, {.kind = "shape"})->foregroundValue->describe(), c.colour) << "the dot";
    }
}

TEST_F(HeroTest, ChipsServiceAndJoin)
{
    struct Case {
        const char* name;
        std::function<void(TrayEvent&)> change;
        std::vector<std::string> texts;
        bool join;
    };
    // The en_US formatter puts a narrow no-break space before AM and joins the two times with an
    // en dash.
    const std::string time = "10:00\u202fAM \u2013 10:30\u202fAM";
    // Status 0 adds "Reply needed", status 2 adds "Maybe" and status 3 adds nothing. A call link,
    // even an empty one, adds a service chip, but only a non-empty link also adds a Join button.
    const Case cases[] = {
        {"plain", [](TrayEvent&) {}, {"NOW", "·", time, "Standup"}, false},
        {"awaiting a reply", [](TrayEvent& e) { e.myResponseStatus = 0; }, {"NOW", "·", time, "Reply needed", "Standup"},
         false},
        {"tentative", [](TrayEvent& e) { e.myResponseStatus = 2; }, {"NOW", "·", time, "Maybe", "Standup"}, false},
        {"accepted", [](TrayEvent& e) { e.myResponseStatus = 3; }, {"NOW", "·", time, "Standup"}, false},
        {"an empty call link shows the service but no Join", [](TrayEvent& e) { e.conferenceUrl = ""; },
         {"NOW", "·", time, "·", "Video call", "Standup"}, false},
        {"a call and a place",
         [](TrayEvent& e) {
             e.conferenceUrl = "https://meet.google.com/x";
             e.location = "Room 4";
         },
         {"NOW", "·", time, "·", "Google Meet", "·", "Room 4", "Standup"}, true},
    };
    for (const auto& c : cases) {
        TrayEvent event = makeEvent();
        c.change(event);
        ui::ViewNode tree = hero(event, 0).body(harness.context());
        EXPECT_EQ(ui::texts(tree), c.texts) << c.name;
        const ui::ViewNode* join = ui::find(tree, {.kind = "button", .text = "Join"});
        EXPECT_EQ(bool(join), c.join) << c.name;
        if (join) {
            EXPECT_EQ(join->symbol, "video.fill");
            EXPECT_EQ(join->opacityValue, 1) << "always visible";
        }
    }
}

// Clicking the title, Join and the place calls select, join and open in that order, each with the
// event's account.
TEST_F(HeroTest, ActionsAndHover)
{
    TrayEvent event = makeEvent();
    event.conferenceUrl = "https://meet.google.com/x";
    event.location = "Room 4";
    HeroNextEventCard card = hero(event, 5);
    ui::ViewNode tree = card.body(harness.context());
    EXPECT_TRUE(ui::click(tree, {.text = "Standup"}));
    EXPECT_TRUE(ui::click(tree, {.text = "Join"}));
    EXPECT_TRUE(ui::click(tree, {.text = "Room 4"}));
    EXPECT_EQ(harness.log, (std::vector<std::string>{"select:e1", "join:https://meet.google.com/x|acct",
                                                     "open:" + event.locationMapsUrl()->string() + "|acct"}));

    // The first background of the card's vstack carries the hover tint, described as
    // colour@opacity.
    auto background = [](const ui::ViewNode& t) {
        return ui::find(t, {.kind = "vstack"})->backgrounds.at(0).foregroundValue->describe();
    };
    EXPECT_EQ(background(tree), "primary@0");
    ASSERT_TRUE(ui::hover(tree, {.text = "Standup"}));
    // The card is rendered again because ui::hover changes the harness flags, not the tree that
    // was already built.
    EXPECT_EQ(background(card.body(harness.context())), "primary@0.05");

    harness.log.clear();
    // A secondary click on the title opens the same context menu, and its first item goes to the
    // card's select handler.
    auto opened = ui::secondaryClick(tree, {.text = "Standup"});
    ASSERT_TRUE(opened.menu);
    EXPECT_TRUE(ui::click(*opened.menu, {.text = "Open in Calvora"}));
    EXPECT_EQ(harness.log, std::vector<std::string>{"select:e1"});
}

// The place has its own hover key, "location:" plus the card's key. Entering the place also sets
// the card's flag, and leaving the card clears both.
TEST_F(HeroTest, ThePointerOnThePlaceIsAlsoOnTheCard)
{
    TrayEvent event = makeEvent();
    event.location = "Room 4";
    const HeroNextEventCard card = hero(event, 5);
    const auto render = [&] { return card.body(harness.context()); };
    const auto background = [&] {
        return ui::find(render(), {.kind = "vstack"})->backgrounds.at(0).foregroundValue->describe();
    };
    // References into std::map stay valid as the map grows, so these flags can be read after each
    // hover.
    bool& onCard = harness.hovering[card.hoverKey()];
    bool& onPlace = harness.hovering["location:" + card.hoverKey()];
    const ui::Match place{.symbol = "mappin.and.ellipse"};

    ASSERT_TRUE(ui::hover(render(), place));
    EXPECT_TRUE(onPlace);
    EXPECT_TRUE(onCard);
    EXPECT_EQ(background(), "primary@0.05") << "the card keeps its tint";
    ASSERT_TRUE(ui::unhover(render(), place));
    EXPECT_FALSE(onPlace);
    EXPECT_EQ(background(), "primary@0.05") << "leaving the place leaves the pointer on the card";
    ASSERT_TRUE(ui::hover(render(), place));
    ASSERT_TRUE(ui::unhover(render(), {.text = "Standup"}));
    EXPECT_FALSE(onPlace) << "leaving the card leaves what is inside it";
    EXPECT_EQ(background(), "primary@0");

    // The card's button id is "hero:" plus the event identity, which keeps it apart from an agenda
    // card of the same event.
    EXPECT_TRUE(ui::find(render(), {.kind = "button", .id = "hero:" + event.identity()}))
        << "apart from the agenda card of the same event";
}

} // namespace
} // namespace calvora
