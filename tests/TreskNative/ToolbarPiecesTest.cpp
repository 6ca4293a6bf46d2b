// The toolbar's small pieces: enabled flags, label templates and
// documents, the account switcher's segments, the navigation control, the
// buttons and the search field, each emitting its exact action.
#include "TreskNative/AccountSegmentedControl.h"
#include "TreskNative/ActionBridge.h"
#include "TreskNative/ItemValidation.h"
#include "TreskNative/NavSegmentedControl.h"
#include "TreskNative/ToolbarBuilder.h"
#include "TreskNative/ToolbarLabels.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

// Every action the bridge reports during a test, in order, as action and payload pairs; the
// fixture clears it so each test compares only its own emissions.
std::vector<std::pair<std::string, std::string>> emitted;
// Callback handed to ActionBridge; it copies both C strings into owned std::string values, so they
// outlive the call that passed them.
void record(const char* action, const char* payload) { emitted.emplace_back(action, payload); }

class ToolbarPiecesTest : public ::testing::Test {
protected:
    // Clearing before installing the callback keeps actions from an earlier test out of this
    // test's comparison.
    ToolbarPiecesTest()
    {
        emitted.clear();
        ActionBridge::setCallback(record);
    }
    // Removes the global callback and empties the simulated set of missing system symbols, so a
    // later test sees every symbol and no stale recorder.
    ~ToolbarPiecesTest() override
    {
        ActionBridge::setCallback(nullptr);
        platform::SystemSymbols::setMissing({});
    }
    using Emitted = std::vector<std::pair<std::string, std::string>>;
};

// An explicit set wins over setDefault whichever comes first, while a default alone decides an id
// that was never set.
TEST_F(ToolbarPiecesTest, AFlagOnceSetIsKeptByALaterDefault)
{
    ItemValidation validation;
    // An id never set or defaulted counts as enabled.
    EXPECT_TRUE(validation.isEnabled("never.set"));
    validation.set("x", false);
    // This default comes after an explicit value and is ignored.
    validation.setDefault("x", true);
    EXPECT_FALSE(validation.isEnabled("x"));
    validation.setDefault("y", false);
    EXPECT_FALSE(validation.isEnabled("y"));
    // An explicit value overrides the earlier default.
    validation.set("y", true);
    EXPECT_TRUE(validation.isEnabled("y"));
}

// format replaces each {key} found in the template from the arguments in one left-to-right pass,
// so inserted text is never scanned again.
TEST_F(ToolbarPiecesTest, TemplatesAreFilledInOnePassLeftToRight)
{
    ToolbarLabels labels{{{"t", "{name} has {count} unread{shortcut}"},
                          {"twice", "{count} of {count}"},
                          {"odd", "{ {name} } {unknown} {name"}}};
    struct Case {
        const char* key;
        std::map<std::string, std::string, std::less<>> arguments;
        const char* expected;
    };
    // An empty value erases its placeholder, as shortcut does in the first case; every occurrence
    // of a key is replaced; "{ ", an unknown key and an unclosed "{name" stay literal; a key
    // missing from the table formats to an empty string.
    const Case cases[] = {
        {"t", {{"name", "Work"}, {"count", "3"}, {"shortcut", ""}}, "Work has 3 unread"},
        {"twice", {{"count", "2"}}, "2 of 2"},
        // A value that looks like a placeholder is inserted as it is.
        {"t", {{"name", "{shortcut}"}, {"count", "{name}"}, {"shortcut", " (1)"}}, "{shortcut} has {name} unread (1)"},
        {"odd", {{"name", "N"}}, "{ N } {unknown} {name"},
        {"missing", {{"name", "N"}}, ""},
    };
    // The key is streamed so a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(labels.format(c.key, c.arguments), c.expected) << c.key;
}

// fromDocument gives a table only for a top-level object whose "labels" member is an object of
// strings; an empty object is accepted, and a single non-string value rejects the whole document.
TEST_F(ToolbarPiecesTest, ALabelsDocumentReplacesTheTableOnlyWhenEveryValueIsAString)
{
    struct Case {
        const char* json;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"labels":{"a":"A","b":"B"}})", true}, {R"({"labels":{}})", true},
        {R"({"labels":{"a":"A","b":3}})", false},  {R"({"labels":["a"]})", false},
        {R"({"other":{}})", false},                {"[1]", false},
        {"not json", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolbarLabels::fromDocument(c.json).has_value(), c.accepted) << c.json;
    // An accepted document's entries are looked up with operator[].
    EXPECT_EQ((*ToolbarLabels::fromDocument(R"({"labels":{"a":"A"}})"))["a"], "A");
}

