/*
 * Tests AutomationRegistry, which keeps named surfaces, each with a callback that yields its view
 * tree and, optionally, one that handles actions itself. perform takes a JSON request with
 * "surface", "find", "action" and "value" and returns an ActionResult whose error is empty on
 * success. tree renders a surface as JSON, with the actions each node lists. The registry keeps an
 * open context menu and one shared pointer across all surfaces. It also refuses requests while an
 * alert is in front. The fixture's closures append words to a log, so each test checks which
 * closures ran by comparing that log.
 */
#include "Platform/Application.h"
#include "Platform/MainLoop.h"
#include "Platform/Desktop/Alert.h"
#include "Platform/Desktop/Window.h"
#include "Platform/UI/Automation.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;
using nlohmann::json;

// Each test gets a registry holding one surface, "popover". Its tree is the fixture's tree while
// shown is true and null otherwise.
struct AutomationTest : ::testing::Test {
    AutomationRegistry registry;
    std::vector<std::string> log;
    bool shown = true;
    ViewNode tree;

    void SetUp() override
    {
        // note returns a new closure on each call, and each closure records its own fixed entry,
        // so every action logs a distinct word.
        auto note = [this](std::string entry) { return [this, entry] { log.push_back(entry); }; };
        // The children, in order, are: a card button holding a text, with a context menu of Open
        // and a nested RSVP menu; a disabled Save button; a text field that logs what is typed;
        // and a scroll container. The list is added afterwards.
        tree = vstack({button("Card", note("select"), {text("Standup")})
                           .contextMenu([note] {
                               return menu("", {menuItem("Open", note("open")),
                                                menu("RSVP", {menuItem("Yes", note("yes"))})});
                           }),
                       button("Save", note("save")).disabled(),
                       textField("Name", "", [this](const std::string& v) { log.push_back("type:" + v); }),
                       container(kind::scroll, {text("Row")})});
        // The scroll container is the last child at this point. Its offset is logged as a JSON
        // double, so an offset of 120 logs as "120.0".
        tree.children.back().actions.scroll = [this](double y) { log.push_back("scroll:" + json(y).dump()); };
        // The list becomes the fifth child. It logs moves as from>to row numbers and takes the
        // Delete key.
        tree.add(container(kind::list, {text("Account A"), text("Account B")})
                     .onMove([this](int from, int to) {
                         log.push_back("move:" + std::to_string(from) + ">" + std::to_string(to));
                     })
                     .onDeleteCommand([this] { log.push_back("delete"); }));
        // The surface's own callback handles only "close", which hides the popover by clearing
        // shown. For any other action it answers nullopt, and the registry then performs that
        // action on the tree.
        registry.add("popover", {[this]() -> const ViewNode* { return shown ? &tree : nullptr; },
                                 [this](const AutomationRequest& r) -> std::optional<ActionResult> {
                                     if (r.action != "close")
                                         return std::nullopt;
                                     shown = false;
                                     return ActionResult{};
                                 }});
    }
    // Only the error text is kept; an empty string means the request succeeded.
    std::string perform(const json& params) { return registry.perform(params).error; }
};

TEST_F(AutomationTest, RequestsAnswerOkOrAnError)
{
    struct Case {
        json params;
        std::string error;
        std::vector<std::string> log;
    };
    // Each case gives a request, the expected error and the expected log. A number typed into a
    // field becomes its text (42 types "42"). A request that is an array names the empty surface.
    // A scroll value of "1e999" is text but out of range, so it is refused. A move "from" of 1e12
    // is rejected and printed as 1000000000000.0.
    const Case cases[] = {
        {{{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}, "", {"select"}},
        {{{"surface", "popover"}, {"find", {{"kind", "textField"}}}, {"action", "type"}, {"value", "Ann"}},
         "",
         {"type:Ann"}},
        {{{"surface", "popover"}, {"find", {{"kind", "textField"}}}, {"action", "type"}, {"value", 42}},
         "",
         {"type:42"}},
        {{{"surface", "nowhere"}, {"action", "click"}}, R"(Unknown surface "nowhere")", {}},
        {json::array(), R"(Unknown surface "")", {}},
        {{{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "smash"}},
         R"(Unknown action "smash")",
         {}},
        {{{"surface", "popover"}, {"find", "Standup"}, {"action", "click"}}, "Invalid match", {}},
        {{{"surface", "popover"}, {"find", {{"text", 7}}}, {"action", "click"}}, "Invalid match", {}},
        {{{"surface", "popover"}, {"find", {{"kind", "textField"}}}, {"action", "type"}}, "Missing value", {}},
        {{{"surface", "popover"}, {"find", {{"text", "Nope"}}}, {"action", "click"}},
         R"(No node matches {"text":"Nope"})",
         {}},
        {{{"surface", "popover"}, {"find", {{"text", "Save"}}}, {"action", "click"}}, "Node is disabled", {}},
        // A scroll's offset: a number, or a text that is one whole.
        {{{"surface", "popover"}, {"find", {{"text", "Row"}}}, {"action", "scroll"}, {"value", 120}},
         "",
         {"scroll:120.0"}},
        {{{"surface", "popover"}, {"find", {{"text", "Row"}}}, {"action", "scroll"}, {"value", "37.5"}},
         "",
         {"scroll:37.5"}},
        {{{"surface", "popover"}, {"find", {{"text", "Row"}}}, {"action", "scroll"}}, "Missing value", {}},
        {{{"surface", "popover"}, {"find", {{"text", "Row"}}}, {"action", "scroll"}, {"value", "12px"}},
         "Invalid scroll offset",
         {}},
        {{{"surface", "popover"}, {"find", {{"text", "Row"}}}, {"action", "scroll"}, {"value", "1e999"}},
         "Invalid scroll offset",
         {}},
        {{{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "scroll"}, {"value", 5}},
         "Node does not scroll",
         {}},
        // A list row dragged before another: {"from":i,"to":j}, whole numbers.
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}, {"value", {{"from", 1}, {"to", 0}}}},
         "",
         {"move:1>0"}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}}, "Missing value", {}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}, {"value", {{"from", 1}}}},
         R"(Invalid move: "to" is missing)",
         {}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}, {"value", {{"from", 0.5}, {"to", 0}}}},
         R"(Invalid move: "from" is 0.5, not a row number)",
         {}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}, {"value", {{"from", 1e12}, {"to", 0}}}},
         R"(Invalid move: "from" is 1000000000000.0, not a row number)",
         {}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}, {"value", "1,0"}},
         R"(Invalid move: the value is not an object {"from":i,"to":j})",
         {}},
        {{{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "move"}, {"value", {{"from", 0}, {"to", 1}}}},
         "Node cannot reorder",
         {}},
        // A key goes to the innermost node at or above the focus that takes it.
        {{{"surface", "popover"}, {"find", {{"text", "Account B"}}}, {"action", "key"}, {"value", "delete"}},
         "",
         {"delete"}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "key"}, {"value", "escape"}},
         R"(Unknown key "escape")",
         {}},
        {{{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "key"}, {"value", "delete"}},
         "Node takes no Delete",
         {}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "key"}}, "Missing value", {}},
    };
    for (const auto& c : cases) {
        // The log is cleared for each case, so each expectation sees only the closures that
        // request ran.
        log.clear();
        EXPECT_EQ(perform(c.params), c.error) << c.params.dump();
        EXPECT_EQ(log, c.log) << c.params.dump();
    }
}

// What a tree lists as a node's actions is what perform takes on it: a node
// with every action lists each name once, and performing each listed name
// with a value of its kind reaches the node. A lifecycle hook (appear) is
// not an action anyone performs, so it is not listed.
TEST_F(AutomationTest, EveryListedActionIsOnePerformTakes)
{
    // One list node with every action closure is appended as the tree's last child, and requests
    // find it by its id "all".
    ViewNode node = container(kind::list).withId("all");
    // These closures accept any arguments, so one helper fits click, hover, type, scroll and move
    // alike.
    auto note = [this](std::string entry) { return [this, entry](auto&&...) { log.push_back(entry); }; };
    node.actions.click = note("click");
    // A context menu makes the node list secondaryClick. The menu's only item is clicked after the
    // secondaryClick request, so the menu does not take the requests that follow it.
    node.actions.contextMenu = [] { return menu("", {menuItem("Item", [] {})}); };
    node.actions.hover = note("hover");
    node.actions.toggle = note("toggle");
    node.actions.choose = note("choose");
    node.actions.type = note("type");
    node.actions.submit = note("submit");
    node.actions.scroll = note("scroll");
    node.actions.move = note("move");
    // deleteCommand is listed and performed under the action name "key".
    node.actions.deleteCommand = note("key");
    // appear is set here, but the expected list shows that it is never listed.
    node.actions.appear = note("appear");
    tree.add(std::move(node));

    // A value for each action that needs one: a choice, a text, an offset, a row move and a key
    // name.
    const json values = {{"choose", "x"}, {"type", "x"}, {"scroll", 5}, {"move", {{"from", 0}, {"to", 0}}},
                         {"key", "delete"}};
    // The added node is the last child of the root of the surface's JSON tree.
    json listed = registry.tree("popover")["children"].back()["actions"];
    // hover brings unhover with it, and the context menu is listed as secondaryClick, in this
    // order.
    EXPECT_EQ(listed, json({"click", "secondaryClick", "hover", "unhover", "toggle", "choose", "type", "submit",
                            "scroll", "move", "key"}));
    for (const auto& name : listed) {
        json params = {{"surface", "popover"}, {"find", {{"id", "all"}}}, {"action", name}};
        // name is a JSON string, so it is converted before it is used as a key into values.
        if (values.contains(name))
            params["value"] = values[name.get<std::string>()];
        EXPECT_EQ(perform(params), "") << name;
        if (name == "secondaryClick") { // the menu it opened tracks until chosen
            EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Item"}}}, {"action", "click"}}), "");
        }
    }
    // The click moves the pointer onto the node first (hover in), so the
    // hover after it finds it there already; unhover takes it off.
    EXPECT_EQ(log, (std::vector<std::string>{"hover", "click", "hover", "toggle", "choose", "type", "submit",
                                             "scroll", "move", "key"}));
}

