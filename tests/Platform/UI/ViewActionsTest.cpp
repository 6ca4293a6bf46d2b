/*
 * Runs the free action functions and the finders and dumpers on trees built by hand, checking
 * which node each action reaches and what error it gives. An action finds its match, then decides
 * which node takes it: a text's click goes to the nearest clickable node around it, disabled is
 * inherited, and a button at opacity 0 passes clicks through. Every action gives an ActionResult
 * whose error is empty on success; secondaryClick can also carry an opened menu. Table tests run
 * each case against a fresh tree and compare the actions' log and the error.
 */
#include "Platform/UI/ViewActions.h"
#include "Platform/UI/ViewDump.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

// A card with an inner control and an invisible one, a disabled group and
// one of each input control; every action appends to `log`.
ViewNode fixture(std::vector<std::string>& log)
{
    // note builds an action that appends entry; it holds log by reference, so log must outlive the
    // tree.
    auto note = [&log](std::string entry) { return [&log, entry] { log.push_back(entry); }; };
    // The card is a button wrapping an hstack: the text "Standup", "join" at opacity 0, and
    // "open".
    ViewNode card = button("Card", note("select"),
                           {hstack({text("Standup"), button("Join", note("join")).withId("join").opacity(0),
                                    button("Open", note("open")).withId("open")})})
                        .withId("card");
    card.onHover([&log](bool inside) { log.push_back(inside ? "hover:in" : "hover:out"); });
    // The menu is built by a closure on demand, so its items are not in the tree until a secondary
    // click opens it.
    card.contextMenu([note] { return menu("", {menuItem("Delete", note("delete"))}); });
    ViewNode rows = container(kind::scroll, {text("Row")}).withId("rows");
    // choose on the list passes any row string to this action; "r7" matches no child and is still
    // accepted.
    rows.actions.choose = [&log](const std::string& row) { log.push_back("row:" + row); };
    return vstack({
        card,
        vstack({button("Save", note("save")), text("inside disabled")}).disabled(),
        toggle("Wifi", {[] { return false; }, [&log](bool on) { log.push_back(on ? "toggle:on" : "toggle:off"); }}),
        picker("Mode", "a", {option("Alpha", "a"), option("Beta", "b")},
               [&log](const std::string& tag) { log.push_back("choose:" + tag); }),
        textField("Name", "", [&log](const std::string& value) { log.push_back("type:" + value); })
            .onSubmit(note("submit")),
        text("plain"),
        picker("Browser", "", {}, [&log](const std::string& tag) { log.push_back("browser:" + tag); }),
        rows,
    });
}

// One table row: a label, the action to run, the expected log, and the expected error, where empty
// means success.
struct Case {
    const char* name;
    std::function<ActionResult(const ViewNode&)> act;
    std::vector<std::string> log;
    std::string error;
};

