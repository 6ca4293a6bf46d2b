/*
 * Checks the view-node builders: a second padding wraps the node in a padded group instead of
 * replacing its padding, find and click still reach the wrapped node, copied nodes share their
 * action closures, and modifiers on a temporary move the node rather than copy it. Expectations
 * compare the text that dump produces, or the JSON from toJSON, so the case table also fixes the
 * dump format.
 */
#include "Platform/UI/ViewActions.h"
#include "Platform/UI/ViewDump.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

// One table row: a label printed on failure, the built tree, and the exact dump text, indented two
// spaces per nesting level.
struct PaddingCase {
    const char* name;
    ViewNode node;
    const char* dumped;
};

TEST(ViewNodePadding, ASecondPaddingWrapsTheFirst)
{
    // In the fourth row opacity comes after the second padding, so it lands on the outer group,
    // while spacing stays on the hstack it was set on. The last row shows that a zero padding
    // still counts as the node's first padding.
    const PaddingCase cases[] = {
        {"one padding stays on the node", text("a").withId("a").padding(4), "text \"a\" #a padding(4,4,4,4)\n"},
        {"a second one goes around it",
         text("a").withId("a").padding(EdgeInsets::horizontal(4)).padding(EdgeInsets{0, 12, 0, 12}),
         "group padding(0,12,0,12)\n  text \"a\" #a padding(0,4,0,4)\n"},
        {"three nest in order, the first innermost", text("a").padding(1).padding(2).padding(3),
         "group padding(3,3,3,3)\n  group padding(2,2,2,2)\n    text \"a\" padding(1,1,1,1)\n"},
        {"modifiers after the second padding belong to the wrapper",
         hstack({text("b")}).spacing(9).padding(EdgeInsets{6, 10, 6, 10}).padding(EdgeInsets::horizontal(12)).opacity(0.5),
         "group opacity=0.5 padding(0,12,0,12)\n  hstack padding(6,10,6,10) spacing=9\n    text \"b\"\n"},
        {"a zero padding counts as one", text("a").padding(0).padding(2),
         "group padding(2,2,2,2)\n  text \"a\" padding(0,0,0,0)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(c.node), c.dumped) << c.name;
}

TEST(ViewNodePadding, FindsAndActionsReachTheWrappedNode)
{
    int clicks = 0;
    // Padding 4 then 12 gives the shape vstack > group padding 12 > button padding 4.
    ViewNode tree = vstack({button("Go", [&] { ++clicks; }).withId("go").padding(4).padding(12)});
    // find by id looks through the wrapper group and returns the button itself, which still
    // carries its own inner padding of 4.
    const ViewNode* found = find(tree, {.id = "go"});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->paddingValue, EdgeInsets::all(4));
    EXPECT_TRUE(click(tree, {.id = "go"}));
    EXPECT_EQ(clicks, 1);
    auto json = toJSON(tree);
    // In the JSON the wrapper is the vstack's only child, with kind "group" and the outer padding;
    // the button sits one level deeper with the inner one.
    EXPECT_EQ(json["children"][0]["kind"], "group");
    EXPECT_EQ(json["children"][0]["padding"]["leading"], 12);
    EXPECT_EQ(json["children"][0]["children"][0]["padding"]["leading"], 4);
}

TEST(ViewNodeActions, CopiesShareTheirClosuresAndEmptyFunctionsStayEmpty)
{
    int runs = 0;
    ViewNode node = button("Go", [&runs] { ++runs; });
    // The copy holds the same closure, so one click on each raises the shared counter to 2.
    ViewNode copy = node;
    copy.actions.click();
    node.actions.click();
    EXPECT_EQ(runs, 2);
    std::function<void()> none;
    // An empty std::function and nullptr both leave the action empty, so dump still lists only
    // +click.
    node.onAppear(none).onHover(nullptr);
    EXPECT_FALSE(node.actions.appear);
    EXPECT_TRUE(node.actions.hover == nullptr);
    EXPECT_EQ(dump(node), "button \"Go\" +click\n");
    // submit was never set, and calling an empty std::function throws bad_function_call.
    EXPECT_THROW(node.actions.submit(), std::bad_function_call);
}

// A modifier on a temporary hands the node on as a temporary: making a
// large subtree and modifying it on the way out moves it, with no copy.
TEST(ViewNodeModifiers, OnATemporaryMoveTheNodeOn)
{
    // Holds 1000 copies and records where the buffer starts, so the test can tell whether vstack
    // kept that same buffer.
    std::vector<ViewNode> rows(1000, text("row"));
    const ViewNode* first = rows.data();
    auto make = [&] { return vstack(std::move(rows)).padding(8).withId("list"); };
    ViewNode list = make();
    EXPECT_EQ(list.children.data(), first) << "the rows were copied";
    EXPECT_EQ(list.id, "list");
    const ViewNode* kept = list.children.data();
    // Moving list through padding(4) wraps it a second time, so the first buffer must now sit two
    // levels down, under the new group and the vstack.
    std::vector<ViewNode> parents = nodeList(std::move(list).padding(4), text("after"));
    EXPECT_EQ(parents.front().children.front().children.data(), kept) << "wrapped by the second padding, not copied";
    ViewNode named = text("x");
    ViewNode copy = named.withId("x"); // a named node is copied, and stays as it was
    EXPECT_EQ(named.id, "x");
    EXPECT_EQ(copy.id, "x");
}

} // namespace
