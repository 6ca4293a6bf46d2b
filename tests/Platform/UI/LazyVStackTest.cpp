// The lazy stack on the test loop: the height estimate it measures rows
// with, which rows exist for an offset and for a scroll target, estimated
// heights refined as rows are built, appearance actions only for rows that
// are newly built, the user's "choose" refusing a row it does not have, and
// a lazy column inside a tall row.
#include "Platform/UI/LazyVStack.h"
#include "Platform/UI/ViewActions.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace platform::ui;

TEST(EstimatedHeight, FollowsFramesStacksFontsAndPadding)
{
    struct Case {
        const char* name;
        ViewNode node;
        double height;
    };
    ViewNode padded = text("x");
    padded.font(10).padding(EdgeInsets{4, 0, 6, 0});
    ViewNode column = vstack({text("a").font(10), empty(), divider(), text("b").font(10)});
    column.spacing(5);
    ViewNode row = hstack({text("a").font(10), vstack({text("b").font(10), text("c").font(10)}).spacing(0)});
    ViewNode capped = vstack({text("a"), text("b")});
    capped.frame(Frame{.maxHeight = 20});
    ViewNode filled = shape("rectangle");
    filled.frame(Frame{.maxHeight = std::numeric_limits<double>::infinity()});
    ViewNode chooser = menu("Pick", {menuItem("One", [] {}), menuItem("Two", [] {})});
    const Case cases[] = {
        {"a line of the default font", text("x"), 13 * 1.2},
        {"a fixed frame wins", text("x").frame(Frame{.height = 30}), 30},
        {"padding adds", padded, 12 + 10},
        {"a column stacks with its spacing; empty takes nothing", column, 12 + 5 + 1 + 5 + 12},
        {"a row takes its tallest", row, 24},
        {"a finite maximum caps", capped, 20},
        {"a shape filling the height takes none of its own", filled, 0},
        {"a menu shows its label only", chooser, 13 * 1.2},
        {"empty", empty(), 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(estimatedHeight(c.node), c.height) << c.name;

    EXPECT_FALSE(estimatedFrame(column, "")) << "nodes without an id are not found by it";
    std::optional<EstimatedFrame> frame;
    ViewNode nested = vstack({text("a").frame(Frame{.height = 20}), hstack({text("b").withId("b")})});
    nested.spacing(4).padding(EdgeInsets::vertical(3));
    frame = estimatedFrame(nested, "b");
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->minY, 3 + 20 + 4);
    EXPECT_DOUBLE_EQ(frame->height, 13 * 1.2);
    EXPECT_FALSE(estimatedFrame(nested, "missing"));
}

// Thirty rows "row0" … "row29", each 40 points (two lines of 20; the second
// carries the id "inner<i>"), in a viewport of 100 built 20 points beyond
// each edge. Rows not built are assumed `estimate` points tall.
struct LazyStackTest : ::testing::Test {
    platform::TestLoop loop;
    double estimate = 40;
    std::vector<std::string> appeared, disappeared;
    std::shared_ptr<LazyVStack> stack;
    HostingView host{loop, [this](HostingView& h) {
                         stack = LazyVStack::kept(h, "list");
                         LazyVStack::Rows rows;
                         rows.count = 30;
                         rows.id = [](std::size_t i) { return "row" + std::to_string(i); };
                         rows.estimate = [this](std::size_t) { return estimate; };
                         rows.build = [this](std::size_t i) {
                             const std::string id = "row" + std::to_string(i);
                             ViewNode row = vstack({text("Row " + std::to_string(i)).frame(Frame{.height = 20}),
                                                    text("x").withId("inner" + std::to_string(i)).frame(
                                                        Frame{.height = 20})});
                             row.spacing(0)
                                 .onAppear([this, id] { appeared.push_back(id); })
                                 .onDisappear([this, id] { disappeared.push_back(id); });
                             return row;
                         };
                         ViewNode list =
                             stack->body(vstack().spacing(0), rows, {.spacing = 0, .margin = 20}, 100);
                         list.withId("list");
                         return vstack({text("Title"), std::move(list)});
                     }};

    LazyStackTest() { host.appear(); }
    const ViewNode& tree()
    {
        loop.runUntilIdle();
        return host.tree();
    }
    std::vector<std::string> builtIds()
    {
        std::vector<std::string> ids;
        for (const auto* row : findAll(tree(), [](const ViewNode& n) { return n.id.rfind("row", 0) == 0; }))
            ids.push_back(row->id);
        return ids;
    }
    static std::vector<std::string> rowsFrom(int first, int last)
    {
        std::vector<std::string> ids;
        for (int i = first; i <= last; ++i)
            ids.push_back("row" + std::to_string(i));
        return ids;
    }
    double offset() { return find(tree(), {.id = "list"})->number("scrollOffset").value_or(-1); }
};

TEST_F(LazyStackTest, TheOffsetOrTheTargetDecidesWhichRowsExist)
{
    EXPECT_EQ(builtIds(), rowsFrom(0, 3)) << "0…100 and 20 points below";
    const ViewNode* list = find(tree(), {.id = "list"});
    EXPECT_EQ(list->children.front().number("rowCount"), 30);
    EXPECT_EQ(list->number("contentHeight"), 1200);
    EXPECT_EQ(find(tree(), {.id = "row20"}), nullptr) << "find reaches built rows only";

    struct Case {
        const char* name;
        std::function<ActionResult()> act;
        double offset;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"the user's scroll", [&] { return scroll(tree(), {.id = "list"}, 400); }, 400, rowsFrom(9, 13)},
        {"choose brings a row to the top", [&] { return choose(tree(), {.id = "list"}, "row20"); }, 800,
         rowsFrom(19, 23)},
        {"the program centres a row", [&] { return ActionResult{stack->scrollTo("row5", LazyVStack::Anchor::center) ? "" : "no row"}; },
         200 + 20 - 50, rowsFrom(3, 7)},
        {"a node inside a built row", [&] { return ActionResult{stack->scrollTo("inner6", LazyVStack::Anchor::center) ? "no row" : ""}; },
         240 + 20 + 10 - 50, rowsFrom(4, 8)},
        {"a node inside a row not built moves nothing",
         [&] { return ActionResult{stack->scrollTo("inner25", LazyVStack::Anchor::top) ? "no row" : ""}; }, 220,
         rowsFrom(4, 8)},
        {"the end holds the offset within the document", [&] { return scroll(tree(), {.id = "list"}, 5000); }, 1100,
         rowsFrom(26, 29)},
    };
    for (const auto& c : cases) {
        tree();
        EXPECT_TRUE(c.act()) << c.name;
        EXPECT_EQ(offset(), c.offset) << c.name;
        EXPECT_EQ(builtIds(), c.rows) << c.name;
    }
}

