/*
 * Drives a HostingView on a test loop against a model that announces a change before making it,
 * and checks when the body closure runs again and what follows from each run. The fixture's body
 * builds a vstack with one text row per model row, counts its own runs, and logs appear and
 * disappear calls per id. Each row has a bool state, read for its opacity and written by its hover
 * action. observe links the model's announcement to the view, so a change marks the view stale and
 * queues one evaluation for the loop's next turn, while reading tree() evaluates a waiting change
 * at once.
 */
#include "Platform/UI/HostingView.h"
#include "Platform/UI/ViewActions.h"
#include "Platform/UI/ViewDump.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

// A model with rows and a "will change" announcement.
struct Model {
    platform::ObjectWillChangePublisher objectWillChange;
    std::vector<std::string> rows{"a", "b"};
    void setRows(std::vector<std::string> next)
    {
        // Announce first, then assign: the view only learns that a change is coming, and it reads
        // the new rows when it evaluates later.
        objectWillChange.send();
        rows = std::move(next);
    }
};

// The counters live in the fixture, not the view, so a test with two views from makeView counts
// both views' body runs in bodyRuns.
struct HostingViewTest : ::testing::Test {
    platform::TestLoop loop;
    Model model;
    std::map<std::string, int> appeared, disappeared;
    int bodyRuns = 0;

    // The body captures this and reads model.rows on every evaluation; the view comes back already
    // observing the model.
    std::unique_ptr<HostingView> makeView()
    {
        auto view = std::make_unique<HostingView>(loop, [this](HostingView& host) {
            ++bodyRuns;
            ViewNode list = vstack().onAppear([this] { ++appeared["list"]; });
            for (const auto& row : model.rows) {
                // The state is keyed by "hover:" plus the row text. It outlives evaluations while
                // the row stays, and it is dropped once the row leaves (see StateSurvives… below).
                auto hovering = host.state<bool>("hover:" + row, false);
                // The hover action holds the state pointer itself, so a copied tree can still set
                // it after the view is gone (see AChangeAfterTheViewIsGone…).
                list.add(text(row)
                             .withId(row)
                             .opacity(hovering->get() ? 0.5 : 1)
                             .onHover([hovering](bool inside) { hovering->set(inside); })
                             .onAppear([this, row] { ++appeared[row]; })
                             .onDisappear([this, row] { ++disappeared[row]; }));
            }
            return list;
        });
        // Without this call, the model's sends would never reach the view, and only invalidate or
        // a state change would make it evaluate again.
        view->observe(model.objectWillChange);
        return view;
    }
};

TEST_F(HostingViewTest, ReevaluatesOnceOnTheNextTurnAfterWillChange)
{
    auto view = makeView();
    view->appear();
    EXPECT_EQ(view->tree().children.size(), 2u);
    // appear evaluates the body once, so the count starts at 1.
    EXPECT_EQ(view->evaluationCount(), 1);
    model.setRows({"a", "b", "c"});
    model.setRows({"a", "b", "c", "d"});
    EXPECT_TRUE(view->needsUpdate()) << "not before the loop turns";
    loop.runUntilIdle();
    EXPECT_FALSE(view->needsUpdate());
    EXPECT_EQ(view->tree().children.size(), 4u);
    // Two announcements before the turn give a single evaluation: the count goes 1 → 2, and the
    // tree shows all four rows.
    EXPECT_EQ(view->evaluationCount(), 2) << "two changes in one turn, one evaluation";
}