// A node lists the actions it hands up to the node around it that takes
// them, which are those perform takes there, and nothing else.
TEST_F(AutomationTest, ANodeListsTheActionsItHandsUp)
{
    // A button at opacity 0: the expected result shows that it lists no actions, and every action
    // performed on it fails.
    tree.add(button("Join", [this] { log.push_back("join"); }).opacity(0));
    // Each text is paired with the actions listed on its node, or with null where the node lists
    // none.
    const std::pair<const char*, json> cases[] = {
        {"Standup", {"click", "secondaryClick"}}, // a text on a card with a menu
        {"Row", {"scroll"}},                      // a text in a scroll view
        {"Account A", {"move", "key"}},           // a row of a list
        {"Join", nullptr},                        // a click passes through what is not seen
    };
    const json shown = registry.tree("popover");
    // listed searches the shown tree depth first and returns the actions of the first node with a
    // matching text, or null when that node has none. The string "none" marks a subtree with no
    // match, so a found result is recognised by not being a string.
    auto listed = [&shown](const std::string& text) {
        std::function<json(const json&)> search = [&](const json& node) -> json {
            if (node.value("text", "") == text)
                return node.value("actions", json());
            for (const auto& child : node["children"])
                if (json found = search(child); !found.is_string())
                    return found;
            return "none";
        };
        return search(shown);
    };
    const json values = {{"scroll", 5}, {"move", {{"from", 0}, {"to", 1}}}, {"key", "delete"}};
    for (const auto& [text, actions] : cases) {
        EXPECT_EQ(listed(text), actions) << text;
        // Each action must succeed exactly when the node lists it; unhover is not among the
        // actions tried.
        for (const char* name : {"click", "secondaryClick", "hover", "toggle", "scroll", "move", "key"}) {
            json params = {{"surface", "popover"}, {"find", {{"text", text}}}, {"action", name}};
            if (values.contains(name))
                params["value"] = values[name];
            bool isListed = actions.is_array() && std::find(actions.begin(), actions.end(), name) != actions.end();
            std::string error = perform(params);
            EXPECT_EQ(error.empty(), isListed) << text << " " << name << ": " << error;
            // Clicking Open closes any menu a secondaryClick just opened, so the next request is
            // not taken by that menu. The result is ignored because, with no menu open, no node
            // matches.
            perform({{"surface", "popover"}, {"find", {{"text", "Open"}}}, {"action", "click"}}); // closes a menu
        }
    }
}

TEST_F(AutomationTest, ASurfaceNotShownHasNoTreeAndTakesNoTreeActions)
{
    // While shown, the tree is the fixture's vstack.
    EXPECT_EQ(registry.tree("popover")["kind"], "vstack");
    // close is answered by the surface's own callback, which clears shown.
    EXPECT_EQ(perform({{"surface", "popover"}, {"action", "close"}}), "");
    std::string hidden, unknown;
    // The optional out parameter separates the two null results: a hidden known surface leaves it
    // empty, while an unknown surface gets perform's message.
    EXPECT_TRUE(registry.tree("popover", &hidden).is_null());
    EXPECT_TRUE(registry.tree("unknown", &unknown).is_null());
    EXPECT_EQ(hidden, "") << "a known surface not shown is no error";
    EXPECT_EQ(unknown, R"(Unknown surface "unknown")") << "as perform answers";
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}),
              R"(Surface "popover" is not shown)");
}

