/*
 * Tests the conversions the desktop status item uses to publish a menu and an icon: menu items
 * into dbusmenu entries with stable ids, text into one plain line, a label into tooltip markup, an
 * image into a square ARGB pixmap, and a button's title into its label. Each dbusMenuEntries call
 * takes a DBusMenuIds object, which carries ids from one build of the menu to the next. The last
 * test checks which StatusBar events reach its presenter.
 */
#include "Platform/Desktop/DBusMenuExporter.h"
#include "Platform/Desktop/StatusNotifierItem.h"

#include <cairo.h>
#include <gmock/gmock.h>

#include <map>
#include <set>

namespace platform {
namespace {

using ::testing::ElementsAre;
using Shortcut = std::vector<std::vector<std::string>>;

// Each item gets a no-op action, so a test that wants an inert item clears it itself, as "In 5
// Mins" does.
MenuItem titled(std::string title)
{
    MenuItem item;
    item.title = std::move(title);
    item.action = [] {};
    return item;
}

// Paints the whole image one opaque colour, giving a menu item a picture whose PNG bytes are
// checked.
Image filled(Size size, double red, double green, double blue)
{
    return *drawImage(size, 1, [&](cairo_t* context) {
        cairo_set_source_rgb(context, red, green, blue);
        cairo_paint(context);
    });
}

TEST(DBusMenuEntries, ItemsCarryOnlyWhatDiffersFromTheProtocolsDefaults)
{
    Menu menu;
    menu.addItem(titled("Join \u201cmy_call\u201d"));
    MenuItem info = titled("In 5 Mins");
    info.isEnabled = false;
    info.action = nullptr;
    menu.addItem(info);
    menu.addItem(MenuItem::separator());
    MenuItem ticked = titled("Show Completed Tasks");
    ticked.state = ControlState::on;
    menu.addItem(ticked);
    MenuItem mixed = titled("Some");
    mixed.state = ControlState::mixed;
    menu.addItem(mixed);
    MenuItem settings = titled("Preferences\u2026");
    settings.keyEquivalent = ",";
    menu.addItem(settings);
    MenuItem quit = titled("Quit");
    quit.keyEquivalent = "Q"; // upper case: with Shift
    quit.keyEquivalentModifierMask = ModifierFlags::command | ModifierFlags::option;
    menu.addItem(quit);
    MenuItem pictured = titled("Pictured");
    pictured.image = filled({2, 2}, 1, 0, 0);
    menu.addItem(pictured);

    DBusMenuIds ids;
    // With a fresh DBusMenuIds, ids run from 1 in menu order; 0 is left for the root.
    auto entries = dbusMenuEntries(menu, ids);
    ASSERT_EQ(entries.size(), 8u);
    // In the expected labels a single underscore is doubled, because dbusmenu treats it as an
    // access-key marker. Defaults such as enabled true or an off toggle are left out. State on
    // gives 1 and mixed gives −1. Command maps to Control and option to Alt, "," becomes "comma",
    // and an upper-case key adds Shift and is lowered. The eighth item is checked separately for
    // its PNG.
    std::vector<DBusMenuProperties> expected{
        {{"label", std::string("Join \u201cmy__call\u201d")}},
        {{"label", std::string("In 5 Mins")}, {"enabled", false}},
        {{"type", std::string("separator")}},
        {{"label", std::string("Show Completed Tasks")}, {"toggle-type", std::string("checkmark")},
         {"toggle-state", std::int32_t{1}}},
        {{"label", std::string("Some")}, {"toggle-type", std::string("checkmark")}, {"toggle-state", std::int32_t{-1}}},
        {{"label", std::string("Preferences\u2026")}, {"shortcut", Shortcut{{"Control", "comma"}}}},
        {{"label", std::string("Quit")}, {"shortcut", Shortcut{{"Control", "Alt", "Shift", "q"}}}},
    };
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(entries[index].id, std::int32_t(index + 1));
        EXPECT_EQ(entries[index].properties, expected[index]) << index;
    }
    // The icon data starts with the standard PNG signature.
    const auto& png = std::get<DBusMenuPNG>(entries[7].properties.at("icon-data")).bytes;
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    // Lookup is by id, not index: id 8 is entries[7], while 0 (the root) and 9 (past the end) give
    // null.
    EXPECT_EQ(findDBusMenuEntry(entries, 8), &entries[7]);
    EXPECT_FALSE(findDBusMenuEntry(entries, 0));
    EXPECT_FALSE(findDBusMenuEntry(entries, 9));
}

TEST(DBusMenuEntries, AnItemKeepsItsIdAcrossRebuildsAndNoIdIsEverGivenToAnotherItem)
{
    auto item = [](const char* identifier, const char* title) {
        MenuItem made = titled(title);
        made.identifier = identifier;
        return made;
    };
    auto menuOf = [](std::vector<MenuItem> items) {
        Menu menu;
        for (auto& made : items)
            menu.addItem(std::move(made));
        return menu;
    };
    DBusMenuIds ids;
    // Maps each title to the id it got in this build. Every call goes through the same ids object.
    auto idsByTitle = [&ids](const Menu& menu) {
        std::map<std::string, std::int32_t> byTitle;
        auto entries = dbusMenuEntries(menu, ids);
        for (std::size_t index = 0; index < entries.size(); ++index)
            byTitle[menu.items[index].title] = entries[index].id;
        return byTitle;
    };
    // With a meeting; then without it, a renamed item, and two items the
    // first menu did not have; then the meeting back.
    auto first = idsByTitle(menuOf({item("join", "Join \u201cA\u201d"), item("", "Open"), item("", "Open"),
                                    item("tasks", "Show Completed Tasks"), item("quit", "Quit")}));
    auto second = idsByTitle(menuOf({item("", "Open"), item("", "Open"), item("tasks", "Show Completed Tasks"),
                                     item("", "New"), item("quit", "Quit Now")}));
    auto third = idsByTitle(menuOf({item("join", "Join \u201cB\u201d"), item("quit", "Quit")}));
    // Items with an identifier keep their id through a rename ("Quit" to "Quit Now") and through a
    // build without them ("Join").
    EXPECT_EQ(second.at("Show Completed Tasks"), first.at("Show Completed Tasks"));
    EXPECT_EQ(second.at("Quit Now"), first.at("Quit"));
    EXPECT_EQ(third.at("Join \u201cB\u201d"), first.at("Join \u201cA\u201d"));
    std::set<std::int32_t> firstIds;
    for (const auto& [title, id] : first)
        firstIds.insert(id);
    // Five items in the first menu, but the two "Open"s share one map key, so four distinct ids
    // show that join, Open, tasks and quit were not merged.
    EXPECT_EQ(firstIds.size(), 4u); // "Open" twice: the map holds one
    // "New" has no identifier, so it must not reuse any earlier id, not even the ids of the
    // dropped items.
    EXPECT_FALSE(firstIds.count(second.at("New"))) << "a new item takes a new id";
    EXPECT_FALSE(firstIds.count(0)) << "0 is the root's";
}

TEST(DBusMenuEntries, AToggleIsACheckmarkAlsoWhileOffAndTextIsOneLineOfPlainText)
{
    Menu menu;
    MenuItem toggle = titled("Show Completed Tasks");
    // An item marked as a toggle reports the checkmark type and state 0 even while it is off.
    toggle.isToggle = true;
    menu.addItem(toggle);
    // The length 24 keeps the embedded NUL in the string. NUL, tab and the newline each become one
    // space: "Join “Stand up” now ".
    menu.addItem(titled(std::string("Join \u201cStand\0up\u201d\tnow\n", 24)));
    DBusMenuIds ids;
    auto entries = dbusMenuEntries(menu, ids);
    EXPECT_EQ(entries[0].properties, (DBusMenuProperties{{"label", std::string("Show Completed Tasks")},
                                                          {"toggle-type", std::string("checkmark")},
                                                          {"toggle-state", std::int32_t{0}}}));
    EXPECT_EQ(std::get<std::string>(entries[1].properties.at("label")), "Join \u201cStand up\u201d now ");

    struct Case {
        std::string text;
        std::string plain;
    };
    // Each control character turns into its own space, so "\r\n" gives two. An incomplete UTF-8
    // sequence becomes U+FFFD. "&" and "<" pass through, since the label is plain text. Each byte
    // of an overlong encoding becomes its own replacement character.
    for (const auto& c : std::vector<Case>{
             {std::string("a\0b", 3), "a b"},
             {"a\r\nb\tc\x7f", "a  b c "},
             {"caf\xc3", "caf\uFFFD"},
             {"Q&A <x>", "Q&A <x>"},
             // Unicode's own line breaks and the C1 controls, as a panel would lay them out.
             {"para\u2028line\u2029x\u0085nel\u009bcsi", "para line x nel csi"},
             {"\u0080\u009f\u00a0", "  \u00a0"}, // C1's ends; a no-break space is text
             {"a\xc0\x8a" "b", "a\uFFFD\uFFFDb"}, // an overlong line feed is no line feed
         })
        EXPECT_EQ(dbusPlainText(c.text), c.plain) << c.plain;
}

TEST(StatusNotifierToolTip, TheLabelIsEscapedAsMarkup)
{
    // &, < and > are escaped and double quotes are left alone. An existing entity is escaped
    // again, so "&amp;" becomes "&amp;amp;".
    EXPECT_EQ(StatusNotifierItem::toolTipMarkup("5m: Q&A <x> \"y\" &amp;"), "5m: Q&amp;A &lt;x&gt; \"y\" &amp;amp;");
}

TEST(StatusNotifierPixmap, TheImageIsFittedToTheMiddleOfTheSquareAsUnpremultipliedARGBInNetworkOrder)
{
    // A wide image, half transparent: 4 × 2 points of red at half opacity.
    auto image = *drawImage({4, 2}, 1, [](cairo_t* context) {
        cairo_set_source_rgba(context, 1, 0, 0, 0.5);
        cairo_paint(context);
    });
    // The 4 × 2 image is fitted to the width of the 4-pixel square and centred, so it fills rows 1
    // and 2.
    auto pixmap = StatusNotifierItem::pixmap(image, 4);
    // 4 × 4 pixels, 4 bytes each: 64 bytes.
    ASSERT_EQ(pixmap.argb.size(), 4u * 4 * 4);
    auto pixel = [&](int x, int y) {
        std::vector<int> bytes;
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(pixmap.argb[(y * 4 + x) * 4 + i]));
        return bytes;
    };
    EXPECT_THAT(pixel(0, 0), ElementsAre(0, 0, 0, 0));  // above the image
    EXPECT_THAT(pixel(3, 3), ElementsAre(0, 0, 0, 0));  // below it
    auto middle = pixel(1, 1);
    EXPECT_NEAR(middle[0], 128, 2);
    // Cairo stores red premultiplied at about 128; the pixmap divides the alpha out again to about
    // 255.
    EXPECT_NEAR(middle[1], 255, 2); // red, not premultiplied
    EXPECT_EQ(middle[2], 0);
    EXPECT_EQ(middle[3], 0);
    // An empty image still gives a fully transparent 22 × 22 square: 1936 zero bytes, not an empty
    // buffer.
    EXPECT_EQ(StatusNotifierItem::pixmap(Image{}, 22).argb, std::string(22 * 22 * 4, '\0'));
}