// Whatever reads the tree or acts on it between a change and the loop's
// turn sees the change: a second action works on what the first one did.
TEST_F(HostingViewTest, ReadingTheTreeBringsAWaitingChangeUpToDate)
{
    auto view = makeView();
    view->appear();
    model.setRows({"a", "b", "c"});
    // This read evaluates the waiting change itself (count 2), so the later turn finds nothing
    // queued.
    EXPECT_EQ(view->tree().children.size(), 3u) << "read before the loop turns";
    EXPECT_EQ(view->evaluationCount(), 2);
    loop.runUntilIdle();
    EXPECT_EQ(view->evaluationCount(), 2) << "the turn finds nothing left to do";

    // hover sets the row's state. The next tree() evaluates at once, so opacity 0.5 shows, and
    // "c", added while shown, has appeared.
    ASSERT_TRUE(hover(view->tree(), {.id = "a"}));
    EXPECT_EQ(find(view->tree(), {.id = "a"})->opacityValue, 0.5) << "the hover shows before the turn";
    EXPECT_EQ(appeared["c"], 1);
}

TEST_F(HostingViewTest, StateSurvivesReevaluationAndIsDroppedWithItsNode)
{
    auto view = makeView();
    view->appear();
    ASSERT_TRUE(hover(view->tree(), {.id = "a"}));
    loop.runUntilIdle();
    EXPECT_EQ(find(view->tree(), {.id = "a"})->opacityValue, 0.5);
    // Reordering keeps "a" among the rows, so its hover state survives the evaluation.
    model.setRows({"b", "a"});
    loop.runUntilIdle();
    EXPECT_EQ(find(view->tree(), {.id = "a"})->opacityValue, 0.5) << "kept across a re-evaluation";
    // Here "a" leaves, so its state is dropped; when it returns it starts unhovered, at opacity 1.
    model.setRows({"b"});
    loop.runUntilIdle();
    model.setRows({"b", "a"});
    loop.runUntilIdle();
    EXPECT_EQ(find(view->tree(), {.id = "a"})->opacityValue, 1) << "a row that left forgot its hover";
}

TEST_F(HostingViewTest, OnAppearRunsOncePerAppearance)
{
    auto view = makeView();
    // Reading the tree evaluates the body, but onAppear waits for appear().
    view->tree();
    EXPECT_TRUE(appeared.empty()) << "nothing appears before the view is shown";
    view->appear();
    EXPECT_EQ(appeared, (std::map<std::string, int>{{"list", 1}, {"a", 1}, {"b", 1}}));
    model.setRows({"a", "b", "c"});
    loop.runUntilIdle();
    view->update();
    EXPECT_EQ(appeared, (std::map<std::string, int>{{"list", 1}, {"a", 1}, {"b", 1}, {"c", 1}}))
        << "re-evaluation runs onAppear only for the newcomer";
    model.setRows({"a", "c"});
    loop.runUntilIdle();
    // Dropping "b" while shown runs its onDisappear once.
    EXPECT_EQ(disappeared, (std::map<std::string, int>{{"b", 1}}));
    // Hiding and showing again counts as a new appearance: "list" and "a" reach 2, and "a"
    // disappears once on the hide.
    view->disappear();
    view->appear();
    EXPECT_EQ(appeared["list"], 2);
    EXPECT_EQ(appeared["a"], 2);
    EXPECT_EQ(disappeared["a"], 1);
}

TEST_F(HostingViewTest, ANodeWithAnIdKeepsItsAppearanceWhenSomethingAppearsAboveIt)
{
    bool banner = false;
    // This body observes nothing, so the change to banner needs invalidate before the loop turn
    // evaluates it.
    HostingView view(loop, [&](HostingView&) {
        ViewNode root = vstack();
        if (banner)
            root.add(text("banner"));
        // The two "twin" nodes share an id and still both appear (count 2). The group has no id,
        // so it is known only by its place.
        root.add(group({text("row").withId("row").onAppear([&] { ++appeared["row"]; }),
                        text("twin").withId("twin").onAppear([&] { ++appeared["twin"]; }),
                        text("twin").withId("twin").onAppear([&] { ++appeared["twin"]; })})
                     .onAppear([&] { ++appeared["group"]; }));
        return root;
    });
    view.appear();
    EXPECT_EQ(appeared, (std::map<std::string, int>{{"group", 1}, {"row", 1}, {"twin", 2}}))
        << "two nodes that share an id both appear";
    // The banner takes index 0 and pushes the group to index 1: the group appears again (2), while
    // "row", matched by id, does not.
    banner = true;
    view.invalidate();
    loop.runUntilIdle();
    view.tree();
    EXPECT_EQ(appeared["row"], 1) << "the row stayed: no second appearance";
    EXPECT_EQ(appeared["group"], 2) << "a node without an id is known by its place, which moved";
}