TEST_F(LazyStackTest, OnlyNewlyBuiltRowsAppearAndRowsThatLeaveDisappear)
{
    tree();
    EXPECT_EQ(appeared, rowsFrom(0, 3));
    appeared.clear();
    ASSERT_TRUE(scroll(tree(), {.id = "list"}, 61)); // 41…181: rows 1 to 4
    EXPECT_EQ(builtIds(), rowsFrom(1, 4));
    EXPECT_EQ(appeared, rowsFrom(4, 4)) << "rows already built do not appear again";
    EXPECT_EQ(disappeared, rowsFrom(0, 0));
    host.invalidate();
    tree();
    EXPECT_EQ(appeared, rowsFrom(4, 4)) << "an evaluation is no appearance";
    host.disappear();
    EXPECT_EQ(disappeared.size(), 5u);
}

TEST_F(LazyStackTest, EstimatedHeightsAreRefinedAsRowsAreBuilt)
{
    estimate = 100;
    host.invalidate();
    // Two estimated rows fill the viewport; built, they measure 40, so two
    // more are built in the same layout.
    EXPECT_EQ(builtIds(), rowsFrom(0, 3));
    EXPECT_EQ(find(tree(), {.id = "list"})->number("contentHeight"), 4 * 40 + 26 * 100);
    // Row 10 is first placed below four measured rows and six estimated
    // ones; building it and its neighbours moves it up, and the layout
    // follows it until it stands at the top.
    ASSERT_TRUE(choose(tree(), {.id = "list"}, "row10"));
    EXPECT_EQ(builtIds(), rowsFrom(9, 13));
    EXPECT_EQ(offset(), 4 * 40 + 5 * 100 + 40);
    EXPECT_EQ(find(tree(), {.id = "list"})->number("contentHeight"), 9 * 40 + 21 * 100);
}