TEST_F(AutomationTest, AContextMenuStaysInFrontUntilAnItemIsClicked)
{
    // The full ActionResult is kept so that its truth value and its menu field can both be
    // checked.
    ActionResult opened =
        registry.perform(json{{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "secondaryClick"}});
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened.menu) << "the registry keeps the menu";
    // While open, the menu appears under the tree's contextMenu key, and its second child is the
    // RSVP submenu.
    json shownTree = registry.tree("popover");
    ASSERT_TRUE(shownTree.contains("contextMenu"));
    EXPECT_EQ(shownTree["contextMenu"]["children"][1]["text"], "RSVP");
    // An item inside the nested submenu is clickable. The click runs the item's closure and closes
    // the whole menu, so the same click then finds no node.
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Yes"}}}, {"action", "click"}}), "");
    EXPECT_EQ(log, std::vector<std::string>{"yes"});
    EXPECT_FALSE(registry.tree("popover").contains("contextMenu"));
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Yes"}}}, {"action", "click"}}),
              R"(No node matches {"text":"Yes"})");

    // Acting elsewhere closes it, and does nothing else.
    perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "secondaryClick"}});
    // The open menu takes the click on the card and answers kMenuDismissed, so the card's select
    // closure never runs.
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}), kMenuDismissed);
    EXPECT_FALSE(registry.tree("popover").contains("contextMenu"));
    EXPECT_EQ(log, std::vector<std::string>{"yes"});
}

// While a menu is open, a user's action on any other place closes it and
// goes no further (a click on a disabled button too: the user clicked);
// the pointer moving elsewhere is refused and leaves it open; requests that
// name no place (no such node, a surface not shown, a malformed request)
// are refused as always and leave it open.
TEST_F(AutomationTest, AnOpenMenuTakesEveryActionElsewhere)
{
    // A second surface over the same tree, with no callback of its own, lets cases act on another
    // surface while the popover's menu is open.
    registry.add("other", {[this]() -> const ViewNode* { return &tree; }, {}});
    struct Case {
        json params;
        std::string error;
        bool menuStays;
    };
    const Case cases[] = {
        {{{"find", {{"text", "Standup"}}}, {"action", "click"}}, kMenuDismissed, false},
        {{{"find", {{"text", "Save"}}}, {"action", "click"}}, kMenuDismissed, false},
        {{{"find", {{"text", "Standup"}}}, {"action", "secondaryClick"}}, kMenuDismissed, false},
        {{{"find", {{"kind", "textField"}}}, {"action", "type"}, {"value", "Ann"}}, kMenuDismissed, false},
        {{{"find", {{"kind", "list"}}}, {"action", "key"}, {"value", "delete"}}, kMenuDismissed, false},
        {{{"find", {{"text", "Row"}}}, {"action", "scroll"}, {"value", 40}}, kMenuDismissed, false},
        {{{"action", "close"}}, kMenuDismissed, false},
        {{{"surface", "other"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}, kMenuDismissed, false},
        {{{"find", {{"text", "Standup"}}}, {"action", "hover"}}, kMenuTracksPointer, true},
        {{{"surface", "other"}, {"find", {{"text", "Standup"}}}, {"action", "unhover"}}, kMenuTracksPointer, true},
        {{{"find", {{"text", "Nope"}}}, {"action", "click"}}, R"(No node matches {"text":"Nope"})", true},
        {{{"find", {{"text", "Standup"}}}, {"action", "smash"}}, R"(Unknown action "smash")", true},
        {{{"find", {{"kind", "textField"}}}, {"action", "type"}}, "Missing value", true},
        {{{"surface", "nowhere"}, {"action", "click"}}, R"(Unknown surface "nowhere")", true},
        {{{"surface", "hidden"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}, R"(Surface "hidden" is not shown)",
         true},
    };
    // hidden is registered after the table is built. Its tree is always null, so it is known but
    // never shown.
    registry.add("hidden", {[]() -> const ViewNode* { return nullptr; }, {}});
    for (const auto& c : cases) {
        log.clear();
        // Each case first opens the card's menu again.
        ASSERT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "secondaryClick"}}), "");
        json params = c.params;
        if (!params.contains("surface"))
            params["surface"] = "popover";
        EXPECT_EQ(perform(params), c.error) << params.dump();
        EXPECT_TRUE(log.empty()) << params.dump();
        // shown stays true even for the close case, because the open menu takes the close before
        // the popover's callback sees it.
        EXPECT_TRUE(shown) << params.dump();
        EXPECT_EQ(registry.tree("popover").contains("contextMenu"), c.menuStays) << params.dump();
        if (c.menuStays) {
            // When the menu stayed open, a click on the other surface dismisses it, so the next
            // case starts with no menu open.
            EXPECT_EQ(perform({{"surface", "other"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}), kMenuDismissed);
        }
    }
}