TEST_F(HostingViewTest, AChangeAfterTheViewIsGoneIsHarmless)
{
    auto view = makeView();
    // Both views observe the same model and bump the same bodyRuns.
    auto staying = makeView(); // another view of the same model
    view->appear();
    staying->appear();
    // This copy of the tree outlives the view; its hover actions hold pointers to the view's
    // states.
    const ViewNode shown = view->tree(); // a surface's copy: its hover actions hold the view's states
    model.setRows({"x"});
    // The evaluation queued by setRows({"x"}) is still on the loop; when it runs, it must not
    // evaluate the destroyed view.
    view.reset(); // its evaluation is still queued
    loop.runUntilIdle();
    model.setRows({"y"}); // and it no longer observes
    EXPECT_TRUE(hover(shown, {.id = "a"})) << "a kept action sets a state of the gone view";
    loop.runUntilIdle();
    EXPECT_NE(find(staying->tree(), {.id = "y"}), nullptr) << "the other view still follows the model";
    // The staying view evaluates on appear, then for "x", then for "y": 3. Add the gone view's
    // single run at appear: bodyRuns is 4.
    EXPECT_EQ(staying->evaluationCount(), 3);
    EXPECT_EQ(bodyRuns, 1 + staying->evaluationCount()) << "the gone view evaluated only once";
}

TEST_F(HostingViewTest, AHiddenViewWaitsAndEvaluatesOnceWhenShownAgain)
{
    auto view = makeView();
    view->appear();
    view->disappear();
    model.setRows({"a", "b", "c"});
    model.setRows({"c"});
    // A change to a state of a hidden view waits like a model change.
    auto hovering = view->state<bool>("hover:a", false); // a state of the view changes too
    hovering->set(true);
    loop.runUntilIdle();
    EXPECT_EQ(view->evaluationCount(), 1) << "hidden: nothing evaluated";
    EXPECT_TRUE(view->needsUpdate());
    // These come from disappear() on the rows shown then, "a" and "b", and not from the later
    // changes.
    EXPECT_EQ(disappeared, (std::map<std::string, int>{{"a", 1}, {"b", 1}}));

    // One evaluation catches up on all three waiting changes. Only "c" remains, so the hover set
    // on "a" shows nowhere.
    view->appear();
    EXPECT_EQ(view->evaluationCount(), 2) << "one evaluation on show";
    EXPECT_EQ(dump(view->tree()), "vstack\n  text \"c\" #c +hover +unhover\n");
    EXPECT_EQ(appeared, (std::map<std::string, int>{{"list", 2}, {"a", 1}, {"b", 1}, {"c", 1}}))
        << "onAppear once per appearance, for the shown rows";
    loop.runUntilIdle();
    EXPECT_EQ(view->evaluationCount(), 2);

    // A change queued while shown that finds the view hidden on its turn waits too.
    model.setRows({"d"});
    // Hidden before the turn, the queued evaluation does nothing (count stays 2).
    view->disappear();
    loop.runUntilIdle();
    EXPECT_EQ(view->evaluationCount(), 2);
    // Reading the tree evaluates the stale body even while hidden (count 3), but runs no onAppear.
    EXPECT_NE(find(view->tree(), {.id = "d"}), nullptr) << "reading a stale tree evaluates it";
    EXPECT_EQ(view->evaluationCount(), 3);
    EXPECT_EQ(appeared.count("d"), 0u) << "read while hidden: nothing appears";
}

} // namespace