TEST_F(ToolbarPiecesTest, TheSwitcherShowsNamesCountsDotsAndShortcutTooltips)
{
    ToolbarModel model;
    // Four accounts, one per segment variant: coloured, uncoloured with a count above the label
    // cap, nameless and excluded by Focus with stray '#' around its colour, and needing sign-in
    // while disabled by Focus.
    ASSERT_TRUE(model.apply(R"({"accounts":[
        {"id":"a","name":"Work","unreadCount":7,"color":"#1a73e8"},
        {"id":"b","name":"Home","unreadCount":250},
        {"id":"c","name":"","unreadCount":0,"excludedByFocus":true,"color":"##0b8043##"},
        {"id":"d","name":"Old","unreadCount":4,"needsAuth":true,"disabledByFocus":true}],
        "activeAccountId":"b"})"));
    // The true argument turns on counts in segment labels, as the "(7)" in the first label shows.
    AccountSegmentedControl counted(true);
    counted.labels = ToolbarLabels{{{"toolbar.account.unknown", "Unknown"},
                                    {"toolbar.account.unread", "{name}: {count}{shortcut}"},
                                    {"toolbar.account.noUnread", "{name}: none{shortcut}"},
                                    {"toolbar.account.signInRequired", "Sign in to {name}{shortcut}"}}};
    // configure rebuilds one segment per account in list order, and the active id picks
    // selectedSegment.
    counted.configure(model.accounts, model.activeAccountId);
    std::vector<std::string> labels, tips, images;
    for (const auto& segment : counted.segments) {
        labels.push_back(segment.label);
        tips.push_back(segment.toolTip);
        // A segment image is either a system symbol or a drawing described as text; the symbol
        // name is used when it is set.
        images.push_back(segment.image->symbolName.empty() ? segment.image->drawing : segment.image->symbolName);
    }
    // 250 shows as "99+" on the segment while its tooltip keeps the full count; the empty name
    // takes the unknown label, and the sign-in account shows no count.
    EXPECT_EQ(labels, (std::vector<std::string>{"Work (7)", "Home (99+)", "Unknown", "Old"}));
    // The shortcut suffix numbers segments from 1; a zero count picks the noUnread template and
    // needsAuth the signInRequired one.
    EXPECT_EQ(tips, (std::vector<std::string>{"Work: 7 (\xE2\x8C\x98" "1)", "Home: 250 (\xE2\x8C\x98" "2)",
                                              "Unknown: none (\xE2\x8C\x98" "3)", "Sign in to Old (\xE2\x8C\x98" "4)"}));
    // An account without a colour gets a default dot, excludedByFocus draws a faded ring from the
    // colour's leading hex digits, and needsAuth shows a symbol instead of a dot.
    EXPECT_EQ(images, (std::vector<std::string>{"dot #1a73e8", "dot #a855f7", "ring #0b8043 alpha 0.35",
                                                "exclamationmark.triangle.fill"}));
    // The active id "b" is the second account, index 1.
    EXPECT_EQ(counted.selectedSegment, 1);
    EXPECT_FALSE(counted.segments[3].isEnabled);
    EXPECT_FALSE(counted.segments[0].image->isTemplate);

    // Without counts, labels are bare names and tooltips are the name plus the shortcut, with no
    // template.
    AccountSegmentedControl plain(false);
    plain.configure(model.accounts, "nobody");
    EXPECT_EQ(plain.segments[0].label, "Work");
    EXPECT_EQ(plain.segments[1].toolTip, "Home (\xE2\x8C\x98" "2)");
    EXPECT_EQ(plain.selectedSegment, -1) << "an unknown active id leaves the selection";

    // clickSegment reports whether it emitted; the enabled third segment sends switchAccount with
    // its account id as payload.
    EXPECT_TRUE(plain.clickSegment(2));
    EXPECT_FALSE(plain.clickSegment(3)) << "disabled by Focus";
    EXPECT_EQ(emitted, (Emitted{{"switchAccount", "c"}}));
}

