#include "Platform/Desktop/Font.h"
#include "Platform/Desktop/Menu.h"
#include "Platform/Desktop/Popover.h"
#include "Platform/Desktop/StatusBar.h"

#include <gmock/gmock.h>

namespace platform {
namespace {

using ::testing::ElementsAre;

TEST(DesktopMenu, OnlyChoosableItemsOfAnOpenMenuRunAndChoosingCloses)
{
    std::vector<std::string> ran;
    Menu menu;
    // Builds an item whose action records its title. ran is captured by reference and title by
    // value, so each action logs its own title.
    auto item = [&](std::string title, bool enabled) {
        MenuItem made;
        made.title = title;
        made.isEnabled = enabled;
        made.action = [&ran, title] { ran.push_back(title); };
        return made;
    };
    menu.addItem(item("On", true));
    menu.addItem(item("Off", false));
    menu.addItem(MenuItem::separator());
    MenuItem noAction;
    noAction.title = "No action";
    menu.addItem(noAction);

    // choose refuses a closed menu, disabled items, separators, items without an action and
    // indices past the end. Only a successful choice closes the menu, which is why it is still
    // open after the refusals.
    EXPECT_FALSE(menu.choose(0)); // not open
    menu.popUp();
    EXPECT_FALSE(menu.choose(1));
    EXPECT_FALSE(menu.choose(2));
    EXPECT_FALSE(menu.choose(3));
    EXPECT_FALSE(menu.choose(9));
    EXPECT_TRUE(menu.isOpen());
    EXPECT_TRUE(menu.choose(0));
    EXPECT_FALSE(menu.isOpen());
    EXPECT_THAT(ran, ElementsAre("On"));
    // indexOfItem looks an item up by title and gives an empty result when no item has it.
    EXPECT_EQ(menu.indexOfItem("No action"), 3u);
    EXPECT_FALSE(menu.indexOfItem("Missing"));
}

TEST(DesktopStatusBar, MouseDownSendsTheActionForChosenButtonsWithTheEventCurrent)
{
    StatusBar bar;
    auto item = bar.statusItem(StatusItem::variableLength);
    std::vector<std::optional<Event>> seen;
    item->button()->setAction([&] { seen.push_back(currentEvent()); });

    // With the default mask the right press sends nothing, while the control-left press is sent
    // and carries its modifier in the event.
    item->button()->mouseDown(EventType::rightMouseDown); // not in the default mask
    item->button()->mouseDown(EventType::leftMouseDown, ModifierFlags::control);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->type, EventType::leftMouseDown);
    EXPECT_EQ(seen[0]->modifierFlags, ModifierFlags::control);
    EXPECT_FALSE(currentEvent()); // only during the dispatch

    // Once the mask is widened, the right press is sent. performClick also sends, but with no
    // current event, because the click comes from code.
    item->button()->sendActionOn(eventMask(EventType::rightMouseDown));
    item->button()->mouseDown(EventType::rightMouseDown);
    item->button()->performClick(); // in code: no event
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2]);
}

TEST(DesktopStatusBar, AMenuSetOnTheItemOpensInsteadOfTheActionAndStaysOpenAfterItIsUnset)
{
    StatusBar bar;
    auto item = bar.statusItem(StatusItem::variableLength);
    int actions = 0;
    item->button()->setAction([&] { ++actions; });
    auto menu = std::make_shared<Menu>();
    // The menu is read at click time. Setting it, clicking and unsetting it leaves the menu open
    // and the action unrun, and openMenu keeps reporting the menu until it is dismissed.
    item->menu = menu;
    item->button()->performClick();
    item->menu = nullptr;
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(item->openMenu(), menu);
    menu->dismiss();
    EXPECT_FALSE(item->openMenu());

    bar.removeStatusItem(item);
    EXPECT_TRUE(bar.items().empty());
}