// A surface that is itself a menu tracks the same way: an action on another
// surface closes it through its "close" and goes no further; its own items
// still take clicks.
TEST_F(AutomationTest, AMenuSurfaceClosesOnAnActionElsewhere)
{
    // A surface flagged isMenu: its tree is a one-item menu while menuOpen is true, and its
    // callback handles only close.
    bool menuOpen = true;
    ViewNode quick = menu("", {menuItem("Refresh", [this] { log.push_back("refresh"); })});
    AutomationSurface surface;
    surface.tree = [&]() -> const ViewNode* { return menuOpen ? &quick : nullptr; };
    surface.perform = [&](const AutomationRequest& request) -> std::optional<ActionResult> {
        if (request.action != "close")
            return std::nullopt;
        menuOpen = false;
        return ActionResult{};
    };
    surface.isMenu = true;
    registry.add("quickMenu", surface);

    // Moving the pointer onto another surface is refused while the menu surface is open, and the
    // menu stays open.
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "hover"}}), kMenuTracksPointer);
    EXPECT_TRUE(menuOpen);
    // A click elsewhere reaches the menu surface's close and is not performed on the card.
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}), kMenuDismissed);
    EXPECT_FALSE(menuOpen);
    EXPECT_EQ(perform({{"surface", "quickMenu"}, {"find", {{"text", "Refresh"}}}, {"action", "click"}}),
              R"(Surface "quickMenu" is not shown)");
    // With the menu surface hidden, the same click now reaches the card and logs select.
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}), "");
    menuOpen = true;
    // Once reopened, the menu surface's own item takes the click.
    EXPECT_EQ(perform({{"surface", "quickMenu"}, {"find", {{"text", "Refresh"}}}, {"action", "click"}}), "");
    EXPECT_EQ(log, (std::vector<std::string>{"select", "refresh"}));
}

