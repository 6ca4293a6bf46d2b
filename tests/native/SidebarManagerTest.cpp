// The sidebar card on virtual time: the window's widening and shrinking
// with its tolerances and the screen's edges, the card's state at attach,
// the host view names, the anchor and first weekday, the card's top, the
// event-request payload, bad data and a closing window.
#include "native/SidebarManager.h"

#include "Platform/DateEnvironment.h"
#include "TreskNative/ActionBridge.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

// Every action the bridge reports is appended here as an action name and payload pair. The fixture
// clears it before each test.
std::vector<std::pair<std::string, std::string>> emitted;
void record(const char* action, const char* payload) { emitted.emplace_back(action, payload); }

// Members are built in declaration order, and each holds the ones declared before it. Both models
// share the manual clock, and the manager drives the sidebar model on the test loop, so this order
// cannot change.
class SidebarManagerTest : public ::testing::Test {
protected:
    SidebarManagerTest()
    {
        emitted.clear();
        ActionBridge::setCallback(record);
    }
    // Clearing the callback keeps later code from appending to this file's list after the test
    // ends.
    ~SidebarManagerTest() override { ActionBridge::setCallback(nullptr); }

    platform::ScopedDateEnvironment dates{"en_US", "UTC"};
    platform::ManualClock clock{1741773600}; // 2025-03-12T10:00:00Z
    TrayModel trayModel{clock};
    platform::TestLoop loop;
    SidebarModel model{trayModel, clock};
    SidebarManager manager{model, loop};

    // Every window starts at y 100 and is 800 high. x and the optional screen rectangle matter
    // only to the screen-edge test.
    std::shared_ptr<platform::HostWindow> window(double width, double x = 0,
                                                 std::optional<platform::Rect> screen = std::nullopt)
    {
        return platform::WindowRegistry::shared().create(platform::Rect{x, 100, width, 800}, screen);
    }
    // Dereferences the constraint, so it needs attach to have built the card first.
    double trailing() const { return manager.trailingConstraint()->constant; }
};

TEST_F(SidebarManagerTest, ShowingAndHidingWidensAndShrinksTheWindowAsMeasured)
{
    struct Case {
        double width;
        // shown and hidden are setVisible's results: the new width, or 0 when the frame kept its
        // width. The other fields are checked after each call.
        double shown, widthAfterShow, hidden, widthAfterHide, trailingWhileHiding;
    };
    // Attached hidden, then shown and hidden without animation.
    const Case cases[] = {
        {1000, 1320, 1320, 1000, 1000, 312}, // widened by 320, which hiding gives back
        {1500, 0, 1500, 0, 1500, 332},       // wide enough: the frame stays, the card slides out
        {1320, 0, 1320, 980, 980, 332},      // never widened, at the limit: gives back 340
        {1322, 0, 1322, 982, 982, 332},      // within the 2-point tolerance
        {1323, 0, 1323, 0, 1323, 332},       // beyond it
        {900, 1320, 1320, 980, 980, 412},    // the calendar page keeps 980
    };
    // Showing widens to 1320 only below 1320. Hiding gives back what showing widened, but not
    // below 980, so 900 grew by 420 yet shrinks only to 980. A window that was not widened shrinks
    // by 340 when within 2 points of 1320. The hidden trailing constant is the widening minus 8
    // (320 − 8 = 312, 420 − 8 = 412), or 340 − 8 = 332 when nothing widened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Visibility lives in the shared model, not the manager. Hiding through a new manager
        // before attach therefore makes attach build the card hidden and leave the frame alone.
        SidebarManager fresh(model, loop);
        fresh.setVisible(false, false);
        auto w = window(c.width);
        fresh.attach(w);
        // 980 is the minimum while the card is hidden; showing raises it by 340 to 1320.
        EXPECT_EQ(w->minSize, (platform::Size{980, 600}));
        EXPECT_EQ(fresh.setVisible(true, false), c.shown);
        EXPECT_EQ(w->frame().width, c.widthAfterShow);
        EXPECT_EQ(w->minSize, (platform::Size{1320, 600}));
        EXPECT_EQ(fresh.trailingConstraint()->constant, -8);
        EXPECT_EQ(fresh.setVisible(false, false), c.hidden);
        EXPECT_EQ(w->frame().width, c.widthAfterHide);
        EXPECT_EQ(w->minSize, (platform::Size{980, 600}));
        EXPECT_TRUE(fresh.card()->isHidden);
        EXPECT_EQ(fresh.card()->alphaValue, 0);
        EXPECT_EQ(fresh.trailingConstraint()->constant, c.trailingWhileHiding);
        fresh.setVisible(true, false); // leave the shared model visible for the next case
    }
}

TEST_F(SidebarManagerTest, AWindowThatMustWidenMovesLeftToStayOnItsScreen)
{
    struct Case {
        double x;
        platform::Rect screen;
        double expectedX;
    };
    // The widened frame is 1320 wide. From x 300 its right edge would be 1620, past 1440, so x
    // becomes 1440 − 1320 = 120. From x 50 it ends at 1370 and fits. The narrow screen spans 100
    // to 1100, too small for 1320, so x stops at the screen's left edge.
    const Case cases[] = {
        {300, {0, 0, 1440, 900}, 120},   // would pass the right edge: ends on it
        {50, {0, 0, 1440, 900}, 50},     // fits: stays
        {300, {100, 0, 1000, 900}, 100}, // a narrow screen: never left of its left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        SidebarManager fresh(model, loop);
        fresh.setVisible(false, false);
        auto w = window(1000, c.x, c.screen);
        fresh.attach(w);
        EXPECT_EQ(fresh.setVisible(true, false), 1320);
        EXPECT_EQ(w->frame(), (platform::Rect{c.expectedX, 100, 1320, 800}));
    }
}

TEST_F(SidebarManagerTest, AttachWidensAVisibleCardsWindowAndBuildsTheCardOnTop)
{
    auto w = window(1000);
    w->contentView()->addSubview(std::make_shared<platform::View>()); // the host's own page
    // The card starts visible in the model, so attach widens 1000 to 1320 by itself.
    manager.attach(w);
    EXPECT_EQ(w->frame().width, 1320);
    EXPECT_EQ(manager.lastExpandedDelta(), 0) << "attach does not record what it widened";
    EXPECT_EQ(w->minSize, (platform::Size{1320, 600}));
    auto card = manager.card();
    ASSERT_TRUE(card);
    // The card is added after the host's page, so it is the last subview and draws above it.
    EXPECT_EQ(w->contentView()->subviews().back(), card);
    EXPECT_EQ(card->material, "sidebar");
    EXPECT_EQ(card->cornerRadius, 10);
    EXPECT_EQ(card->cornerCurve, "continuous");
    EXPECT_EQ(card->borderWidth, 1);
    EXPECT_EQ(card->borderColorAlpha, 0.35);
    EXPECT_EQ(trailing(), -8);
    EXPECT_EQ(manager.topConstraint()->constant, 60);

    // Reattaching to the same window keeps the card. Attaching to another window builds a new card
    // there and takes the old one out of the first window, leaving only the host's page.
    manager.attach(w);
    EXPECT_EQ(manager.card(), card) << "a second attach to the same window keeps the card";
    auto other = window(1400);
    manager.attach(other);
    EXPECT_NE(manager.card(), card);
    EXPECT_EQ(other->contentView()->subviews().back(), manager.card());
    EXPECT_TRUE(w->contentView()->subviews().size() == 1) << "the old card left the first window";
}

TEST_F(SidebarManagerTest, AnAnimatedShowSetsTheMinimumSizeWhenTheAnimationEnds)
{
    manager.setVisible(false, false);
    auto w = window(1000);
    manager.attach(w);
    // The frame takes its new width at once, but the minimum size waits for the 0.25-second group
    // to end: still 980 at 0.24 s, 1320 at 0.25 s.
    EXPECT_EQ(manager.setVisible(true, true), 1320);
    EXPECT_EQ(w->frame().width, 1320);
    EXPECT_EQ(manager.animations().groups().back(), (platform::AnimationContext::Group{0.25, "easeInEaseOut"}));
    EXPECT_EQ(w->minSize, (platform::Size{980, 600}));
    loop.advance(0.24);
    EXPECT_EQ(w->minSize, (platform::Size{980, 600}));
    loop.advance(0.01);
    EXPECT_EQ(w->minSize, (platform::Size{1320, 600}));

    // Hiding returns 1000, giving back the 320 this show added. The minimum drops first so the
    // frame may shrink, and the card is hidden only when the animation finishes.
    EXPECT_EQ(manager.setVisible(false, true), 1000);
    EXPECT_EQ(w->minSize, (platform::Size{980, 600})) << "hiding lowers the minimum at once";
    EXPECT_FALSE(manager.card()->isHidden);
    loop.advance(0.25);
    EXPECT_TRUE(manager.card()->isHidden);
}