// An open menu tracks the mouse: a press on the item, whichever button,
// closes it and sends nothing; the next press acts again. Taking the item
// off the bar closes its menu.
TEST(DesktopStatusBar, APressWhileTheItemsMenuIsOpenOnlyClosesIt)
{
    StatusBar bar;
    auto item = bar.statusItem(StatusItem::variableLength);
    std::vector<EventType> actions;
    item->button()->setAction([&] { actions.push_back(currentEvent()->type); });
    item->button()->sendActionOn(eventMask(EventType::leftMouseDown) | eventMask(EventType::rightMouseDown));
    auto menu = std::make_shared<Menu>();
    // Opens the menu with the set, click and unset steps, so no menu is left on the item and the
    // next press would otherwise reach the action.
    auto open = [&] {
        item->menu = menu;
        item->button()->performClick();
        item->menu = nullptr;
        ASSERT_EQ(item->openMenu(), menu);
    };
    // Both left and right presses are in the mask here. For each kind of press, the first press
    // only closes the open menu and the second sends the action with that event type.
    for (auto press : {std::pair{EventType::leftMouseDown, std::uint64_t{0}},
                       std::pair{EventType::leftMouseDown, ModifierFlags::control},
                       std::pair{EventType::rightMouseDown, std::uint64_t{0}}}) {
        open();
        item->button()->mouseDown(press.first, press.second);
        EXPECT_FALSE(menu->isOpen());
        EXPECT_TRUE(actions.empty());
        item->button()->mouseDown(press.first, press.second);
        EXPECT_THAT(actions, ElementsAre(press.first));
        actions.clear();
    }

    open();
    bar.removeStatusItem(item);
    EXPECT_FALSE(menu->isOpen());
}

// Records each delegate call along with whether the popover still counted as shown at that moment.
class RecordingDelegate : public PopoverDelegate {
public:
    std::vector<std::string> calls;
    void popoverWillClose(Popover& popover) override { calls.push_back(popover.isShown() ? "will(shown)" : "will"); }
    void popoverDidClose(Popover& popover) override { calls.push_back(popover.isShown() ? "did(shown)" : "did"); }
};

TEST(DesktopPopover, ClosesTellTheDelegateAroundTheCloseAndOnlyWhenShown)
{
    StatusBar bar;
    auto item = bar.statusItem(-1);
    RecordingDelegate delegate;
    Popover popover;
    popover.delegate = &delegate;

    popover.performClose(); // not shown: nothing
    popover.show({0, 0, 20, 22}, *item->button(), RectEdge::minY);
    popover.makeKey();
    EXPECT_TRUE(popover.isKey());
    // With the default behaviour, an outside click leaves the popover alone. Once it is transient,
    // an outside click closes it and also takes away its key status. The delegate sees it shown
    // during the will-close call and not during the did-close call, and the anchor rectangle is
    // kept after closing.
    popover.clickOutside(); // application-defined: stays
    EXPECT_TRUE(popover.isShown());
    popover.behavior = PopoverBehavior::transient;
    popover.clickOutside();
    EXPECT_FALSE(popover.isShown());
    EXPECT_FALSE(popover.isKey());
    EXPECT_THAT(delegate.calls, ElementsAre("will(shown)", "did"));
    EXPECT_EQ(popover.anchorRect(), (Rect{0, 0, 20, 22}));
}

TEST(DesktopFont, MeasuresWithTheMachinesFonts)
{
    Font font = Font::system(12);
    // Widths are compared by relation, with a tolerance of one point, because exact glyph widths
    // depend on the installed fonts. Doubling the size should roughly double the width.
    EXPECT_GT(font.width("Hello"), font.width("Hi"));
    EXPECT_EQ(font.width(""), 0);
    EXPECT_NEAR(Font::system(24).width("Hello"), 2 * font.width("Hello"), 1.0);
    EXPECT_GT(font.capHeight(), 5);
    EXPECT_LT(font.capHeight(), 12);
    EXPECT_GT(Font::boldSystem(12).width("Hello"), font.width("Hello"));
    // Tabular digits: every number of the same length is as wide.
    Font digits = Font::monospacedDigitSystem(12, FontWeight::regular);
    EXPECT_DOUBLE_EQ(digits.width("11h 11m"), digits.width("00h 00m"));
    // The description combines the size, the weight and the digit style.
    EXPECT_EQ(digits.description(), "12pt regular tabular-digits");
}

} // namespace
} // namespace platform