TEST(ViewActions, FollowTheToolkitRules)
{
    // "Standup" has no click of its own, so the click climbs to the card. choose accepts an
    // option's label ("Beta" gives tag b) or its tag, and a picker with no options refuses every
    // value.
    const Case cases[] = {
        {"a click on a text goes to the card around it",
         [](const ViewNode& t) { return click(t, {.text = "Standup"}); }, {"select"}, ""},
        {"an inner button takes the click alone", [](const ViewNode& t) { return click(t, {.id = "open"}); },
         {"open"}, ""},
        {"a button at opacity 0 lets the click through to the card",
         [](const ViewNode& t) { return click(t, {.id = "join"}); }, {"select"}, ""},
        {"a disabled button refuses", [](const ViewNode& t) { return click(t, {.text = "Save"}); }, {},
         "Node is disabled"},
        {"disabled is inherited", [](const ViewNode& t) { return click(t, {.text = "inside disabled"}); }, {},
         "Node is disabled"},
        {"a plain text takes no clicks", [](const ViewNode& t) { return click(t, {.text = "plain"}); }, {},
         "Node takes no clicks"},
        {"no match names the match",
         [](const ViewNode& t) { return click(t, {.kind = "button", .text = "Nope"}); }, {},
         R"(No node matches {"kind":"button","text":"Nope"})"},
        {"hover reaches the innermost tracker", [](const ViewNode& t) { return hover(t, {.id = "open"}); },
         {"hover:in"}, ""},
        {"unhover", [](const ViewNode& t) { return unhover(t, {.id = "card"}); }, {"hover:out"}, ""},
        {"toggle flips", [](const ViewNode& t) { return toggle(t, {.text = "Wifi"}); }, {"toggle:on"}, ""},
        {"a click on a toggle flips it", [](const ViewNode& t) { return click(t, {.text = "Wifi"}); },
         {"toggle:on"}, ""},
        {"choose by text gives the tag",
         [](const ViewNode& t) { return choose(t, {.kind = "picker"}, "Beta"); }, {"choose:b"}, ""},
        {"choose by tag", [](const ViewNode& t) { return choose(t, {.text = "Mode"}, "b"); }, {"choose:b"}, ""},
        {"choose an unknown option", [](const ViewNode& t) { return choose(t, {.text = "Mode"}, "Gamma"); }, {},
         R"(No option "Gamma")"},
        {"a picker without options takes none",
         [](const ViewNode& t) { return choose(t, {.text = "Browser"}, "evil-value"); }, {},
         R"(No option "evil-value")"},
        {"a list chooses any row by its id", [](const ViewNode& t) { return choose(t, {.id = "rows"}, "r7"); },
         {"row:r7"}, ""},
        {"choose on a non-picker", [](const ViewNode& t) { return choose(t, {.text = "plain"}, "x"); }, {},
         "Node is not a picker"},
        {"type replaces the text", [](const ViewNode& t) { return type(t, {.kind = "textField"}, "Ann"); },
         {"type:Ann"}, ""},
        {"submit", [](const ViewNode& t) { return submit(t, {.kind = "textField"}); }, {"submit"}, ""},
        {"secondary click runs nothing by itself",
         [](const ViewNode& t) { return secondaryClick(t, {.text = "Standup"}); }, {}, ""},
        {"secondary click without a menu",
         [](const ViewNode& t) { return secondaryClick(t, {.text = "plain"}); }, {}, "Node has no context menu"},
    };
    // A fresh fixture and log for each case keep one case's effects out of the next.
    for (const auto& c : cases) {
        std::vector<std::string> log;
        ViewNode tree = fixture(log);
        ActionResult result = c.act(tree);
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
}

// A row around a card around a place button, each tracking the pointer.
TEST(ViewActions, ThePointerIsOverEveryTrackerAroundWhatItHovers)
{
    std::vector<std::string> log;
    auto tracker = [&log](std::string name) {
        return [&log, name](bool inside) { log.push_back(name + (inside ? ":in" : ":out")); };
    };
    // Nesting row > card > place, each with its own hover tracker.
    ViewNode place = button("Place", [] {});
    place.withId("place").onHover(tracker("place"));
    ViewNode card = button("Card", [] {}, {hstack({place, text("Standup")})});
    card.withId("card").onHover(tracker("card"));
    ViewNode tree = vstack({card, text("outside")});
    tree.onHover(tracker("row"));

    // hover reports the trackers from the outermost to the innermost, and unhover from the
    // innermost out. "no tracker" uses a separate one-node tree.
    const Case cases[] = {
        {"entering the place enters the card and the row first",
         [](const ViewNode& t) { return hover(t, {.id = "place"}); }, {"row:in", "card:in", "place:in"}, ""},
        {"a text hovers the trackers around it", [](const ViewNode& t) { return hover(t, {.text = "Standup"}); },
         {"row:in", "card:in"}, ""},
        {"leaving the place keeps the card and the row",
         [](const ViewNode& t) { return unhover(t, {.id = "place"}); }, {"place:out"}, ""},
        {"leaving the card leaves the place inside it first",
         [](const ViewNode& t) { return unhover(t, {.id = "card"}); }, {"place:out", "card:out"}, ""},
        {"leaving the row leaves everything inside it",
         [](const ViewNode& t) { return unhover(t, {.text = "outside"}); }, {"place:out", "card:out", "row:out"}, ""},
        {"no tracker", [](const ViewNode&) { return hover(text("alone"), {.text = "alone"}); }, {},
         "Node does not track the pointer"},
    };
    // The same tree serves every case. "leaving the card" still logs place:out after the case
    // before it already left place, so no pointer state carries over between calls.
    for (const auto& c : cases) {
        log.clear();
        ActionResult result = c.act(tree);
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
}

TEST(ViewActions, SecondaryClickOpensTheMenuWhoseItemsAct)
{
    std::vector<std::string> log;
    ViewNode tree = fixture(log);
    // "open" has no context menu of its own, so the secondary click climbs to the card's menu,
    // which comes back as a separate tree.
    ActionResult opened = secondaryClick(tree, {.id = "open"}); // inside the card: the card's menu
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened.menu);
    EXPECT_FALSE(find(tree, {.text = "Delete"})) << "a closed menu is not part of the tree";
    EXPECT_TRUE(click(*opened.menu, {.text = "Delete"}));
    EXPECT_EQ(log, std::vector<std::string>{"delete"});
}

TEST(ViewActions, FindIsPreOrderAndSkipsEmptyNodes)
{
    // The first child is empty, and the capsule is attached as a background layer, not as a child.
    ViewNode tree = vstack({empty(), text("a").withId("first"),
                            hstack({text("b"), text("a").withId("second")}).background(shape("capsule"))});
    // Pre-order visits the outer "a" ("first") before the one inside the hstack.
    EXPECT_EQ(find(tree, {.text = "a"})->id, "first");
    EXPECT_EQ(findAll(tree, {.text = "a"}).size(), 2u);
    // texts collects every text in the same pre-order: a, b, a.
    EXPECT_EQ(texts(tree), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_TRUE(find(tree, {.kind = "shape"})) << "layers are searched";
    EXPECT_FALSE(find(tree, {.kind = "empty"}));
}

TEST(ViewActions, AnActionMayReplaceTheTreeItCameFrom)
{
    std::vector<std::string> log;
    ViewNode tree;
    // The action assigns over the very tree click is walking, so click must not touch that tree
    // after it runs the action.
    tree = vstack({button("Reset", [&] {
        tree = text("gone");
        log.push_back("reset");
    })});
    EXPECT_TRUE(click(tree, {.text = "Reset"}));
    EXPECT_EQ(log, std::vector<std::string>{"reset"});
    EXPECT_EQ(tree.text, "gone");
}

TEST(ViewDump, IsStableAndShowsTheAttributesThatMatter)
{
    // The dump indents two spaces per level and prints background layers after the children,
    // prefixed "background:".
    ViewNode tree = vstack({
                        text("Team \"sync\"").font(12, FontWeight::Semibold).foreground(Paint::secondary()).lineLimit(1),
                        hstack({symbol("video.fill").font(10).accessibilityLabel("Video"), spacer(4),
                                button("Join", [] {}).style("trayProminent").opacity(0).help("Join the call")})
                            .spacing(6),
                        text("9:00").font(11, FontWeight::Regular, FontDesign::Rounded).monospacedDigits(),
                    })
                        .spacing(3)
                        .padding(EdgeInsets{7, 6, 7, 8})
                        .frame(Frame{.maxWidth = INFINITY, .alignment = "topLeading"})
                        .background(shape("roundedRectangle", 8).foreground(Paint::rgb(platform::Color::fromRGB24(0x3a7bd5), 0.22)))
                        .disabled();
    // Infinity prints as inf, and the colour as hex with its opacity after @.
    const char* expected = R"(vstack frame(maxWidth=inf align=topLeading) padding(7,6,7,8) spacing=3 disabled
  text "Team \"sync\"" font=12/semibold fg=secondary lines=1
  hstack spacing=6
    symbol symbol=video.fill label="Video" font=10
    spacer minLength=4
    button "Join" opacity=0 help="Join the call" style=trayProminent
  text "9:00" font=11/rounded/digits
  background:shape fg=#3a7bd5@0.22 cornerRadius=8 shape="roundedRectangle"
)";
    EXPECT_EQ(dump(tree), expected);
    // A copy must dump the same text as the original.
    EXPECT_EQ(dump(tree), dump(ViewNode(tree))) << "a copy dumps the same";
}

TEST(ViewDump, JSONCarriesInheritedEnabledAndInfinityAsText)
{
    ViewNode tree = vstack({button("Save", [] {}).withId("save")})
                        .disabled()
                        .frame(Frame{.maxWidth = INFINITY});
    // The disabled vstack makes its button "enabled": false too. Infinity becomes the string
    // "infinity", and the button lists click under "actions".
    nlohmann::json expected = {
        {"kind", "vstack"},
        {"enabled", false},
        {"frame", {{"maxWidth", "infinity"}}},
        {"children",
         {{{"kind", "button"}, {"text", "Save"}, {"id", "save"}, {"enabled", false}, {"actions", {"click"}},
           {"children", nlohmann::json::array()}}}},
    };
    EXPECT_EQ(toJSON(tree), expected);
    // An empty node turns into JSON null.
    EXPECT_TRUE(toJSON(empty()).is_null());
}

TEST(ViewDump, InvalidUTF8NeverThrows)
{
    // The text holds a byte that is not valid UTF-8.
    ViewNode tree = text(std::string("bad \xff byte"));
    EXPECT_NO_THROW(dump(tree));
    // The replace error handler lets the JSON text dump write the bad byte out instead of
    // throwing.
    EXPECT_NO_THROW(toJSON(tree).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace
