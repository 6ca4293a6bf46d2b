#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"
#include "Platform/UI/ViewDump.h"
#include "tests/CalvoraHelperLib/MenuBar/MenuBarTestSupport.h"

#include <gmock/gmock.h>

namespace calvora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 2026-03-10T09:00:00Z plus minutes.
double in(double minutes) { return at("2026-03-10T09:00:00Z") + minutes * 60; }

class MenuBarController_ : public MenuBarFixture {};

TEST_F(MenuBarController_, CreateBuildsOneStatusItemAndARepeatOnlySwapsTheTransport)
{
    controller.create(harness.transport);
    ASSERT_EQ(bar.items().size(), 1u);
    auto& item = *bar.items().front();
    EXPECT_EQ(item.length(), platform::StatusItem::variableLength);
    ASSERT_TRUE(item.button()->image);
    EXPECT_TRUE(item.button()->image->isTemplate);
    EXPECT_EQ(item.button()->image->size.width, 18);
    EXPECT_EQ(item.button()->accessibilityDescription, "Calvora");
    EXPECT_EQ(item.button()->imagePosition, platform::ImagePosition::imageLeading);
    EXPECT_EQ(item.button()->actionMask(), platform::eventMask(platform::EventType::leftMouseDown)
                                               | platform::eventMask(platform::EventType::rightMouseDown));
    EXPECT_TRUE(controller.isTicking());
    ASSERT_TRUE(controller.popover()); // built before the first click
    auto firstPopover = controller.popover();

    controller.create(transport);
    EXPECT_EQ(bar.items().size(), 1u);
    EXPECT_EQ(controller.popover(), firstPopover);
    tray.toggleCalendarCollapse(); // the callbacks now send through the new transport
    EXPECT_THAT(takeMethods(), ElementsAre("tray.setCalendarCollapsed"));
    EXPECT_THAT(harness.lines, IsEmpty());
}

TEST_F(MenuBarController_, TheCalendarSymbolStandsInForAGlyphThatCannotBeDrawnWithTheSameSettings)
{
    struct Case {
        const char* name;
        bool drawable;
    };
    for (const Case& c : {Case{"the brand glyph", true}, Case{"the symbol", false}}) {
        if (!c.drawable)
            controller.drawGlyph = [] { return std::optional<platform::Image>(); };
        controller.create(transport);
        const auto& button = *bar.items().front()->button();
        ASSERT_TRUE(button.image) << c.name;
        EXPECT_EQ(button.image->size.width, 18) << c.name;
        EXPECT_EQ(button.image->size.height, 19.5) << c.name;
        EXPECT_TRUE(button.image->isTemplate) << c.name;
        EXPECT_EQ(button.image->pixels.empty(), !c.drawable) << c.name;
        EXPECT_EQ(button.symbolName, c.drawable ? std::nullopt : std::optional<std::string>("calendar")) << c.name;
        EXPECT_EQ(button.accessibilityDescription, "Calvora") << c.name;
        EXPECT_EQ(button.imageScaling, platform::ImageScaling::proportionallyDown) << c.name;
        EXPECT_EQ(button.imagePosition, platform::ImagePosition::imageLeading) << c.name;
        controller.destroy();
    }
}

TEST_F(MenuBarController_, DestroyRemovesEverythingAndCreateBuildsItAgain)
{
    controller.create(transport);
    auto firstPopover = controller.popover();
    controller.showPopover();
    controller.destroy();
    EXPECT_THAT(bar.items(), IsEmpty());
    EXPECT_FALSE(controller.popover());
    EXPECT_FALSE(firstPopover->isShown());
    EXPECT_FALSE(controller.isTicking());
    EXPECT_FALSE(controller.transitionTimerFireDate());

    controller.create(transport);
    EXPECT_EQ(bar.items().size(), 1u);
    EXPECT_NE(controller.popover(), firstPopover);
    EXPECT_TRUE(controller.isTicking());
}

