// The sidebar card drawn from a sidebar model on a manual clock: the layout
// by view mode, the fill and border, the mini-month-and-agenda header (title
// button and month buttons by timeframe, collapse, row height), the host
// actions with their exact payloads, and the settings menu's refresh guard.
#include "tests/CalvoraHelperLib/Sidebar/SidebarCardFixture.h"

#include "Platform/DateEnvironment.h"
#include "Platform/MainLoop.h"
#include "Platform/UI/ViewActions.h"
#include "Platform/UI/ViewDump.h"
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"
#include "tests/support/DuplicateIds.h"
#include "tests/support/PaddingChain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace calvora {
namespace {

using namespace platform::ui;

// The card of the meeting below: account, U+001F, event id.
const std::string kEventCard = std::string("acc|1") + '\x1f' + "ev:1";

// Uses the fixture's clock as it stands, with no SetUp.
class SidebarRootViewTest : public testing::SidebarCardFixture {
protected:
    // Switches to the agenda layout, keeping the anchor and first weekday. Only the timeframe
    // changes the header.
    void showAgenda(const std::string& timeframe)
    {
        model.setViewMode(SidebarViewMode::fantastical, std::nullopt, timeframe, std::nullopt);
    }

    // One event today at 11:00 with a meeting link.
    void updateWithMeeting()
    {
        // The account id and conference URL both contain "|", and the URL also contains "?" and
        // "=", so the payload tests can check that nothing is escaped.
        const double start = tray.clock.now() + 3600;
        tray.update(R"({"events":[)" +
                    testing::eventJSON("ev:1", "acc|1", start, start + 1800,
                                       R"("summary":"Standup","conferenceUrl":"https://meet.example/a?b=1|2")") +
                    "]}");
    }
};

// Day maps to dayCompanion, week and fourDay share weekCompanion, and fantastical maps to the
// agenda layout. Each root holds exactly one layout and has no width limit.
TEST_F(SidebarRootViewTest, TheViewModePicksTheLayout)
{
    struct Case {
        SidebarViewMode mode;
        const char* layout;
    };
    for (const Case& c : {Case{SidebarViewMode::day, "dayCompanion"}, Case{SidebarViewMode::week, "weekCompanion"},
                          Case{SidebarViewMode::fourDay, "weekCompanion"},
                          Case{SidebarViewMode::fantastical, "sidebarAgendaLayout"}}) {
        model.setViewMode(c.mode, std::nullopt, std::nullopt, std::nullopt);
        const ViewNode& root = tree();
        ASSERT_EQ(root.id, "sidebarRoot");
        ASSERT_EQ(root.children.size(), 1u);
        EXPECT_EQ(root.children[0].id, c.layout) << rawValue(c.mode);
        EXPECT_EQ(root.frameValue->maxWidth, std::numeric_limits<double>::infinity());
    }
}

// Ids in the day layout are account, U+001F, event id, so the two "m1" events from accounts a and
// b get separate nodes. The check covers the four layouts below.
TEST_F(SidebarRootViewTest, EveryNodeIdNamesOnePlaceInEveryLayout)
{
    // Two accounts' events share the id "m1", an all-day event is on the
    // same day, and the agenda's days are the mini month's days.
    const double now = tray.clock.now();
    tray.update(R"({"events":[)" + testing::eventJSON("m1", "a", now + 3600, now + 5400) + "," +
                testing::eventJSON("m1", "b", now + 3600, now + 7200) + "," +
                testing::eventJSON("m2", "a", now + 86400, now + 90000) + "," +
                testing::eventJSON("all", "a", now, now + 3600, R"("isAllDay":true)") + "]}");
    struct Case {
        SidebarViewMode mode;
        const char* timeframe;
    };
    for (const Case& c : {Case{SidebarViewMode::day, nullptr}, Case{SidebarViewMode::week, nullptr},
                          Case{SidebarViewMode::fantastical, "day"}, Case{SidebarViewMode::fantastical, "schedule"}}) {
        model.setViewMode(c.mode, std::nullopt, c.timeframe ? std::optional<std::string>(c.timeframe) : std::nullopt,
                          std::nullopt);
        const ViewNode& root = tree();
        const std::string name = std::string(rawValue(c.mode)) + " " + (c.timeframe ? c.timeframe : "");
        EXPECT_THAT(testing::duplicateIds(root), ::testing::IsEmpty()) << name;
        if (c.mode == SidebarViewMode::day) {
            EXPECT_TRUE(find(root, {.id = std::string("a") + '\x1f' + "m1"})) << name;
            EXPECT_TRUE(find(root, {.id = std::string("b") + '\x1f' + "m1"})) << name;
        }
    }
}

TEST_F(SidebarRootViewTest, FillAndBorderFollowTransparencyAndDarkMode)
{
    struct Case {
        bool transparent, dark;
        const char* fill;
        double borderOpacity;
    };
    for (const Case& c : {Case{true, true, "primary@0.08", 0.35}, Case{true, false, "primary@0.05", 0.35},
                          Case{false, true, "#202124", 0.2}, Case{false, false, "#f1f3f4", 0.2}}) {
        model.setTransparentBackground(c.transparent);
        model.setIsDarkMode(c.dark);
        const ViewNode& root = tree();
        ASSERT_EQ(root.backgrounds.size(), 1u);
        ASSERT_TRUE(root.backgrounds[0].backgroundValue);
        EXPECT_EQ(root.backgrounds[0].backgroundValue->describe(), c.fill);
        EXPECT_EQ(root.backgrounds[0].number("cornerRadius"), 10);
        ASSERT_EQ(root.overlays.size(), 1u);
        ASSERT_TRUE(root.overlays[0].foregroundValue);
        EXPECT_DOUBLE_EQ(root.overlays[0].foregroundValue->opacity, c.borderOpacity);
        EXPECT_EQ(root.overlays[0].number("lineWidth"), 1);
    }
}

// The row is the card top minus 8, with a floor of 36: 64 gives 56, 44 gives 36, 30 gives 36 and
// 100 gives 92.
TEST_F(SidebarRootViewTest, TheHeaderRowHeightFollowsTheCardTop)
{
    struct Case {
        double cardTop, height;
    };
    for (const Case& c : {Case{64, 56}, Case{44, 36}, Case{30, 36}, Case{100, 92}})
        EXPECT_EQ(sidebarTitleRowHeight(c.cardTop), c.height) << c.cardTop;
    showAgenda("day");
    // The default card top of 64 gives a 56-point header.
    const ViewNode* header = find(tree(), {.id = "sidebarHeader"});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frameValue->height, 56);
}

// Only "schedule" and "agenda" make the title a button with the help text and show both month
// buttons. The title reads "January 2026" in every timeframe.
TEST_F(SidebarRootViewTest, TheScheduleTimeframeMakesTheTitleAButtonAndShowsTheMonthButtons)
{
    struct Case {
        const char* timeframe;
        bool schedule;
    };
    for (const Case& c : {Case{"day", false}, Case{"month", false}, Case{"schedule", true}, Case{"agenda", true}}) {
        showAgenda(c.timeframe);
        const ViewNode& root = tree();
        const ViewNode* title = find(root, {.id = "sidebarMonthTitle"});
        ASSERT_TRUE(title) << c.timeframe;
        EXPECT_EQ(title->kind == kind::button, c.schedule) << c.timeframe;
        EXPECT_EQ(title->helpValue == "Match Google Calendar", c.schedule) << c.timeframe;
        EXPECT_EQ(find(root, {.id = "sidebarPreviousMonth"}) != nullptr, c.schedule) << c.timeframe;
        EXPECT_EQ(find(root, {.id = "sidebarNextMonth"}) != nullptr, c.schedule) << c.timeframe;
        EXPECT_TRUE(find(root, {.text = "January 2026"})) << c.timeframe;
    }
}

// The button's disabled state mirrors canStepToPreviousMonth. When disabled, its glyph turns
// tertiary and a click fails with "Node is disabled".
TEST_F(SidebarRootViewTest, AMonthButtonThatCannotStepIsDisabledAndTertiary)
{
    updateWithMeeting();
    showAgenda("schedule");
    const ViewNode& root = tree();
    const ViewNode* previous = find(root, {.id = "sidebarPreviousMonth"});
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->disabledValue, !model.canStepToPreviousMonth());
    if (!model.canStepToPreviousMonth()) {
        EXPECT_EQ(previous->children.at(0).foregroundValue->describe(), "tertiary");
        EXPECT_EQ(click(root, {.id = "sidebarPreviousMonth"}).error, "Node is disabled");
    }
}