// An unknown active id leaves the selection as it was only while that
// segment exists: one that went with fewer accounts is no selection.
TEST_F(ToolbarPiecesTest, TheSwitcherKeepsNoSelectionPastItsLastSegment)
{
    // Builds accounts whose name is their id.
    auto accounts = [](std::initializer_list<const char*> ids) {
        std::vector<ToolbarAccount> list;
        for (const char* id : ids)
            list.push_back(ToolbarAccount{.id = id, .name = id});
        return list;
    };
    struct Case {
        const char* name;
        const char* activeBefore; // of a, b, c
        std::vector<ToolbarAccount> after;
        const char* activeAfter;
        int selected;
    };
    const Case cases[] = {
        {"the selected segment went", "c", accounts({"a", "b"}), "nobody", -1},
        {"the selected segment stays", "b", accounts({"a", "b"}), "nobody", 1},
        {"a known active id selects", "c", accounts({"a", "b"}), "a", 0},
        {"no accounts at all", "a", accounts({}), "nobody", -1},
    };
    for (const auto& c : cases) {
        AccountSegmentedControl control(false);
        // The first configure selects by activeBefore against three accounts, so "c" selects index
        // 2 and "b" index 1.
        control.configure(accounts({"a", "b", "c"}), c.activeBefore);
        // An unknown id keeps the earlier index only if it is below the new segment count: index 2
        // with two segments gives -1, index 1 stays.
        control.configure(c.after, c.activeAfter);
        EXPECT_EQ(control.selectedSegment, c.selected) << c.name;
        // The segment list follows the new accounts exactly, with nothing left over from the
        // longer list.
        EXPECT_EQ(control.segments.size(), c.after.size()) << c.name;
    }
}

TEST_F(ToolbarPiecesTest, TheTenthAccountHasNoShortcutAndAMissingSymbolFallsBackToAnAmberDot)
{
    // Builds ten accounts, ids 0 to 9 named A0 to A9, where only the last needs sign-in.
    std::string json = R"({"accounts":[)";
    for (int i = 0; i < 10; ++i)
        json += std::string(i ? "," : "") + R"({"id":")" + std::to_string(i) + R"(","name":"A)" + std::to_string(i) + R"(","needsAuth":)" + (i == 9 ? "true" : "false") + "}";
    json += "]}";
    ToolbarModel model;
    ASSERT_TRUE(model.apply(json));
    // Simulates a system without the warning symbol; the fixture's destructor clears this again.
    platform::SystemSymbols::setMissing({"exclamationmark.triangle.fill"});
    AccountSegmentedControl control(false);
    // An empty active id matches no account.
    control.configure(model.accounts, "");
    // Index 8 is the ninth segment, the last one with a numbered shortcut.
    EXPECT_EQ(control.segments[8].toolTip, "A8 (\xE2\x8C\x98" "9)");
    EXPECT_EQ(control.segments[9].toolTip, "") << "no label text for the sign-in template";
    // Without the warning symbol, the sign-in account falls back to a drawn dot.
    EXPECT_EQ(control.segments[9].image->drawing, "dot #f59e0b");
}

TEST_F(ToolbarPiecesTest, ColourTextsReadTheirLeadingHexDigits)
{
    // Leading '#' characters are skipped and hex digits are read up to the first other character:
    // "##abc##" gives 0x000abc, "zz" gives 0, "#0b8043xyz" stops at 'x', and eight digits keep
    // only the low 24 bits, 0x345678.
    const std::pair<const char*, platform::Color> cases[] = {
        {"#1a73e8", platform::Color::fromRGB24(0x1a73e8)}, {"##abc##", platform::Color::fromRGB24(0x000abc)},
        {"zz", platform::Color::fromRGB24(0)},             {"#12345678", platform::Color::fromRGB24(0x345678)},
        {"#0b8043xyz", platform::Color::fromRGB24(0x0b8043)},
    };
    for (const auto& [text, color] : cases)
        EXPECT_EQ(toolbarColorFromHex(text), color) << text;
}

TEST_F(ToolbarPiecesTest, AnAccountsDocumentKeepsWhatItDoesNotValidlyReplace)
{
    ToolbarModel model;
    model.apply(R"({"accounts":[{"id":"a"},{"id":"b"}],"activeAccountId":"a"})");
    // The list holding 5 is rejected as a whole, so the earlier two accounts stay; the valid
    // active id in the same document is still taken, and apply reports success.
    EXPECT_TRUE(model.apply(R"({"accounts":[{"id":"c"},5],"activeAccountId":"b"})"));
    EXPECT_EQ(model.accounts.size(), 2u);
    EXPECT_EQ(model.activeAccountId, "b");
    // A document that is not an object is refused outright.
    EXPECT_FALSE(model.apply("[]"));
    // Members of the wrong JSON kind read as defaults, so this account equals a
    // default-constructed one.
    EXPECT_TRUE(model.apply(R"({"accounts":[{"id":7,"unreadCount":"3","needsAuth":1}]})"));
    EXPECT_EQ(model.accounts, (std::vector<ToolbarAccount>{ToolbarAccount{}}));
}