// A context menu stays while what it acts on stays: the node it was opened
// on, drawn again, gives an equal subject (its event) and the same menu, or,
// without a subject, shows the same. Pushes that change nothing, the clock
// moving on, the view's own state or another event keep it, and its items
// then act with the closures drawn now; its event edited or removed, its
// menu changed, its node disabled or a hide (even if shown again) close it.
TEST(ContextMenuLifetime, AMenuStaysWhileWhatItActsOnStays)
{
    platform::TestLoop loop;
    // view.observe ties the view to this publisher: each send marks the view for a redraw, which
    // happens only when the loop runs.
    platform::ObjectWillChangePublisher model;
    struct Event {
        std::string id, title;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    std::string footer;
    int minutes = 0;      // what the clock shows on the cards
    std::string via;      // what the items use besides their subject
    bool canDelete = false, locked = false;
    std::vector<std::string> opened;
    // The body draws one card per event, each with its id, a tint from the view's hover state and
    // a menu whose subject is the event, and then a footer whose menu has no subject. The menu
    // builders copy via and canDelete when drawn, so a redraw after a change produces different
    // closures or a different menu.
    HostingView view(loop, [&](HostingView& host) {
        auto hovered = host.state<bool>("hover", false);
        ViewNode list = vstack();
        for (const auto& event : events)
            list.add(text(event.title + " in " + std::to_string(minutes) + " min")
                         .withId(event.id)
                         .opacity(hovered->get() ? 0.5 : 1)
                         .onHover([hovered](bool inside) { hovered->set(inside); })
                         .contextMenu(event, [&opened, via, canDelete](const Event& shown) {
                             std::vector<ViewNode> items{menuItem("Open", [&opened, via, title = shown.title] {
                                 opened.push_back(via + ":" + title);
                             })};
                             if (canDelete)
                                 items.push_back(menuItem("Delete", [] {}));
                             return menu("", std::move(items));
                         }));
        // With no subject, the menu is judged by what it shows, so a change to the footer's text
        // closes it.
        list.add(text(footer).withId("footer").contextMenu([&opened, via] {
            return menu("", {menuItem("Open", [&opened, via] { opened.push_back(via + ":footer"); })});
        }));
        return list.disabled(locked);
    });
    view.observe(model);
    view.appear();
    AutomationRegistry registry;
    registry.add("popover", hostedSurface(view, [&] { return view.isShown(); }));

    struct Case {
        const char* between;
        const char* openedOn;
        std::function<void()> run;
        std::string acts; // what "Open" did, empty when the menu is gone
    };
    // Each case opens the menu on openedOn, makes a change, lets the view redraw and then clicks
    // Open. acts is the entry Open should log; its prefix shows which drawing's closures ran. For
    // example, setting via to "second" keeps the menu but logs "second:Standup".
    const Case cases[] = {
        {"nothing", "e1", [] {}, "first:Standup"},
        {"the view's own state", "e1", [&] { view.state<bool>("hover", false)->set(true); }, "first:Standup"},
        {"a push that changes nothing", "e1", [&] { model.send(); }, "first:Standup"},
        {"a push not yet drawn", "e1", [&] { model.send(); }, "first:Standup"},
        {"the clock moving on", "e1", [&] { minutes = 4; model.send(); }, "first:Standup"},
        {"another event edited", "e1", [&] { events[1].title = "Planning"; model.send(); }, "first:Standup"},
        {"an event added above", "e1", [&] { events.insert(events.begin(), {"e0", "Early"}); model.send(); },
         "first:Standup"},
        {"what the items use besides their event", "e1", [&] { via = "second"; model.send(); }, "second:Standup"},
        {"its event edited", "e1", [&] { events[0].title = "Standup moved"; model.send(); }, ""},
        {"its event removed", "e1", [&] { events.erase(events.begin()); model.send(); }, ""},
        {"its menu changed", "e1", [&] { canDelete = false; model.send(); }, ""},
        {"its node disabled", "e1", [&] { locked = true; model.send(); }, ""},
        {"a hide and a show", "e1", [&] { view.disappear(); view.appear(); }, ""},
        {"a push that changes nothing, no subject", "footer", [&] { model.send(); }, "first:footer"},
        {"what it shows changed, no subject", "footer", [&] { footer = "3 events"; model.send(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        // Every case starts from the same state; canDelete starts true so that turning it off
        // changes the menu.
        events = {{"e1", "Standup"}, {"e2", "Retro"}};
        footer = "2 events";
        minutes = 5;
        via = "first";
        canDelete = true;
        locked = false;
        // Clearing hover and drawing once more means each case opens its menu on a fresh drawing.
        view.state<bool>("hover", false)->set(false);
        model.send();
        loop.runUntilIdle();
        opened.clear();
        ASSERT_EQ(registry.perform(json{{"surface", "popover"}, {"find", {{"id", c.openedOn}}}, {"action", "secondaryClick"}})
                      .error,
                  "");
        c.run();
        // Without running the loop, the push stays undrawn, and the menu must still survive.
        if (std::string(c.between) != "a push not yet drawn")
            loop.runUntilIdle();
        const bool stays = !c.acts.empty();
        EXPECT_EQ(registry.tree("popover").contains("contextMenu"), stays);
        std::string error = registry.perform(json{{"surface", "popover"}, {"find", {{"text", "Open"}}}, {"action", "click"}}).error;
        EXPECT_EQ(error, stays ? "" : R"(No node matches {"text":"Open"})");
        EXPECT_EQ(opened, stays ? std::vector<std::string>{c.acts} : std::vector<std::string>{});
    }
}

TEST_F(AutomationTest, AnOpenMenuLeavesWithItsSurface)
{
    ASSERT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "secondaryClick"}}), "");
    shown = false; // the popover closed some other way
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Open"}}}, {"action", "click"}}),
              R"(Surface "popover" is not shown)");
    shown = true;
    // Showing the popover again does not bring the menu back, although no request closed it.
    EXPECT_FALSE(registry.tree("popover").contains("contextMenu"));
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Open"}}}, {"action", "click"}}),
              R"(No node matches {"text":"Open"})");
    EXPECT_TRUE(log.empty());
}

