/*
 * Renders EventCardView and EventLocationButton into ui::ViewNode trees and checks their texts,
 * symbols, colours, sizes and actions. The fixture pins en_US and UTC, builds cards with the
 * harness's handlers and records hover state in harness.hovering under each view's hoverKey, which
 * the next render reads; clicks and menu choices append to harness.log. Cases vary a makeEvent
 * event by reply status, style, height, kind and data, and find nodes by text, symbol or kind, or
 * as the first node carrying an overlay or background.
 */
#include "CalvoraHelperLib/EventViews/EventCardView.h"
#include "CalvoraHelperLib/EventViews/EventLocationButton.h"
#include "EventViewTesting.h"
#include "Platform/DateEnvironment.h"
#include "Platform/UI/ViewDump.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using namespace calvora::testing;
namespace ui = platform::ui;

// The default event's time in en_US: narrow no-break spaces before AM and an en dash between the
// two times.
const std::string kTime = "10:00\u202fAM \u2013 10:30\u202fAM";

struct CardTest : ::testing::Test {
    platform::ScopedDateEnvironment pin{"en_US", "UTC"};
    EventViewHarness harness;

    // With withJoin false the join handler is nullptr, which removes the Join button; height
    // defaults to unbounded.
    EventCardView card(TrayEvent event, EventCardStyle style, double height = INFINITY, bool withJoin = true)
    {
        EventMenuHandlers h = harness.handlers();
        return EventCardView{std::move(event), style,        std::nullopt, height,     h.onSelect,
                             withJoin ? h.onJoinCall : nullptr, h.onOpenUrl, h.onRsvp, h.onDelete, h.onComplete};
    }
    ui::ViewNode render(const EventCardView& view) { return view.body(harness.context()); }
    // Hover state lives in the harness, so call hover before render for it to show.
    void hover(const EventCardView& view, bool inside = true) { harness.hovering[view.hoverKey()] = inside; }
};

// Finds the first non-button node with an overlay and returns that overlay, the card's border.
const ui::ViewNode* border(const ui::ViewNode& card)
{
    // The card's content carries the border as its one overlay.
    auto found = ui::findAll(card, [](const ui::ViewNode& n) { return !n.overlays.empty() && n.kind != ui::kind::button; });
    return found.empty() ? nullptr : &found.front()->overlays.front();
}

const ui::ViewNode* tint(const ui::ViewNode& card)
{
    auto found = ui::findAll(card, [](const ui::ViewNode& n) { return !n.backgrounds.empty() && n.kind != ui::kind::text; });
    // The tint is the second child of the first background found on a non-text node; at() throws
    // if it has fewer children.
    return found.empty() ? nullptr : &found.front()->backgrounds.front().children.at(1);
}

TEST_F(CardTest, ReplyIndicatorOfAnAgendaCard)
{
    struct Case {
        std::int64_t status;
        const char* text;
        const char* symbol;
    };
    // Only status 0 shows the awaiting-reply symbol and only 2 shows Maybe; -1, 1, 3 and the
    // unknown 7 show neither.
    const Case cases[] = {{0, nullptr, "questionmark.circle"}, {2, "Maybe", nullptr}, {-1, nullptr, nullptr},
                          {1, nullptr, nullptr},               {3, nullptr, nullptr},   {7, nullptr, nullptr}};
    for (const auto& c : cases) {
        TrayEvent event = makeEvent();
        event.myResponseStatus = c.status;
        ui::ViewNode tree = render(card(event, EventCardStyle::agenda));
        EXPECT_EQ(bool(ui::find(tree, {.text = "Maybe"})), c.text != nullptr) << c.status;
        const ui::ViewNode* symbol = ui::find(tree, {.symbol = "questionmark.circle"});
        EXPECT_EQ(bool(symbol), c.symbol != nullptr) << c.status;
        if (symbol) {
            EXPECT_EQ(symbol->label, "Awaiting your reply");
        }
    }
}

TEST_F(CardTest, TentativeBordersAreDashedExceptAllDay)
{
    for (auto style : {EventCardStyle::agenda, EventCardStyle::compact, EventCardStyle::grid, EventCardStyle::allDay})
        for (std::int64_t status : {-1, 0, 1, 2, 3}) {
            TrayEvent event = makeEvent();
            event.myResponseStatus = status;
            ui::ViewNode tree = render(card(event, style, 60));
            const ui::ViewNode* line = border(tree);
            ASSERT_NE(line, nullptr);
            bool dashed = line->string("dash") == "3,2";
            // Dashed means a 3,2 pattern, expected only for status 2 outside the all-day style.
            EXPECT_EQ(dashed, status == 2 && style != EventCardStyle::allDay)
                << "style " << int(style) << " status " << status;
        }
}

TEST_F(CardTest, SurfaceAndBorderFollowReplyAndHover)
{
    struct Case {
        EventCardStyle style;
        std::int64_t status;
        bool hovering;
        std::string tint;
        std::string border;
    };
    // Hover raises both opacities, e.g. an agenda card with status 0 goes from 0 and 0.18 to 0.04
    // and 0.28. Statuses -1 and the unknown 9 share 0.05 and 0.06, and all-day cards use a hex
    // colour in place of primary.
    const Case cases[] = {
        {EventCardStyle::agenda, 0, false, "primary@0", "primary@0.18"},
        {EventCardStyle::agenda, 0, true, "primary@0.04", "primary@0.28"},
        {EventCardStyle::agenda, 2, false, "primary@0.03", "primary@0.18"},
        {EventCardStyle::agenda, 2, true, "primary@0.07", "primary@0.28"},
        {EventCardStyle::agenda, -1, false, "primary@0.05", "primary@0.06"},
        {EventCardStyle::agenda, 3, true, "primary@0.1", "primary@0.12"},
        {EventCardStyle::agenda, 9, false, "primary@0.05", "primary@0.06"},
        {EventCardStyle::compact, 0, false, "primary@0.04", "primary@0.1"},
        {EventCardStyle::grid, 2, true, "primary@0.08", "primary@0.2"},
        {EventCardStyle::allDay, 0, false, "#3a7bd5@0.14", "#3a7bd5@0.28"},
        {EventCardStyle::allDay, 0, true, "#3a7bd5@0.22", "#3a7bd5@0.45"},
    };
    for (const auto& c : cases) {
        TrayEvent event = makeEvent();
        event.myResponseStatus = c.status;
        EventCardView view = card(event, c.style, 60);
        hover(view, c.hovering);
        ui::ViewNode tree = render(view);
        ASSERT_NE(tint(tree), nullptr);
        EXPECT_EQ(tint(tree)->foregroundValue->describe(), c.tint) << int(c.style) << " " << c.status;
        EXPECT_EQ(border(tree)->foregroundValue->describe(), c.border) << int(c.style) << " " << c.status;
    }
}

TEST_F(CardTest, GridCardShrinksWithItsHeight)
{
    struct Case {
        double height;
        bool badge;
        double titleSize;
        int titleLines;
        bool calendarLine;
    };
    // Thresholds traced: the badge needs more than 30 points, the 10.5-point two-line title more
    // than 40, and the calendar line at least 46, so 45.9 still hides it.
    const Case cases[] = {{30, false, 9.5, 1, false},  {30.5, true, 9.5, 1, false}, {40, true, 9.5, 1, false},
                          {40.5, true, 10.5, 2, false}, {45.9, true, 10.5, 2, false}, {46, true, 10.5, 2, true}};
    for (const auto& c : cases) {
        TrayEvent event = makeEvent();
        event.eventType = TrayEventKind::birthday;
        event.calendarName = "Family";
        ui::ViewNode tree = render(card(event, EventCardStyle::grid, c.height));
        const ui::ViewNode* badge = ui::find(tree, {.kind = "symbol", .label = "Birthday"});
        EXPECT_EQ(bool(badge), c.badge) << c.height;
        if (badge) {
            EXPECT_EQ(badge->fontValue->size, 8.5);
        }
        const ui::ViewNode* title = ui::find(tree, {.text = "Standup"});
        EXPECT_EQ(title->fontValue->size, c.titleSize) << c.height;
        EXPECT_EQ(title->lineLimitValue, c.titleLines) << c.height;
        EXPECT_EQ(bool(ui::find(tree, {.text = "Family"})), c.calendarLine) << c.height;
    }
}

TEST_F(CardTest, JoinIsAnAgendaButtonShownOnHoverThatActsAlone)
{
    TrayEvent event = makeEvent();
    event.conferenceUrl = "";
    EventCardView view = card(event, EventCardStyle::agenda);
    ui::ViewNode tree = render(view);
    const ui::ViewNode* join = ui::find(tree, {.kind = "button", .text = "Join"});
    ASSERT_NE(join, nullptr) << "an empty link still counts as a call";
    EXPECT_EQ(join->opacityValue, 0) << "invisible but in place while the pointer is outside";
    EXPECT_EQ(join->styleValue, "trayProminent");
    EXPECT_TRUE(ui::find(tree, {.text = "Video call"}));
    EXPECT_TRUE(ui::click(tree, {.text = "Join"}));
    EXPECT_EQ(harness.log, std::vector<std::string>{"select"}) << "an invisible Join takes no click";

    harness.log.clear();
    // Hovering the title marks the card hovered; the tree must be rendered again to see it.
    ASSERT_TRUE(ui::hover(tree, {.text = "Standup"}));
    tree = render(view);
    EXPECT_EQ(ui::find(tree, {.text = "Join"})->opacityValue, 1);
    EXPECT_TRUE(ui::click(tree, {.text = "Join"}));
    // The join entry is the URL, here empty, then the account id after |.
    EXPECT_EQ(harness.log, std::vector<std::string>{"join:|acct"});

    EXPECT_FALSE(ui::find(render(card(event, EventCardStyle::agenda, INFINITY, false)), {.text = "Join"}))
        << "no handler, no button";
    for (auto style : {EventCardStyle::compact, EventCardStyle::grid, EventCardStyle::allDay})
        EXPECT_FALSE(ui::find(render(card(event, style, 60)), {.text = "Join"}));
}

TEST_F(CardTest, ThePointerOnThePlaceKeepsTheCardHoveredAndItsJoinShown)
{
    TrayEvent event = makeEvent();
    event.location = "Room 4";
    event.conferenceUrl = "https://meet.example/x";
    const EventCardView view = card(event, EventCardStyle::agenda);
    // Hovering the location pin counts as hovering the card, and the pin's own state is stored
    // under location: plus the card's key.
    ASSERT_TRUE(ui::hover(render(view), {.symbol = "mappin.and.ellipse"}));
    const ui::ViewNode tree = render(view);
    EXPECT_EQ(ui::find(tree, {.text = "Join"})->opacityValue, 1);
    EXPECT_EQ(tint(tree)->foregroundValue->describe(), "primary@0.1");
    EXPECT_TRUE(harness.hovering["location:" + view.hoverKey()]);
}

TEST_F(CardTest, TheCardsIdIsItsEventsIdentity)
{
    TrayEvent work = makeEvent("m1");
    TrayEvent home = makeEvent("m1");
    home.accountId = "home";
    for (auto style : {EventCardStyle::agenda, EventCardStyle::compact, EventCardStyle::grid, EventCardStyle::allDay}) {
        // The id joins the account id and event id with the 0x1f unit separator, so the same event
        // id under two accounts yields distinct ids.
        EXPECT_EQ(render(card(work, style, 60)).id, std::string("acct") + '\x1f' + "m1");
        EXPECT_EQ(render(card(home, style, 60)).id, std::string("home") + '\x1f' + "m1");
    }
}