TEST_F(SidebarManagerTest, AShowDuringTheHidingAnimationKeepsTheCardShown)
{
    auto w = window(1000);
    manager.attach(w);
    // The show arrives before the hide's 0.25 s end. The hide's completion must then not hide the
    // card, lower the minimum or drop the tree.
    manager.setVisible(false, true);
    manager.setVisible(true, true);
    loop.advance(0.25);
    EXPECT_FALSE(manager.card()->isHidden);
    EXPECT_EQ(manager.card()->alphaValue, 1);
    EXPECT_EQ(w->minSize, (platform::Size{1320, 600}));
    ASSERT_TRUE(manager.shownTree());
    EXPECT_EQ(manager.shownTree()->id, "sidebarRoot");
}

TEST_F(SidebarManagerTest, TheSidebarTreeIsShownOnlyWithTheCard)
{
    // Before attach there is no card and no tree. Hiding drops the tree and stops the hosting view
    // from showing it.
    EXPECT_FALSE(manager.shownTree());
    manager.attach(window(1400));
    ASSERT_TRUE(manager.shownTree());
    EXPECT_TRUE(manager.hostingView()->hosting().isShown());
    manager.setVisible(false, false);
    EXPECT_FALSE(manager.shownTree());
    EXPECT_FALSE(manager.hostingView()->hosting().isShown());
}

TEST_F(SidebarManagerTest, VisibilityBeforeAttachIsRecordedAndBuildsTheCardHidden)
{
    // With no window there is no width to return, so both calls give 0. The hidden state is still
    // stored in the model.
    EXPECT_EQ(manager.setVisible(false, true), 0);
    EXPECT_EQ(manager.setVisible(false, true), 0);
    EXPECT_FALSE(model.isVisible());
    auto w = window(1000);
    manager.attach(w);
    EXPECT_TRUE(manager.card()->isHidden);
    EXPECT_EQ(manager.card()->alphaValue, 0);
    // A card built hidden sits at 340, while a card hidden after a show sat at 332 in the first
    // test.
    EXPECT_EQ(trailing(), 340);
    EXPECT_EQ(w->frame().width, 1000);
}

TEST_F(SidebarManagerTest, HostViewNamesMapToLayoutsInAnyLetterCase)
{
    // Several spellings reach each layout. Anything unmatched falls back to the day layout,
    // including the empty name, "weekly" and a name with non-ASCII bytes after WEEK.
    const std::pair<const char*, SidebarViewMode> cases[] = {
        {"customDay", SidebarViewMode::fourDay}, {"CUSTOM_DAYS", SidebarViewMode::fourDay},
        {"fourday", SidebarViewMode::fourDay},   {"Four_Day", SidebarViewMode::fourDay},
        {"4DAY", SidebarViewMode::fourDay},      {"4_day", SidebarViewMode::fourDay},
        {"week", SidebarViewMode::week},         {"CustomWeek", SidebarViewMode::week},
        {"CUSTOM_WEEKS", SidebarViewMode::week}, {"Day", SidebarViewMode::day},
        {"month", SidebarViewMode::fantastical}, {"YEAR", SidebarViewMode::fantastical},
        {"AGENDA", SidebarViewMode::fantastical}, {"schedule", SidebarViewMode::fantastical},
        {"Fantastical", SidebarViewMode::fantastical}, {"weekly", SidebarViewMode::day},
        {"", SidebarViewMode::day},              {"WEEK\xC4\xB0", SidebarViewMode::day},
    };
    for (const auto& [mode, layout] : cases)
        EXPECT_EQ(sidebarLayoutForHostMode(mode), layout) << mode;
}

TEST_F(SidebarManagerTest, AnAnchorParsesAsAGregorianDayAndAWeekdayOutsideTheWeekIsIgnored)
{
    // Overrides the fixture's locale and zone for this test only. The anchor is read as a
    // Gregorian day at midnight in that zone: UTC midnight of that day, 1741737600, minus 7 × 3600
    // = 25200 gives 1741712400.
    platform::ScopedDateEnvironment thai("th_TH", "Asia/Bangkok");
    manager.setViewMode("Week", std::string("2025-03-12"), 2);
    EXPECT_EQ(model.firstWeekday(), 2);
    EXPECT_EQ(model.gcalTimeframe(), "week");
    EXPECT_EQ(model.anchorDate(), 1741712400); // 2025-03-12T00:00:00+07:00
    // Weekdays 0, 8 and −1 are ignored, and so is an anchor that does not parse, so both values
    // from the first call stay.
    for (int weekday : {0, 8, -1}) {
        manager.setViewMode("day", std::string("not a day"), weekday);
        EXPECT_EQ(model.firstWeekday(), 2);
        EXPECT_EQ(model.anchorDate(), 1741712400);
    }
}