TEST_F(ToolbarPiecesTest, TheNavigationControlEmitsItsThreeActionsAndKeepsNoSelection)
{
    // Only the previous and today labels are given, so the next segment's tooltip is empty.
    NavSegmentedControl control(ToolbarLabels{{{"toolbar.nav.today", "Today"}, {"toolbar.nav.previous", "Back"}}});
    EXPECT_EQ(control.segments[0].image->symbolName, "chevron.left");
    EXPECT_EQ(control.segments[0].toolTip, "Back");
    EXPECT_EQ(control.segments[1].label, "Today");
    EXPECT_EQ(control.segments[2].toolTip, "");
    // Clicking out of index order shows that each segment maps to its own action and that clicks
    // never leave a selection.
    for (int i : {1, 0, 2})
        control.clickSegment(i);
    EXPECT_EQ(control.selectedSegment, -1);
    EXPECT_EQ(emitted, (Emitted{{"navToday", ""}, {"navPrev", ""}, {"navNext", ""}}));

    // Without the chevron symbols, the outer segments fall back to text arrows and carry no image.
    platform::SystemSymbols::setMissing({"chevron.left", "chevron.right"});
    NavSegmentedControl fallback(ToolbarLabels{});
    EXPECT_EQ(fallback.segments[0].label, "<");
    EXPECT_EQ(fallback.segments[2].label, ">");
    EXPECT_FALSE(fallback.segments[0].image);
}

TEST_F(ToolbarPiecesTest, ButtonsEmitTheirRecordedActionAndNeedsMessageStartsDisabled)
{
    // Its last argument is false, so the button starts enabled and its first click emits at once.
    auto task = ToolbarBuilder::makeButton("addTask", "circle.badge.plus", "New task", "quickAddTask", false);
    EXPECT_EQ(task->toolTip, "New task");
    EXPECT_EQ(task->image->accessibilityDescription, "New task");
    EXPECT_TRUE(task->isBordered);
    EXPECT_TRUE(task->click());
    auto quiet = ToolbarBuilder::makeButton("needsHost", "star", "", "hostAction", true);
    // A button made with true starts disabled, and its click emits nothing.
    EXPECT_FALSE(quiet->isEnabled);
    EXPECT_FALSE(quiet->click());
    // validate reads the flag from the shared table by the item's id, so the click then works.
    ItemValidation::shared().set("needsHost", true);
    quiet->validate();
    EXPECT_TRUE(quiet->click());
    // The group takes its image from its first subitem's symbol, and each subitem emits its own
    // action.
    auto group = ToolbarBuilder::makeGroup("group", "G", false, {{"a.sym", "A", "actA"}, {"b.sym", "B", "actB"}});
    EXPECT_EQ(group->subitems.size(), 2u);
    EXPECT_EQ(group->image->symbolName, "a.sym");
    group->subitems[1]->click();
    EXPECT_EQ(emitted, (Emitted{{"quickAddTask", ""}, {"hostAction", ""}, {"actB", ""}}));
}

TEST_F(ToolbarPiecesTest, ReturnInTheSearchFieldSendsTheTrimmedTextOnlyWhenNotBlank)
{
    auto item = ToolbarBuilder::makeSearchItem("search", "Search");
    auto& field = *item->searchField;
    EXPECT_EQ(field.placeholderString, "Search");
    // Padded text with inner spaces and a tab, whitespace only, empty, and text with bytes above
    // ASCII, which passes through untouched.
    for (const char* text : {"  team  sync \t", " \t ", "", "caf\xC3\xA9"}) {
        field.type(text);
        // Return counts as handled even when nothing is sent.
        EXPECT_TRUE(field.pressReturn());
    }
    EXPECT_EQ(field.stringValue, "caf\xC3\xA9") << "the field keeps its text";
    EXPECT_FALSE(field.delegate(field, "cancelOperation:"));
    // Only the two non-blank texts are sent: edge whitespace is trimmed, inner runs are kept.
    EXPECT_EQ(emitted, (Emitted{{"search", "team  sync"}, {"search", "caf\xC3\xA9"}}));
}

TEST_F(ToolbarPiecesTest, ADisabledControlItemDisablesItsControlAtValidation)
{
    ControlToolbarItem item("navGroupTest");
    auto control = std::make_shared<NavSegmentedControl>(ToolbarLabels{});
    // The item reaches its control only through view, which validate then enables or disables.
    item.view = control;
    ItemValidation::shared().set("navGroupTest", false);
    item.validate();
    EXPECT_FALSE(control->isEnabled);
    // A disabled control refuses the click and emits nothing.
    EXPECT_FALSE(control->clickSegment(1));
    EXPECT_TRUE(emitted.empty());
}

} // namespace
} // namespace calvora