TEST_F(LazyStackTest, ARowTheStackDoesNotHaveIsRefused)
{
    tree();
    EXPECT_EQ(choose(tree(), {.id = "list"}, "row30").error, "No row \"row30\"");
    EXPECT_EQ(choose(tree(), {.id = "list"}, "inner2").error, "No row \"inner2\"") << "only rows, not nodes in them";
    EXPECT_EQ(offset(), 0);
    EXPECT_FALSE(stack->scrollTo("row30", LazyVStack::Anchor::top));
    EXPECT_EQ(offset(), 0);
}

// One row far taller than the viewport: a header, then a column flagged
// "lazy" of fifty 20-point lines with 5 points between them, then a short
// row. Only the lines near the viewport exist; the others give way to
// spacers that keep the row's height.
TEST(LazyColumnInARow, BuildsOnlyTheLinesNearTheViewport)
{
    platform::TestLoop loop;
    std::shared_ptr<LazyVStack> stack;
    HostingView host{loop, [&](HostingView& h) {
                         stack = LazyVStack::kept(h, "list");
                         LazyVStack::Rows rows;
                         rows.count = 2;
                         rows.id = [](std::size_t i) { return "row" + std::to_string(i); };
                         rows.build = [](std::size_t i) {
                             if (i == 1)
                                 return text("last").frame(Frame{.height = 20});
                             ViewNode column = vstack();
                             column.spacing(5).set("lazy", true);
                             for (int line = 0; line < 50; ++line)
                                 column.add(text("x").withId("line" + std::to_string(line)).frame(Frame{.height = 20}));
                             ViewNode row = vstack({text("head").withId("head").frame(Frame{.height = 30}), std::move(column)});
                             row.spacing(0);
                             return row;
                         };
                         ViewNode list = stack->body(vstack().spacing(0), rows, {.spacing = 0, .margin = 20}, 100);
                         return list.withId("list");
                     }};
    host.appear();
    auto tree = [&]() -> const ViewNode& {
        loop.runUntilIdle();
        return host.tree();
    };
    // The column's children as "lineN" or "spacer:<how many>".
    auto column = [&] {
        std::vector<std::string> shown;
        const ViewNode* row = find(tree(), {.id = "row0"});
        for (const auto& child : row->children.at(1).children)
            shown.push_back(child.id.empty() ? "spacer:" + std::to_string(static_cast<int>(child.number("notBuilt").value_or(-1)))
                                             : child.id);
        EXPECT_DOUBLE_EQ(estimatedHeight(*row), 30 + 50 * 20 + 49 * 5) << "the row keeps its height";
        return shown;
    };
    using Lines = std::vector<std::string>;

    // Window -20…120: the column starts at 30 and line i at 30 + 25 i.
    EXPECT_EQ(column(), (Lines{"line0", "line1", "line2", "line3", "spacer:46"}));
    EXPECT_NE(find(tree(), {.id = "head"}), nullptr) << "only the flagged column is lazy";
    EXPECT_EQ(find(tree(), {.id = "list"})->number("contentHeight"), 1275 + 20);

    // A line that does not exist yet is still a target: line 40 (1030…1050
    // in the row) centred puts the offset at 990, the window at 970…1110.
    EXPECT_FALSE(stack->scrollTo("line40", LazyVStack::Anchor::center)) << "a node, not a row";
    EXPECT_EQ(find(tree(), {.id = "list"})->number("scrollOffset"), 990);
    EXPECT_EQ(column(), (Lines{"spacer:37", "line37", "line38", "line39", "line40", "line41", "line42", "line43", "spacer:6"}));
    EXPECT_EQ(find(tree(), {.id = "row1"}), nullptr);

    ASSERT_TRUE(scroll(tree(), {.id = "list"}, 5000));
    EXPECT_EQ(column(), (Lines{"spacer:45", "line45", "line46", "line47", "line48", "line49"}));
    EXPECT_NE(find(tree(), {.id = "row1"}), nullptr);
}

} // namespace
