#include "Platform/Application.h"
#include "Platform/Desktop/Alert.h"
#include "Platform/Desktop/Window.h"
#include "Platform/UI/Automation.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;
using nlohmann::json;

struct AutomationTest : ::testing::Test {
    AutomationRegistry registry;
    std::vector<std::string> log;
    bool shown = true;
    ViewNode tree;

    void SetUp() override
    {
        auto note = [this](std::string entry) { return [this, entry] { log.push_back(entry); }; };
        tree = vstack({button("Card", note("select"), {text("Standup")})
                           .contextMenu([note] {
                               return menu("", {menuItem("Open", note("open")),
                                                menu("RSVP", {menuItem("Yes", note("yes"))})});
                           }),
                       button("Save", note("save")).disabled(),
                       textField("Name", "", [this](const std::string& v) { log.push_back("type:" + v); }),
                       container(kind::scroll, {text("Row")})});
        tree.children.back().actions.scroll = [this](double y) { log.push_back("scroll:" + json(y).dump()); };
        tree.add(container(kind::list, {text("Account A"), text("Account B")})
                     .onMove([this](int from, int to) {
                         log.push_back("move:" + std::to_string(from) + ">" + std::to_string(to));
                     })
                     .onDeleteCommand([this] { log.push_back("delete"); }));
        registry.add("popover", {[this]() -> const ViewNode* { return shown ? &tree : nullptr; },
                                 [this](const AutomationRequest& r) -> std::optional<ActionResult> {
                                     if (r.action != "close")
                                         return std::nullopt;
                                     shown = false;
                                     return ActionResult{};
                                 }});
    }
    std::string perform(const json& params) { return registry.perform(params).error; }
};

TEST_F(AutomationTest, RequestsAnswerOkOrAnError)
{
    struct Case {
        json params;
        std::string error;
        std::vector<std::string> log;
    };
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
         "Invalid move",
         {}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}, {"value", {{"from", 0.5}, {"to", 0}}}},
         "Invalid move",
         {}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}, {"value", {{"from", 1e12}, {"to", 0}}}},
         "Invalid move",
         {}},
        {{{"surface", "popover"}, {"find", {{"kind", "list"}}}, {"action", "move"}, {"value", "1,0"}},
         "Invalid move",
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
    ViewNode node = container(kind::list).withId("all");
    auto note = [this](std::string entry) { return [this, entry](auto&&...) { log.push_back(entry); }; };
    node.actions.click = note("click");
    node.actions.contextMenu = [] { return menu("", {menuItem("Item", [] {})}); };
    node.actions.hover = note("hover");
    node.actions.toggle = note("toggle");
    node.actions.choose = note("choose");
    node.actions.type = note("type");
    node.actions.submit = note("submit");
    node.actions.scroll = note("scroll");
    node.actions.move = note("move");
    node.actions.deleteCommand = note("key");
    node.actions.appear = note("appear");
    tree.add(std::move(node));

    const json values = {{"choose", "x"}, {"type", "x"}, {"scroll", 5}, {"move", {{"from", 0}, {"to", 0}}},
                         {"key", "delete"}};
    json listed = registry.tree("popover")["children"].back()["actions"];
    EXPECT_EQ(listed, json({"click", "secondaryClick", "hover", "unhover", "toggle", "choose", "type", "submit",
                            "scroll", "move", "key"}));
    for (const auto& name : listed) {
        json params = {{"surface", "popover"}, {"find", {{"id", "all"}}}, {"action", name}};
        if (values.contains(name))
            params["value"] = values[name.get<std::string>()];
        EXPECT_EQ(perform(params), "") << name;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"click", "hover", "hover", "toggle", "choose", "type", "submit",
                                             "scroll", "move", "key"}));
}

TEST_F(AutomationTest, ASurfaceNotShownHasNoTreeAndTakesNoTreeActions)
{
    EXPECT_EQ(registry.tree("popover")["kind"], "vstack");
    EXPECT_EQ(perform({{"surface", "popover"}, {"action", "close"}}), "");
    EXPECT_TRUE(registry.tree("popover").is_null());
    EXPECT_TRUE(registry.tree("unknown").is_null());
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}),
              R"(Surface "popover" is not shown)");
}