// With 100 daily events, the row container reports at least 100 rows but holds only between 4 and
// 19 built children. The host is made to appear before the tree is read.
TEST_F(SidebarRootViewTest, TheAgendaBuildsOnlyTheRowsNearItsViewport)
{
    std::string events;
    for (int d = 0; d < 100; ++d) {
        const double start = tray.clock.now() + d * 86400.0;
        events += (d ? "," : "") + testing::eventJSON("ev:" + std::to_string(d), "acc|1", start, start + 1800);
    }
    tray.update(R"({"events":[)" + events + "]}");
    showAgenda("schedule");
    host.appear();
    const ViewNode* list = find(tree(), {.id = "scheduleScroll"});
    ASSERT_TRUE(list);
    const ViewNode& rows = list->children.at(0);
    EXPECT_GE(rows.number("rowCount").value_or(0), 100);
    EXPECT_LT(rows.children.size(), 20u);
    EXPECT_GT(rows.children.size(), 3u);
}

// Collapsing changes only model state and sends no host action. The divider disappears, and the
// button's help text and chevron flip.
TEST_F(SidebarRootViewTest, CollapsingHidesTheMiniMonthAndItsDivider)
{
    showAgenda("day");
    EXPECT_TRUE(find(tree(), {.id = "sidebarMiniMonthDivider"}));
    EXPECT_EQ(find(tree(), {.id = "sidebarCollapse"})->helpValue, "Collapse Calendar");
    ASSERT_TRUE(click(tree(), {.id = "sidebarCollapse"}));
    const ViewNode& root = tree();
    EXPECT_TRUE(model.isCalendarCollapsed());
    EXPECT_FALSE(find(root, {.id = "sidebarMiniMonthDivider"}));
    const ViewNode* collapse = find(root, {.id = "sidebarCollapse"});
    EXPECT_EQ(collapse->helpValue, "Expand Calendar");
    EXPECT_TRUE(find(*collapse, {.symbol = "chevron.right"}));
    EXPECT_TRUE(actions.empty());
}