TEST(StatusNotifierLabel, TheTitlesTextWithoutImagesOrSpaceAtItsEnds)
{
    StatusBar bar;
    auto item = bar.statusItem(StatusItem::variableLength);
    auto& title = item->button()->attributedTitle;
    title.appendText(" ", Font{});
    title.appendAttachment(TextAttachment{});
    title.appendText(std::string(" 5m: Stand\0up\n", 14), Font{});
    // The attachment is dropped, the NUL becomes a space, and the spaces and the line break at
    // both ends are trimmed.
    EXPECT_EQ(StatusNotifierItem::label(*item->button()), "5m: Stand up");
}

TEST(StatusBarPresenter, IsToldOfTheItemsItsOwnerAddsChangesAndRemoves)
{
    struct Recording : StatusItemPresenter {
        std::vector<std::string>* calls;
        void statusItemAdded(const std::shared_ptr<StatusItem>&) override { calls->push_back("added"); }
        void statusItemChanged(const std::shared_ptr<StatusItem>&) override { calls->push_back("changed"); }
        void statusItemRemoved(const std::shared_ptr<StatusItem>&) override { calls->push_back("removed"); }
    };
    std::vector<std::string> calls;
    StatusBar bar;
    // Made before the presenter is set, so it is never reported as added.
    [[maybe_unused]] auto before = bar.statusItem(StatusItem::variableLength); // kept in memory only
    auto presenter = std::make_unique<Recording>();
    presenter->calls = &calls;
    bar.setPresenter(std::move(presenter));
    auto item = bar.statusItem(StatusItem::variableLength);
    bar.statusItemDidChange(item);
    bar.removeStatusItem(item);
    // A change or removal of an item no longer in the bar is not reported, so exactly three calls
    // arrive.
    bar.statusItemDidChange(item); // no longer in the bar
    bar.removeStatusItem(item);
    EXPECT_THAT(calls, ElementsAre("added", "changed", "removed"));
}

} // namespace
} // namespace platform