// The surfaces share one pointer: hovering a node ends the hover of what
// the pointer was over before, except the nodes that still contain it, and
// enters only what it was not over yet. The cards are drawn again between
// the steps (their hover flags are the view's state), so the pointer knows
// them again by their ids.
TEST(OnePointer, HoveringANodeLeavesWhatThePointerWasOver)
{
    platform::TestLoop loop;
    std::vector<std::string> log;
    // cards draws count rows. Each row is an hstack with its id and a Place button whose id is the
    // row's id plus ".place". Hovering a row sets the view state "hover:" plus the row's id and
    // tints the row 0.5.
    auto cards = [&log](HostingView& host, const std::string& prefix, int count) {
        ViewNode list = vstack();
        for (int n = 1; n <= count; ++n) {
            std::string id = prefix + std::to_string(n);
            auto tracker = [&log, flag = host.state<bool>("hover:" + id, false)](std::string name) {
                return [&log, flag, name](bool inside) {
                    log.push_back(name + (inside ? ":in" : ":out"));
                    // Only rows, whose names contain no dot, set their flag; Place buttons only
                    // log.
                    if (name.find('.') == std::string::npos)
                        flag->set(inside);
                };
            };
            list.add(hstack({text(id), button("Place", [] {}).withId(id + ".place").onHover(tracker(id + ".place"))})
                         .withId(id)
                         .opacity(host.state<bool>("hover:" + id, false)->get() ? 0.5 : 1)
                         .onHover(tracker(id)));
        }
        return list;
    };
    HostingView popover(loop, [&](HostingView& host) { return cards(host, "card", 3); });
    HostingView sidebar(loop, [&](HostingView& host) { return cards(host, "side", 1); });
    popover.appear();
    sidebar.appear();
    AutomationRegistry registry;
    // Both surfaces share this registry and therefore its one pointer.
    registry.add("popover", hostedSurface(popover));
    registry.add("sidebar", hostedSurface(sidebar));

    struct Step {
        const char* surface;
        const char* id;
        const char* action;
        std::vector<std::string> log;
        std::string error = "";
    };
    // Entering logs outer nodes before inner ones, and leaving logs inner nodes first. Going from
    // card1.place to card2.place logs card1:out, card2:in, card2.place:in. Going from there to the
    // sidebar logs card2.place:out, card2:out, side1:in.
    const Step steps[] = {
        {"popover", "card2", "hover", {"card2:in"}},
        {"popover", "card3", "hover", {"card2:out", "card3:in"}},
        {"popover", "card1", "hover", {"card3:out", "card1:in"}},
        {"popover", "card1.place", "hover", {"card1.place:in"}},
        {"popover", "card1", "hover", {"card1.place:out"}},
        {"popover", "card2.place", "hover", {"card1:out", "card2:in", "card2.place:in"}},
        {"popover", "card2.place", "unhover", {"card2.place:out"}},
        {"popover", "card2.place", "hover", {"card2.place:in"}},
        {"sidebar", "side1", "hover", {"card2.place:out", "card2:out", "side1:in"}},
        {"sidebar", "side1", "unhover", {"side1.place:out", "side1:out"}},
        {"popover", "card3", "hover", {"card3:in"}},
        // A click or secondary click is made where the pointer is: it goes
        // there first, whether or not the node takes the click.
        {"popover", "card1.place", "click", {"card3:out", "card1:in", "card1.place:in"}},
        {"popover", "card2", "secondaryClick", {"card1.place:out", "card1:out", "card2:in"}, "Node has no context menu"},
        {"popover", "card2.place", "click", {"card2.place:in"}},
        {"sidebar", "side1", "click", {"card2.place:out", "card2:out", "side1:in"}, "Node takes no clicks"},
        {"popover", "card3", "secondaryClick", {"side1:out", "card3:in"}, "Node has no context menu"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.action) + " " + step.id);
        log.clear();
        EXPECT_EQ(registry.perform(json{{"surface", step.surface}, {"find", {{"id", step.id}}}, {"action", step.action}})
                      .error,
                  step.error);
        EXPECT_EQ(log, step.log);
        // The hover flags changed, so the loop redraws the cards, and the next step finds the new
        // nodes by their ids.
        loop.runUntilIdle();
    }
    std::vector<double> tint;
    for (const char* id : {"card1", "card2", "card3"})
        tint.push_back(find(popover.tree(), {.id = id})->opacityValue);
    EXPECT_EQ(tint, (std::vector<double>{1, 1, 0.5})) << "one card is under the pointer";
}