TEST_F(CardTest, CompletedTaskIsDimmedWithASecondaryTitle)
{
    TrayEvent task = makeEvent("t1", "Pay rent");
    task.eventType = TrayEventKind::task;
    task.isCompleted = true;
    for (auto style : {EventCardStyle::agenda, EventCardStyle::compact, EventCardStyle::grid, EventCardStyle::allDay}) {
        ui::ViewNode tree = render(card(task, style, 60));
        EXPECT_EQ(tree.opacityValue, 0.6);
        EXPECT_EQ(ui::find(tree, {.text = "Pay rent"})->foregroundValue->describe(), "secondary");
        EXPECT_TRUE(ui::find(tree, {.symbol = "checkmark.circle"}));
    }
    task.isCompleted = false;
    ui::ViewNode open = render(card(task, EventCardStyle::agenda));
    EXPECT_EQ(open.opacityValue, 1);
    EXPECT_EQ(ui::find(open, {.text = "Pay rent"})->foregroundValue->describe(), "primary");
}

TEST_F(CardTest, ElementsAppearOnlyWithTheirData)
{
    struct Case {
        const char* name;
        std::function<void(TrayEvent&)> change;
        EventCardStyle style;
        std::vector<std::string> texts;
        std::vector<std::string> symbols;
    };
    // Texts appear in tree order, with · between parts of the detail line. The place is trimmed
    // and dropped when blank, a Zoom link adds a Zoom label and video.fill, the compact style puts
    // the time first, and focus time adds headphones.
    const Case cases[] = {
        {"a plain agenda card", [](TrayEvent&) {}, EventCardStyle::agenda, {"Standup", kTime}, {}},
        {"calendar and place", [](TrayEvent& e) { e.calendarName = "Work", e.location = " Room 4 "; },
         EventCardStyle::agenda, {"Standup", kTime, "·", "Work", "·", "Room 4"},
         {"mappin.and.ellipse"}},
        {"a place that trims to nothing", [](TrayEvent& e) { e.location = "  "; }, EventCardStyle::agenda,
         {"Standup", kTime}, {}},
        {"an empty calendar name", [](TrayEvent& e) { e.calendarName = ""; }, EventCardStyle::agenda,
         {"Standup", kTime}, {}},
        {"a call", [](TrayEvent& e) { e.conferenceUrl = "https://zoom.us/j/1"; }, EventCardStyle::agenda,
         {"Standup", "Zoom", kTime}, {"video.fill"}},
        {"compact with all", [](TrayEvent& e) {
             e.calendarName = "Work", e.location = "Room 4", e.conferenceUrl = "x", e.eventType = TrayEventKind::focusTime;
         },
         EventCardStyle::compact, {kTime, "Standup", "Work"},
         {"headphones", "mappin.and.ellipse", "video.fill"}},
        {"an all-day strip", [](TrayEvent& e) { e.isAllDay = true, e.calendarName = "Home"; }, EventCardStyle::allDay,
         {"Standup", "Home", "All day"}, {}},
    };
    for (const auto& c : cases) {
        TrayEvent event = makeEvent();
        c.change(event);
        ui::ViewNode tree = render(card(event, c.style));
        EXPECT_EQ(ui::texts(tree), c.texts) << c.name;
        std::vector<std::string> symbols;
        for (const auto* node : ui::findAll(tree, [](const ui::ViewNode& n) { return n.kind == ui::kind::symbol; }))
            symbols.push_back(node->symbol);
        EXPECT_EQ(symbols, c.symbols) << c.name << "\n" << ui::dump(tree);
    }
}

