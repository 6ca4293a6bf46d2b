// The view layer's scroll view: sizes laid out on the loop's next turn, the
// offset kept within the document, every move heard with who made it (the
// program, the user, a new layout), the offset kept by the hosting view
// across evaluations, and the user's "scroll" action with its refusals.
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewActions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace platform::ui;

// Uses a bare ScrollView with no hosting view: a document of 1152 in a visible height of 600 gives
// a range of 0…552.
TEST(ScrollView, LaysOutOnTheNextTurnAndKeepsTheOffsetWithinTheDocument)
{
    platform::TestLoop loop;
    ScrollView view{loop};
    using Heard = std::vector<std::pair<double, ScrollSource>>;
    Heard heard;
    // Records the offset at the moment of each report, together with who moved it.
    view.onScroll = [&](ScrollSource source) { heard.emplace_back(view.offset(), source); };
    ViewNode node = container(kind::scroll);
    // bind only records the sizes. Until the loop turns, the document height is 0, so
    // scrollTo(300) is held at 0 and, being no move, is not reported.
    view.bind(node, 1152, 600);
    EXPECT_EQ(view.documentHeight(), 0) << "not laid out before the loop turns";
    view.scrollTo(300);
    EXPECT_EQ(view.offset(), 0) << "nothing to scroll yet";
    loop.runUntilIdle();
    EXPECT_EQ(view.documentHeight(), 1152);
    EXPECT_EQ(view.visibleHeight(), 600);

    // 300 moves; 10000 is cut to 552; -40 to 0. NaN and infinity leave no entry, 0.0 is no move
    // from 0, and 120.5 moves.
    for (double y : {300.0, 10000.0, -40.0, std::nan(""), double(INFINITY), 0.0, 120.5})
        view.scrollTo(y);
    constexpr auto program = ScrollSource::program;
    EXPECT_EQ(heard, (Heard{{300, program}, {552, program}, {0, program}, {120.5, program}}))
        << "moves only, each limited to 0…552";

    // A shorter document pulls the offset back into range, and that is a
    // move too, the layout's own.
    view.bind(node, 650, 600);
    // The new range is 0…50, so the offset of 120.5 is pulled to 50 and reported as the layout's
    // move. The node also gets contentHeight and visibleHeight.
    loop.runUntilIdle();
    EXPECT_EQ(view.offset(), 50);
    EXPECT_EQ(heard.back(), (std::pair{50.0, ScrollSource::layout}));
    EXPECT_EQ(node.number("contentHeight"), 650);
    EXPECT_EQ(node.number("visibleHeight"), 600);
}

// Every evaluation rebinds the kept scroll view "list" to 20 rows of 40 (800) in 300. showsList
// and disabled change the body between evaluations.
struct HostedScrollViewTest : ::testing::Test {
    platform::TestLoop loop;
    bool showsList = true;
    bool disabled = false;
    HostingView host{loop, [this](HostingView& h) {
                         ViewNode page = vstack({text("Title")});
                         if (!showsList)
                             return page;
                         ViewNode rows = vstack();
                         for (int i = 0; i < 20; ++i)
                             rows.add(text("Row " + std::to_string(i)));
                         ViewNode list = container(kind::scroll, {std::move(rows)});
                         list.withId("list").disabled(disabled);
                         // The hosting view keeps the ScrollView under the name "list" across
                         // evaluations, which is how the offset survives each rebind.
                         h.scrollView("list")->bind(list, 20 * 40, 300);
                         page.add(std::move(list));
                         return page;
                     }};

    // Turning the loop first lets pending layout and evaluations finish before the read.
    const ViewNode& tree()
    {
        loop.runUntilIdle();
        return host.tree();
    }
    // Returns -1 when the list node carries no scrollOffset number.
    double shownOffset() { return find(tree(), {.id = "list"})->number("scrollOffset").value_or(-1); }
};

TEST_F(HostedScrollViewTest, TheUsersScrollReachesTheEnclosingScrollViewAndSurvivesEvaluations)
{
    tree();
    std::vector<ScrollSource> heard;
    host.scrollView("list")->onScroll = [&](ScrollSource source) { heard.push_back(source); };
    // The match is a row inside the list, and the scroll goes to the enclosing scroll container.
    ASSERT_TRUE(scroll(tree(), {.text = "Row 7"}, 250)) << "a row scrolls the list it lies in";
    EXPECT_EQ(heard, std::vector{ScrollSource::user}) << "heard as the user's move";
    const int evaluations = host.evaluationCount();
    EXPECT_EQ(shownOffset(), 250);
    // The user's move queues an evaluation, so reading the offset costs exactly one more
    // evaluation.
    EXPECT_EQ(host.evaluationCount(), evaluations + 1) << "a move evaluates the view again";
    host.invalidate();
    EXPECT_EQ(shownOffset(), 250) << "kept across evaluations";

    // An evaluation without the list drops its kept scroll view, so the list that returns starts
    // again at offset 0.
    showsList = false;
    host.invalidate();
    tree();
    showsList = true;
    host.invalidate();
    EXPECT_EQ(shownOffset(), 0) << "a list that left the view comes back at the top";
}

TEST_F(HostedScrollViewTest, ScrollsThatCannotHappenAreRefused)
{
    tree();
    struct Case {
        Match match;
        double y;
        bool disabled;
        std::string error;
    };
    // Each case must fail with exactly this error and leave the offset at 0. disabled is applied
    // through invalidate before the action runs.
    const Case cases[] = {
        {{.text = "Title"}, 100, false, "Node does not scroll"},
        {{.id = "list"}, std::nan(""), false, kInvalidScrollOffset},
        {{.id = "list"}, INFINITY, false, kInvalidScrollOffset},
        {{.id = "list"}, 100, true, kNodeDisabled},
        {{.id = "nothing"}, 100, false, noNodeMatches({.id = "nothing"})},
    };
    for (const auto& c : cases) {
        disabled = c.disabled;
        host.invalidate();
        EXPECT_EQ(scroll(tree(), c.match, c.y).error, c.error) << c.match.describe() << " " << c.y;
        EXPECT_EQ(shownOffset(), 0);
    }
}

} // namespace