// The mini month's own 4 at the sides sits 6 inside the card (and 6 above
// the divider under it).
TEST_F(SidebarRootViewTest, TheMiniMonthSitsSixInsideTheCard)
{
    // The padding chain runs outer first from the agenda layout down to a mini-month cell.
    showAgenda("day");
    EXPECT_EQ(testing::paddingChain(*find(tree(), {.id = "sidebarAgendaLayout"}), testing::isMiniMonthCell),
              (std::vector<std::string>{"0,6,6,6", "0,4,0,4"}));
}

// Open event sends the id alone. Join and open URL send account, "|", then the URL. Rsvp, delete
// and complete send account, ":", id, then ":" and the value where there is one. Refresh sends an
// empty payload.
TEST_F(SidebarRootViewTest, EventActionsSendTheirPayloadsUnescapedAccountFirst)
{
    TrayEvent event;
    event.id = "ev:1";
    event.accountId = "acc|1";
    const SidebarEventActions send{model};
    send.openEvent(event);
    send.joinCall("https://meet.example/a|b", "acc|1");
    send.openUrl("https://x.example/?q=a:b", "acc|1");
    send.rsvp(event, "maybe");
    send.deleteEvent(event);
    send.completeTask(event, true);
    send.completeTask(event, false);
    send.refresh();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"sidebarOpenEvent", "ev:1"},
        {"sidebarJoinCall", "acc|1|https://meet.example/a|b"},
        {"sidebarOpenUrl", "acc|1|https://x.example/?q=a:b"},
        {"sidebarRsvp", "acc|1:ev:1:maybe"},
        {"sidebarDeleteEvent", "acc|1:ev:1"},
        {"sidebarCompleteTask", "acc|1:ev:1:true"},
        {"sidebarCompleteTask", "acc|1:ev:1:false"},
        {"sidebarRefresh", ""},
    };
    EXPECT_EQ(actions, expected);

    // With the sink cleared, sends are dropped, and the recorded count stays at eight.
    model.onAction = nullptr;
    send.openEvent(event); // nothing to send to: no crash, nothing recorded
    send.refresh();
    EXPECT_EQ(actions.size(), expected.size());
}

// A primary click on the card opens the event. A secondary click returns a context menu whose
// "Join Meeting" item sends the account and the conference URL.
TEST_F(SidebarRootViewTest, ClickingAnAgendaEventAndJoiningFromItsMenuReachTheHost)
{
    updateWithMeeting();
    showAgenda("day");
    ASSERT_TRUE(click(tree(), {.id = kEventCard}));
    auto menuResult = secondaryClick(tree(), {.id = kEventCard});
    ASSERT_TRUE(menuResult) << menuResult.error;
    ASSERT_TRUE(menuResult.menu);
    ASSERT_TRUE(click(*menuResult.menu, {.text = "Join Meeting"}));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"sidebarOpenEvent", "ev:1"},
        {"sidebarJoinCall", "acc|1|https://meet.example/a?b=1|2"},
    };
    EXPECT_EQ(actions, expected);
}

// Picking day 20 in the mini month updates the model's selection even with no action sink.
TEST_F(SidebarRootViewTest, SelectingADayInTheMiniMonthMovesTheSelectionEvenWithoutASink)
{
    model.onAction = nullptr;
    showAgenda("day");
    const double before = model.selectedDate();
    ASSERT_TRUE(click(tree(), {.text = "20"}));
    EXPECT_NE(model.selectedDate(), before);
}

// After one refresh, the button stays disabled until the tray model receives another snapshot,
// here an empty "{}".
TEST_F(SidebarRootViewTest, RefreshIsSentOnceUntilTheNextSnapshot)
{
    showAgenda("day");
    ASSERT_TRUE(click(tree(), {.id = "sidebarRefresh"}));
    EXPECT_EQ(click(tree(), {.id = "sidebarRefresh"}).error, "Node is disabled");
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, std::string>>{{"sidebarRefresh", ""}}));
    tray.update("{}");
    EXPECT_TRUE(click(tree(), {.id = "sidebarRefresh"}));
    EXPECT_EQ(actions.size(), 2u);
}

// The toggle writes the tray model's flag and sends exactly one action carrying the new value as
// "true" or "false".
TEST_F(SidebarRootViewTest, TheSettingsToggleWritesTheTrayModelAndReportsOnce)
{
    showAgenda("day");
    const bool before = tray.model.showCompletedTasks();
    ASSERT_TRUE(toggle(tree(), {.text = "Show Completed Tasks"}));
    EXPECT_EQ(tray.model.showCompletedTasks(), !before);
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, std::string>>{
                           {"sidebarSetShowCompletedTasks", before ? "false" : "true"}}));
}

} // namespace
} // namespace calvora