TEST_F(CardTest, ClicksAndTheContextMenu)
{
    TrayEvent event = makeEvent();
    event.location = "Room 4";
    event.myResponseStatus = 0;
    EventCardView view = card(event, EventCardStyle::agenda);
    ui::ViewNode tree = render(view);
    // Clicking the time selects the card; clicking the place opens its maps URL with the account
    // id.
    EXPECT_TRUE(ui::click(tree, {.text = kTime}));
    EXPECT_TRUE(ui::click(tree, {.text = "Room 4"}));
    EXPECT_EQ(harness.log, (std::vector<std::string>{"select", "open:" + event.locationMapsUrl()->string() + "|acct"}));
    // A secondary click on the place opens the card's context menu, whose Maybe item sends
    // rsvp:maybe.
    auto opened = ui::secondaryClick(tree, {.text = "Room 4"});
    ASSERT_TRUE(opened.menu);
    EXPECT_TRUE(ui::click(*opened.menu, {.text = "Maybe"}));
    EXPECT_EQ(harness.log.back(), "rsvp:maybe");
}

TEST_F(CardTest, ADayGivenShowsTheTimeOnThatDay)
{
    TrayEvent event = makeEvent();
    event.startTime = 1767225600 - 3600; // 2025-12-31T23:00:00Z
    event.endTime = 1767225600 + 3600;   // 2026-01-01T01:00:00Z
    EventCardView view = card(event, EventCardStyle::grid, 60);
    // Given a date inside the event's span, the card shows the time as seen on that day, which
    // contains an arrow and differs from the plain formatted time.
    view.date = 1767225600;
    const std::string onDay = event.formattedTime(1767225600, platform::Calendar::current());
    ASSERT_NE(onDay, event.formattedTime());
    EXPECT_NE(onDay.find("→"), std::string::npos) << onDay;
    EXPECT_TRUE(ui::find(render(view), {.text = onDay}));
}

TEST_F(CardTest, ABadColourGivesAGreyBar)
{
    TrayEvent event = makeEvent();
    event.colorHex = "blue";
    ui::ViewNode tree = render(card(event, EventCardStyle::agenda));
    // A colour string that is not hex turns the bar, the first shape, grey #808080.
    EXPECT_EQ(ui::find(tree, {.kind = "shape"})->foregroundValue->describe(), "#808080");
}

TEST(EventLocationButtonView, TextsPaddingAndHover)
{
    EventViewHarness harness;
    // At text size 8.5 the button shows no text node, pads its label 1,2,1,2 and uses the
    // secondary colour; the help text puts curly quotes around the name, the accessibility label
    // does not.
    EventLocationButton pin{"Café “Nord”, a very long place name", "https://maps.test/?q=x", "acct", 8.5,
                            std::nullopt, nullptr};
    ui::ViewNode button = pin.body(harness.context(), "k");
    EXPECT_EQ(button.helpValue, "Open \u201cCafé “Nord”, a very long place name\u201d in Google Maps");
    EXPECT_EQ(button.label, "Open Café “Nord”, a very long place name in Google Maps");
    const ui::ViewNode& label = button.children.at(0);
    EXPECT_EQ(label.paddingValue, (ui::EdgeInsets{1, 2, 1, 2}));
    EXPECT_EQ(label.foregroundValue->describe(), "secondary");
    EXPECT_TRUE(ui::texts(button).empty());

    // At 10.5 the horizontal padding drops to zero and the text is limited to one line.
    pin.textSize = 10.5;
    button = pin.body(harness.context(), "k");
    EXPECT_EQ(button.children.at(0).paddingValue, (ui::EdgeInsets{1, 0, 1, 0}));
    EXPECT_EQ(ui::find(button, {.kind = "text"})->lineLimitValue, 1);
    ASSERT_TRUE(ui::hover(button, {.kind = "symbol"}));
    // Hovering the symbol switches the label to primary on the next body call.
    EXPECT_EQ(pin.body(harness.context(), "k").children.at(0).foregroundValue->describe(), "primary");

    ASSERT_TRUE(ui::click(button, {.kind = "symbol"}));
    // Clicking opens the URL through the harness workspace.
    EXPECT_EQ(harness.workspace.openedURLs(), std::vector<std::string>{"https://maps.test/?q=x"});
}

} // namespace
} // namespace calvora