TEST_F(SidebarManagerTest, TheCardKeepsItsTopWhateverTheHostReportsAndTheModelTakesTheGeometry)
{
    manager.attach(window(1400));
    // The top is moved by hand to show that setScrollPosition puts it back to 60 whatever it was.
    // The last argument goes to the model's card top instead.
    manager.topConstraint()->constant = 75;
    manager.setScrollPosition(9, 50, 160, 700, 120);
    EXPECT_EQ(manager.topConstraint()->constant, 60);
    EXPECT_EQ(model.gcalCardTop(), 120);
    EXPECT_EQ(model.gridScrollY(), 450);
}

TEST_F(SidebarManagerTest, EventRequestsCarryWholeMillisecondsTruncatedTowardZero)
{
    // Seconds become whole milliseconds truncated toward zero. 0.2509 s is 250.9 ms, giving 250;
    // −0.0015 s is −1.5 ms, giving −1 rather than −2. The large instant multiplies to an exact
    // 1741737600000.
    const std::pair<double, const char*> cases[] = {
        {0.25, "250"}, {0.2509, "250"}, {-0.0015, "-1"}, {1741737600, "1741737600000"}};
    for (const auto& [instant, payload] : cases) {
        emitted.clear();
        model.onEnsureRange(instant);
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0], std::make_pair(std::string("sidebarEnsureRange"), std::string(payload)));
    }
}

TEST_F(SidebarManagerTest, DataThatIsNotAJSONObjectLeavesThePreviousData)
{
    // A valid object sets one account. Each later input is ignored and the account stays: empty,
    // not JSON, an array, a string, cut off or null.
    manager.updateData(R"({"accounts":[{"id":"a","name":"A"}]})");
    for (const char* bad : {"", "not json", "[1,2]", "\"text\"", "{\"accounts\":", "null"})
        manager.updateData(bad);
    ASSERT_EQ(trayModel.accounts().size(), 1u);
    EXPECT_EQ(trayModel.accounts()[0].id, "a");
}

TEST_F(SidebarManagerTest, AClosingWindowTakesTheCardButKeepsTheVisibility)
{
    auto w = window(1000);
    manager.attach(w);
    // Hidden before the close. Afterwards the manager has no card or window, and a show returns 0
    // but is recorded, so the next window is widened at attach.
    manager.setVisible(false, false);
    w->close();
    EXPECT_FALSE(manager.card());
    EXPECT_FALSE(manager.window());
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(manager.setVisible(true, false), 0);
    auto next = window(1000);
    manager.attach(next);
    EXPECT_EQ(next->frame().width, 1320);
}

class SidebarSwipeTest : public SidebarManagerTest {
protected:
    // The base is built first, and w, a member initialiser, is set before this body runs. The
    // 1400-wide window lets attach show the card without widening. The week layout anchored on
    // 2025-03-12 is where the pages below start, and clearing drops what setViewMode sent.
    SidebarSwipeTest()
    {
        manager.attach(w);
        manager.setViewMode("week", std::string("2025-03-12"), 1);
        emitted.clear();
    }
    std::shared_ptr<platform::HostWindow> w = window(1400);

    // A horizontal scroll over the card (window coordinates, y up).
    platform::Event scroll(double dx, std::uint32_t phase = platform::EventPhase::changed, std::uint32_t momentum = 0,
                           double x = 1200, double y = 600)
    {
        platform::Event e;
        e.type = platform::EventType::scrollWheel;
        e.window = w->handle();
        e.locationX = x;
        e.locationY = y;
        e.scrollingDeltaX = dx;
        e.phase = phase;
        e.momentumPhase = momentum;
        return e;
    }
    std::vector<std::string> days() const
    {
        std::vector<std::string> keys;
        // Keeps only payloads, which for these page requests are day keys.
        for (const auto& [action, payload] : emitted)
            keys.push_back(payload);
        return keys;
    }
};

TEST_F(SidebarSwipeTest, TheCardOwnsScrollsOverItselfWhileShown)
{
    // An event is claimed only while the card is shown, only for its own window and only inside
    // the card's area. 4 is passed as a raw phase value.
    EXPECT_TRUE(manager.ownsGesture(scroll(5)));
    EXPECT_FALSE(manager.ownsGesture(scroll(5, 4, 0, 1000, 600))) << "left of the card";
    EXPECT_FALSE(manager.ownsGesture(scroll(5, 4, 0, 1200, 850))) << "above the card's top (60 from the top)";
    auto other = scroll(5);
    other.window = w->handle() + 0x10;
    EXPECT_FALSE(manager.ownsGesture(other));
    manager.setVisible(false, false);
    EXPECT_FALSE(manager.ownsGesture(scroll(5)));
}