// Alerts in front refuse actions: an application-modal one on every surface
// but the alert itself, a sheet on the surface of its window only.
TEST(ModalGate, AnAlertInFrontRefusesTheSurfacesBehindIt)
{
    platform::TestLoop loop;
    platform::Application application(loop);
    platform::Window window(application);
    window.makeKeyAndOrderFront();
    platform::AlertPresenter alerts;
    AutomationRegistry registry;
    // installAutomation puts the "alert" surface on this registry. From then on, requests are
    // checked against the alerts this presenter shows.
    alerts.installAutomation(registry);
    std::vector<std::string> log;
    // Each surface has a Go button that logs its name and a close that logs "name closed". The
    // optional window callback ties the surface to a window, which is what a sheet blocks.
    auto surface = [&](const std::string& name, const platform::Window* in) {
        AutomationSurface made;
        auto tree = std::make_shared<ViewNode>(button("Go", [&log, name] { log.push_back(name); }));
        made.tree = [tree] { return tree.get(); };
        made.perform = [&log, name](const AutomationRequest& request) -> std::optional<ActionResult> {
            if (request.action != "close")
                return std::nullopt;
            log.push_back(name + " closed");
            return ActionResult{};
        };
        if (in)
            made.window = [in] { return in; };
        registry.add(name, made);
    };
    // statusItem has no window, so a sheet on the settings window does not block it.
    surface("statusItem", nullptr);
    surface("settings", &window);
    auto act = [&](const char* name, const char* action = "click") {
        return registry.perform(json{{"surface", name}, {"find", {{"text", "Go"}}}, {"action", action}}).error;
    };

    // The sheet blocks every request to settings, close included, and the error names the alert's
    // title.
    alerts.beginSheetModal({platform::Alert::Style::Warning, "Reset?", "", {{"Reset"}, {"Cancel"}}}, window,
                           [&](int index) { log.push_back("sheet:" + std::to_string(index)); });
    EXPECT_EQ(act("settings"), "An alert is in front: Reset?");
    EXPECT_EQ(act("settings", "close"), "An alert is in front: Reset?");
    EXPECT_EQ(act("statusItem"), "");

    // An application-modal alert blocks every surface except the alert itself.
    alerts.runModal({platform::Alert::Style::Warning, "Delete “Standup”?", "", {{"Delete"}, {"Cancel"}}},
                    [&](int index) { log.push_back("modal:" + std::to_string(index)); });
    EXPECT_EQ(act("statusItem"), "An alert is in front: Delete “Standup”?");
    EXPECT_EQ(act("settings"), "An alert is in front: Delete “Standup”?");
    EXPECT_EQ(registry.tree("alert")["children"][0]["text"], "Delete “Standup”?");
    // Cancel is button index 1 and answers the modal first. The sheet is then in front again, so
    // settings stays blocked until the second answer logs sheet:1.
    EXPECT_EQ(registry.perform(json{{"surface", "alert"}, {"action", "answer"}, {"value", "Cancel"}}).error, "");
    EXPECT_EQ(act("statusItem"), "");
    EXPECT_EQ(registry.perform(json{{"surface", "alert"}, {"action", "answer"}, {"value", "Cancel"}}).error, "");
    EXPECT_EQ(act("settings", "close"), "");
    EXPECT_EQ(log, (std::vector<std::string>{"statusItem", "modal:1", "statusItem", "sheet:1", "settings closed"}));
}

TEST(HostedSurface, ShowsTheHostingViewsTreeWhileShown)
{
    platform::TestLoop loop;
    int clicks = 0;
    HostingView view(loop, [&](HostingView& host) {
        auto count = host.state<int>("count", 0);
        return button("Count " + std::to_string(count->get()), [count, &clicks] {
            ++clicks;
            count->set(count->get() + 1);
        });
    });
    bool shown = false;
    AutomationRegistry registry;
    // While the predicate is false the surface is not shown, so its tree is null.
    registry.add("window", hostedSurface(view, [&] { return shown; }));
    EXPECT_TRUE(registry.tree("window").is_null());
    shown = true;
    // The click runs the closure and updates the count, but the tree shows "Count 1" only after
    // the loop has redrawn the view.
    EXPECT_EQ(registry.perform(json{{"surface", "window"}, {"find", {{"kind", "button"}}}, {"action", "click"}}).error, "");
    loop.runUntilIdle();
    EXPECT_EQ(registry.tree("window")["text"], "Count 1");
    EXPECT_EQ(clicks, 1);
}

TEST(AlertSurface, AnswersTheFrontAlertByButtonTitle)
{
    platform::AlertPresenter alerts;
    AutomationRegistry registry;
    // automationSurface is added under a name of the test's choosing, with no installAutomation
    // call.
    registry.add("alert", alerts.automationSurface());
    EXPECT_TRUE(registry.tree("alert").is_null());
    EXPECT_EQ(registry.perform(json{{"surface", "alert"}, {"action", "answer"}, {"value", "OK"}}).error,
              "No alert is shown");

    std::vector<int> answers;
    // Delete carries the true flag, which the tree renders as the destructive style.
    alerts.runModal({platform::Alert::Style::Warning, "Delete?", "Sure?", {{"Delete", true}, {"Cancel"}}},
                    [&](int index) { answers.push_back(index); });
    json tree = registry.tree("alert");
    EXPECT_EQ(tree["children"][0]["text"], "Delete?");
    // The title is the first child and the buttons sit in the third, Delete first.
    EXPECT_EQ(tree["children"][2]["children"][0]["style"], "destructive");
    EXPECT_EQ(registry.perform(json{{"surface", "alert"}, {"action", "answer"}, {"value", "Maybe"}}).error,
              "No button Maybe");
    // Cancel is at index 1, and answering it removes the alert, so the tree is null again.
    EXPECT_EQ(registry.perform(json{{"surface", "alert"}, {"action", "answer"}, {"value", "Cancel"}}).error, "");
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_TRUE(registry.tree("alert").is_null());
}

} // namespace