TEST_F(MenuBarController_, UpdateBeforeCreateFillsTheModelPrunesAndArmsTheTimer)
{
    updateEvents({eventJSON("m", "a", in(30), in(60))});
    EXPECT_EQ(tray.events().size(), 1u);
    EXPECT_THAT(bar.items(), IsEmpty());
    EXPECT_THAT(sent, IsEmpty());
    ASSERT_EQ(prunes.size(), 1u);
    EXPECT_EQ(prunes.front(), (std::set<std::string>{"a"}));
    EXPECT_EQ(controller.transitionTimerFireDate(), in(30) + 0.05);
    // The title logic still logs transitions without a status item.
    EXPECT_THAT(trayLog(), ElementsAre("Upcoming meeting transition: eventId=m start=2026-03-10 09:30:00 +0000 "
                                       "end=2026-03-10 10:00:00 +0000 secondsUntilStart=1800"));
}

struct DateModeCase {
    const char* mode;
    const char* now;
    const char* title;
};

TEST_F(MenuBarController_, DateModesShowTheDayOrNothing)
{
    controller.create(transport);
    for (auto c : {DateModeCase{"dayOfMonth", "2026-03-01T12:00:00Z", " 1"},
                   DateModeCase{"dayOfMonth", "2026-03-31T12:00:00Z", " 31"},
                   DateModeCase{"dayAndMonth", "2026-03-10T12:00:00Z", " Tue, Mar 10"},
                   DateModeCase{"iconOnly", "2026-03-10T12:00:00Z", ""},
                   DateModeCase{"", "2026-03-10T12:00:00Z", ""},
                   DateModeCase{"DayOfMonth", "2026-03-10T12:00:00Z", ""}}) {
        harness.loop.manualClock().set(at(c.now));
        update(std::string(R"({"menuBarDisplayMode":")") + c.mode + R"("})");
        EXPECT_EQ(titleText(), c.title) << c.mode << " at " << c.now;
    }
}

struct CountdownCase {
    double startMinutes;
    const char* summary;
    const char* title; // U+FFFC stands for the account bar
};

TEST_F(MenuBarController_, NextEventTitleCountsDownAndShortensTheSummary)
{
    controller.create(transport);
    for (auto c : {CountdownCase{-5, "Planning", " \uFFFC Now: Planning"},
                   CountdownCase{0.5, "Planning", " \uFFFC Now: Planning"},
                   CountdownCase{59, "Planning", " \uFFFC 59m: Planning"},
                   CountdownCase{61, "Planning", " \uFFFC 1h 1m: Planning"},
                   CountdownCase{120, "Planning", " \uFFFC 2h: Planning"},
                   CountdownCase{10, "Sixteen chars ok", " \uFFFC 10m: Sixteen chars ok"},
                   CountdownCase{10, "Seventeen chars!!", " \uFFFC 10m: Seventeen chars\u2026"},
                   CountdownCase{10, "  \\n Trimmed \\t ", " \uFFFC 10m: Trimmed"},
                   CountdownCase{10, "   ", " \uFFFC 10m: "}}) {
        updateEvents({eventJSON("m", "a", in(c.startMinutes), in(c.startMinutes + 30),
                                std::string(R"("summary":")") + c.summary + "\"")},
                     R"("menuBarDisplayMode":"nextEvent")");
        std::string title = titleText();
        // A filler spacer closes every title whose countdown is narrower than "00h 00m".
        ASSERT_GE(title.size(), 3u);
        EXPECT_EQ(title.substr(0, title.size() - 3), c.title) << c.startMinutes << " " << c.summary;
    }
}

TEST_F(MenuBarController_, NextEventTitleRunsAndFiller)
{
    controller.create(transport);
    updateEvents({eventJSON("m", "a", in(-1), in(30), R"("summary":"Sync")")},
                 R"("menuBarDisplayMode":"nextEvent")");
    const auto& runs = button().attributedTitle.runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, " ");
    ASSERT_TRUE(runs[1].attachment);
    EXPECT_EQ(runs[1].attachment->bounds.width, 3);
    EXPECT_EQ(runs[1].attachment->image.pixel(3, 10), (platform::Image::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(runs[2].text, " Now: Sync");
    EXPECT_EQ(runs[2].font, MenuBarTitle::font());
    EXPECT_EQ(runs[2].foregroundColor, "labelColor");
    ASSERT_TRUE(runs[3].attachment);
    EXPECT_NEAR(runs[3].attachment->bounds.width, MenuBarTitle::countdownWidth() - MenuBarTitle::width("Now"), 1e-9);
    EXPECT_EQ(runs[3].attachment->bounds.height, 11);

    // Two-digit hours and minutes are as wide as "00h 00m": no filler.
    harness.loop.manualClock().set(at("2026-03-10T00:10:00Z"));
    updateEvents({eventJSON("late", "a", at("2026-03-10T10:21:00Z"), at("2026-03-10T11:00:00Z"),
                            R"("summary":"Late")")},
                 R"("menuBarDisplayMode":"nextEvent")");
    EXPECT_EQ(titleText(), " \uFFFC 10h 11m: Late");
}

TEST_F(MenuBarController_, AccountColourOffOrUnknownAccount)
{
    controller.create(transport);
    updateEvents({eventJSON("m", "a", in(5), in(30), R"("summary":"S")")},
                 R"("menuBarDisplayMode":"nextEvent","showMenuBarAccountColor":false)");
    EXPECT_EQ(button().attributedTitle.runs.at(1).text, " 5m: S"); // two spaces before the text

    updateEvents({eventJSON("m", "gone", in(5), in(30), R"("summary":"S")")},
                 R"("menuBarDisplayMode":"nextEvent","showMenuBarAccountColor":true)");
    const auto& bar = button().attributedTitle.runs.at(1);
    ASSERT_TRUE(bar.attachment);
    EXPECT_EQ(bar.attachment->bounds.width, 3);
    EXPECT_EQ(bar.attachment->image.pixel(3, 10).alpha, 0); // a blank of the bar's width
}

TEST_F(MenuBarController_, NextEventTitleIsEmptyWithNothingLeftToday)
{
    controller.create(transport);
    updateEvents({eventJSON("tomorrow", "a", in(24 * 60), in(24 * 60 + 30))}, R"("menuBarDisplayMode":"nextEvent")");
    EXPECT_EQ(titleText(), "");
}

TEST_F(MenuBarController_, TransitionsAreLoggedOncePerChange)
{
    updateEvents({eventJSON("one", "a", in(10), in(40)), eventJSON("two", "a", in(40), in(70))});
    controller.updateTitle(); // the same moment again: nothing new
    controller.checkMeetingTransitions(in(10));
    controller.checkMeetingTransitions(in(40)); // back to back: no "ended" between
    controller.checkMeetingTransitions(in(70) - 0.5);
    controller.checkMeetingTransitions(in(70));
    EXPECT_THAT(trayLog(),
                ElementsAre("Upcoming meeting transition: eventId=one start=2026-03-10 09:10:00 +0000 "
                            "end=2026-03-10 09:40:00 +0000 secondsUntilStart=600",
                            "Active meeting transition: eventId=one start=2026-03-10 09:10:00 +0000 "
                            "end=2026-03-10 09:40:00 +0000 remainingSeconds=1800",
                            "Upcoming meeting transition: eventId=two start=2026-03-10 09:40:00 +0000 "
                            "end=2026-03-10 10:10:00 +0000 secondsUntilStart=1800",
                            "Active meeting transition: eventId=two start=2026-03-10 09:40:00 +0000 "
                            "end=2026-03-10 10:10:00 +0000 remainingSeconds=1800",
                            "Upcoming meeting transition: no upcoming meetings left today",
                            "Active meeting ended: no active meeting"));
}

TEST_F(MenuBarController_, SecondsUnderOneAreZeroAndFarInstantsStayReadable)
{
    updateEvents({eventJSON("soon", "a", in(0) + 0.4, in(30))});
    EXPECT_THAT(trayLog().back(), ::testing::EndsWith("secondsUntilStart=0"));
    // An end far beyond any calendar: the seconds are clamped and the date
    // has a fallback text.
    update(R"({"events":[{"id":"far","accountId":"a","startTime":)" + std::to_string(in(-1) * 1000)
           + R"(,"endTime":1e300}]})");
    EXPECT_THAT(trayLog(), ::testing::Contains("Active meeting transition: eventId=far start=2026-03-10 08:59:00 +0000 "
                                               "end=(1e+297 seconds since 1970) remainingSeconds=9223372036854775807"));
}

TEST_F(MenuBarController_, TransitionTimerFiresAtTheBoundaryAndTheTickRearmsIt)
{
    controller.create(transport);
    updateEvents({eventJSON("m", "a", in(10), in(20))}, R"("menuBarDisplayMode":"nextEvent")");
    EXPECT_EQ(controller.transitionTimerFireDate(), in(10) + 0.05);
    EXPECT_THAT(titleText(), ::testing::StartsWith(" \uFFFC 10m:"));

    advance(30); // one tick: the countdown moves on
    EXPECT_THAT(titleText(), ::testing::StartsWith(" \uFFFC 9m:"));

    advance(9.5 * 60 + 0.05); // just past the start
    EXPECT_THAT(trayLog().at(1), ::testing::StartsWith("Active meeting transition: eventId=m start"));
    EXPECT_EQ(controller.transitionTimerFireDate(), in(20) + 0.05); // the end is next
    EXPECT_THAT(titleText(), ::testing::StartsWith(" \uFFFC Now:"));

    // The wall clock is set back an hour: the armed delay no longer fits,
    // and the next tick arms the timer from the new time.
    harness.loop.manualClock().set(now() - 3600);
    advance(30);
    EXPECT_EQ(controller.transitionTimerFireDate(), in(10) + 0.05);
}

TEST_F(MenuBarController_, IdleTheTrayRefreshesOnlyOnItsTickAndTransitions)
{
    controller.create(transport);
    updateEvents({eventJSON("later", "a", in(150.25), in(180))});
    int refreshes = 0;
    tray.objectWillChange.subscribe([&] { ++refreshes; });
    advance(120); // four ticks, no transition
    EXPECT_EQ(refreshes, 4);
    advance(150.25 * 60 - 120 + 0.1); // to just after the start: 296 more ticks and the transition
    EXPECT_EQ(refreshes, 300 + 1);
    // Creating again (a new transport) starts no second tick.
    controller.create(transport);
    advance(30);
    EXPECT_EQ(refreshes, 300 + 1 + 1);
}

TEST_F(MenuBarController_, NoTransitionLeftMeansNoTimerUntilAnUpdateBringsOne)
{
    controller.create(transport);
    updateEvents({eventJSON("past", "a", in(-60), in(-30))});
    EXPECT_FALSE(controller.transitionTimerFireDate());
    updateEvents({eventJSON("next", "a", in(90), in(120))});
    EXPECT_EQ(controller.transitionTimerFireDate(), in(90) + 0.05);
}

TEST_F(MenuBarController_, ALateTransitionIsCheckedAtItsTargetWhenStillAhead)
{
    updateEvents({eventJSON("m", "a", in(10), in(20))});
    controller.handleScheduleTransition(in(10)); // handled early: the target counts
    EXPECT_THAT(trayLog().at(1), ::testing::StartsWith("Active meeting transition: eventId=m "));
}

struct RedactCase {
    std::optional<std::string> url;
    const char* logged;
};

TEST(MenuBarControllerRedactUrl, KeepsSchemeHostAndPathOnly)
{
    for (const auto& c : std::vector<RedactCase>{
             {std::nullopt, "none"},
             {"", "none"},
             {"https://meet.example.com/abc-def", "https://meet.example.com/abc-def"},
             {"https://user:secret@zoom.example:8443/j/123?pwd=abc#frag", "https://zoom.example/j/123?<redacted>"},
             {"https://x.example/p?#frag", "https://x.example/p?<redacted>"},
             {"https://x.example/p?", "https://x.example/p"},
             {"MAILTO:someone@example.com", "mailto:<redacted>"},
             {"tel:+15551234", "tel://+15551234"},
             {"/relative/path?token=1", "/relative/path?<redacted>"},
             {"https://example.com/caf\u00E9/Zo\u00EB?who=\u00EB", "https://example.com/caf%C3%A9/Zo%C3%AB?<redacted>"},
             {"https://ex\u00E4mple.com/", "<invalid-url>"},
             {"https://example.com/a\u202Eb", "<invalid-url>"},
             {"has space", "<invalid-url>"},
             {"https://host:notaport/", "<invalid-url>"},
         })
        EXPECT_EQ(MenuBarController::redactUrl(c.url), c.logged) << c.url.value_or("(none)");
}

TEST_F(MenuBarController_, ModelCallbacksBecomeTrayEvents)
{
    controller.create(transport);
    updateEvents({eventJSON("m", "a", in(10), in(20), R"("calendarIds":["c"])")},
                 R"("calendars":[{"id":"c","accountId":"a","name":"C","colorHex":"#00ff00"}])");
    controller.showPopover();
    sent.clear();

    tray.toggleCalendarCollapse();
    EXPECT_EQ(controller.popover()->contentSize, (platform::Size{340, 492}));
    tray.toggleCalendarCollapse();
    EXPECT_EQ(controller.popover()->contentSize, (platform::Size{340, 672}));
    tray.toggleCalendar(tray.availableCalendars().front());
    tray.requestMoreEvents(1767225600.5);
    tray.setShowCompletedTasks(false);

    std::vector<rpc::AnyCodable> messages;
    for (const auto& entry : sent)
        messages.push_back(entry.message);
    EXPECT_EQ(messages,
              (std::vector<rpc::AnyCodable>{
                  json(R"({"method":"tray.setCalendarCollapsed","params":{"isCollapsed":true}})"),
                  json(R"({"method":"tray.setCalendarCollapsed","params":{"isCollapsed":false}})"),
                  json(R"({"method":"tray.setHiddenCalendars","params":{"hiddenCalendars":[{"accountId":"a","calendarId":"c"}]}})"),
                  json(R"({"method":"tray.ensureRange","params":{"targetDateMs":1767225600500.0}})"),
                  json(R"({"method":"tray.setShowCompletedTasks","params":{"showCompletedTasks":false}})")}));
    // Hiding the only calendar leaves no transition to wait for.
    EXPECT_FALSE(controller.transitionTimerFireDate());
}

TEST_F(MenuBarController_, AClosedPopoverWaitsAndShowsTheLatestSnapshotWhenOpened)
{
    controller.create(transport);
    updateEvents({eventJSON("m", "a", in(10), in(20), R"("summary":"Standup")")});
    controller.showPopover();
    auto& content = *controller.popover()->content;
    EXPECT_NE(platform::ui::dump(content.tree()).find("Standup"), std::string::npos);
    controller.popover()->performClose();
    int evaluations = content.evaluationCount();

    updateEvents({eventJSON("r", "a", in(15), in(25), R"("summary":"Retro")")});
    advance(90); // three ticks
    EXPECT_EQ(content.evaluationCount(), evaluations) << "closed: no evaluation on an update or a tick";

    controller.showPopover();
    EXPECT_EQ(content.evaluationCount(), evaluations + 1) << "one evaluation when opened";
    auto shown = platform::ui::dump(content.tree());
    EXPECT_NE(shown.find("Retro"), std::string::npos);
    EXPECT_EQ(shown.find("Standup"), std::string::npos);
    advance(30);
    EXPECT_EQ(content.evaluationCount(), evaluations + 2) << "shown: the tick redraws it";
}

TEST_F(MenuBarController_, CollapseWithThePopoverClosedOnlySends)
{
    controller.create(transport);
    auto size = controller.popover()->contentSize;
    tray.toggleCalendarCollapse();
    EXPECT_EQ(controller.popover()->contentSize, size);
    EXPECT_THAT(takeMethods(), ElementsAre("tray.setCalendarCollapsed"));
}

} // namespace
} // namespace calvora::testing