TEST_F(AutomationTest, AContextMenuStaysInFrontUntilAnItemIsClicked)
{
    ActionResult opened =
        registry.perform(json{{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "secondaryClick"}});
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened.menu) << "the registry keeps the menu";
    json shownTree = registry.tree("popover");
    ASSERT_TRUE(shownTree.contains("contextMenu"));
    EXPECT_EQ(shownTree["contextMenu"]["children"][1]["text"], "RSVP");
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Yes"}}}, {"action", "click"}}), "");
    EXPECT_EQ(log, std::vector<std::string>{"yes"});
    EXPECT_FALSE(registry.tree("popover").contains("contextMenu"));
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Yes"}}}, {"action", "click"}}),
              R"(No node matches {"text":"Yes"})");

    // Acting elsewhere closes it.
    perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "secondaryClick"}});
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "click"}}), "");
    EXPECT_FALSE(registry.tree("popover").contains("contextMenu"));
}

TEST_F(AutomationTest, AnOpenMenuLeavesWithItsSurface)
{
    ASSERT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Standup"}}}, {"action", "secondaryClick"}}), "");
    shown = false; // the popover closed some other way
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Open"}}}, {"action", "click"}}),
              R"(Surface "popover" is not shown)");
    shown = true;
    EXPECT_FALSE(registry.tree("popover").contains("contextMenu"));
    EXPECT_EQ(perform({{"surface", "popover"}, {"find", {{"text", "Open"}}}, {"action", "click"}}),
              R"(No node matches {"text":"Open"})");
    EXPECT_TRUE(log.empty());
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
    alerts.installAutomation(registry);
    std::vector<std::string> log;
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
    surface("statusItem", nullptr);
    surface("settings", &window);
    auto act = [&](const char* name, const char* action = "click") {
        return registry.perform(json{{"surface", name}, {"find", {{"text", "Go"}}}, {"action", action}}).error;
    };

    alerts.beginSheetModal({platform::Alert::Style::Warning, "Reset?", "", {{"Reset"}, {"Cancel"}}}, window,
                           [&](int index) { log.push_back("sheet:" + std::to_string(index)); });
    EXPECT_EQ(act("settings"), "An alert is in front: Reset?");
    EXPECT_EQ(act("settings", "close"), "An alert is in front: Reset?");
    EXPECT_EQ(act("statusItem"), "");

    alerts.runModal({platform::Alert::Style::Warning, "Delete “Standup”?", "", {{"Delete"}, {"Cancel"}}},
                    [&](int index) { log.push_back("modal:" + std::to_string(index)); });
    EXPECT_EQ(act("statusItem"), "An alert is in front: Delete “Standup”?");
    EXPECT_EQ(act("settings"), "An alert is in front: Delete “Standup”?");
    EXPECT_EQ(registry.tree("alert")["children"][0]["text"], "Delete “Standup”?");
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
    registry.add("window", hostedSurface(view, [&] { return shown; }));
    EXPECT_TRUE(registry.tree("window").is_null());
    shown = true;
    EXPECT_EQ(registry.perform(json{{"surface", "window"}, {"find", {{"kind", "button"}}}, {"action", "click"}}).error, "");
    loop.runUntilIdle();
    EXPECT_EQ(registry.tree("window")["text"], "Count 1");
    EXPECT_EQ(clicks, 1);
}

TEST(AlertSurface, AnswersTheFrontAlertByButtonTitle)
{
    platform::AlertPresenter alerts;
    AutomationRegistry registry;
    registry.add("alert", alerts.automationSurface());
    EXPECT_TRUE(registry.tree("alert").is_null());
    EXPECT_EQ(registry.perform(json{{"surface", "alert"}, {"action", "answer"}, {"value", "OK"}}).error,
              "No alert is shown");

    std::vector<int> answers;
    alerts.runModal({platform::Alert::Style::Warning, "Delete?", "Sure?", {{"Delete", true}, {"Cancel"}}},
                    [&](int index) { answers.push_back(index); });
    json tree = registry.tree("alert");
    EXPECT_EQ(tree["children"][0]["text"], "Delete?");
    EXPECT_EQ(tree["children"][2]["children"][0]["style"], "destructive");
    EXPECT_EQ(registry.perform(json{{"surface", "alert"}, {"action", "answer"}, {"value", "Maybe"}}).error,
              "No button Maybe");
    EXPECT_EQ(registry.perform(json{{"surface", "alert"}, {"action", "answer"}, {"value", "Cancel"}}).error, "");
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_TRUE(registry.tree("alert").is_null());
}

} // namespace