TEST_F(SidebarSwipeTest, OneSwipePagesOneDayHoweverLongItGoes)
{
    using namespace platform::EventPhase;
    // handleScrollWheel returns false to swallow an event and true to let it pass on. The began
    // event's −10 alone does not page; −30 in total pages to the day before. The further −200 in
    // the same swipe pages nothing, and only a new began after ended pages again: two days in all,
    // each with a 0.2 s easeInOut animation.
    EXPECT_FALSE(manager.handleScrollWheel(scroll(-10, began)));
    manager.handleScrollWheel(scroll(-10));
    manager.handleScrollWheel(scroll(-10)); // 30 points to the left: the day before
    for (int i = 0; i < 10; ++i)
        manager.handleScrollWheel(scroll(-20));
    manager.handleScrollWheel(scroll(0, ended));
    manager.handleScrollWheel(scroll(-40, began));
    EXPECT_EQ(days(), (std::vector<std::string>{"2025-03-11", "2025-03-10"}));
    EXPECT_EQ(manager.animations().groups().back(), (platform::AnimationContext::Group{0.2, "easeInOut"}));
}

TEST_F(SidebarSwipeTest, APauseStartsANewSwipeAndMomentumNeverPages)
{
    // 30 points page at once, to the 13th. After 0.3 s the next scroll still belongs to that swipe
    // and does nothing. After 0.31 s more it starts a new swipe, the 14th. A momentum event is
    // swallowed without paging, and an inverted −30 counts as +30, the 15th.
    manager.handleScrollWheel(scroll(30));
    loop.advance(0.3);
    manager.handleScrollWheel(scroll(30)); // within 0.3 s: the same swipe
    loop.advance(0.31);
    manager.handleScrollWheel(scroll(30)); // a new swipe
    loop.advance(1);
    EXPECT_FALSE(manager.handleScrollWheel(scroll(40, 0, platform::EventPhase::changed))) << "swallowed";
    auto inverted = scroll(-30, platform::EventPhase::began);
    inverted.isDirectionInvertedFromDevice = true;
    manager.handleScrollWheel(inverted);
    EXPECT_EQ(days(), (std::vector<std::string>{"2025-03-13", "2025-03-14", "2025-03-15"}))
        << "a device that inverts its direction pages the other way";
}

TEST_F(SidebarSwipeTest, OtherLayoutsSwallowTheSwipeAndVerticalScrollsPassThrough)
{
    // In the week layout a 1.5-point scroll passes on, and so does one that also moves 3 points
    // vertically. The day layout swallows a 60-point swipe.
    EXPECT_TRUE(manager.handleScrollWheel(scroll(1.5)));
    auto vertical = scroll(3);
    vertical.scrollingDeltaY = 3;
    EXPECT_TRUE(manager.handleScrollWheel(vertical));
    manager.setViewMode("day", std::nullopt, std::nullopt);
    emitted.clear();
    EXPECT_FALSE(manager.handleScrollWheel(scroll(-60, platform::EventPhase::began)));
    manager.setViewMode("4day", std::nullopt, std::nullopt);
    emitted.clear();
    // The four-day strip pages forward from the anchor only: −60 sends nothing, and +60 sends the
    // 13th.
    manager.handleScrollWheel(scroll(-60, platform::EventPhase::began));
    EXPECT_TRUE(emitted.empty()) << "the four-day strip begins on the anchor: no day before it";
    manager.handleScrollWheel(scroll(60, platform::EventPhase::began));
    EXPECT_EQ(days(), (std::vector<std::string>{"2025-03-13"}));
}

TEST_F(SidebarManagerTest, TransparencyChoosesTheCardsMaterial)
{
    manager.attach(window(1400));
    // Without transparency the card uses the under-window background material and the inactive
    // state. With it, the card uses the sidebar material blended behind the window and follows the
    // window's active state. The model's dark-mode flag reads false after the first call.
    manager.setTransparency(false, false);
    EXPECT_EQ(manager.card()->material, "underWindowBackground");
    EXPECT_EQ(manager.card()->state, "inactive");
    EXPECT_FALSE(model.isDarkMode());
    manager.setTransparency(true, true);
    EXPECT_EQ(manager.card()->material, "sidebar");
    EXPECT_EQ(manager.card()->blendingMode, "behindWindow");
    EXPECT_EQ(manager.card()->state, "followsWindowActiveState");
}

} // namespace
} // namespace calvora
