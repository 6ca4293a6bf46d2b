// A vertical stack inside a scroll view that builds only the rows near the
// viewport: those that reach into the visible part widened by a margin
// above and below. It knows its row count, the rows' ids and a row builder;
// built rows are measured (`estimatedHeight`), rows not built yet take an
// estimated height, and each measure is kept by row id so that later
// layouts use it. The scroll view's offset, or a scroll target set by the
// program or the user, decides which rows exist. Built rows carry their
// ids, so the hosting view runs a row's `onAppear` when it is built and its
// `onDisappear` when it leaves. Automation sees the built rows, the row
// count ("rowCount" on the stack) and moves the window with "scroll" (an
// offset) or "choose" (a row id, brought to the top; an id the stack does
// not have is refused). A vertical container inside a row that carries
// "lazy" (true) is lazy too: once the row's place is final, its children
// wholly outside the viewport and margin give way, each run of them, to a
// spacer of the same height that carries "notBuilt" (how many it stands
// for); so a very tall row shows only what is near the viewport. A hosting
// view keeps one stack per id (`kept`).
// Main thread only.
#pragma once

#include "Platform/UI/HostingView.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewNode.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::ui {

// The height a node tree takes, in points: a simple, deterministic stand-in
// for the toolkit's layout, which this stand-in does not have.
// - A frame's fixed height wins; otherwise the content's height, held
//   within the frame's finite minimum and maximum heights.
// - A node without children (text, symbol, image, button title, …): one
//   line of its font, 1.2 × the font size (13 points when unset). Shapes
//   and spacers take their frame's height or 0, a divider 1.
// - Vertical containers (vstack, group, list, section, grid, scroll): the
//   children one above the other with the node's spacing between them
//   (8 when unset; 0 in a group). Any other container (hstack, zstack,
//   button with a label, …): its tallest child.
// - The padding's top and bottom are added; "empty" nodes, backgrounds and
//   overlays take no height.
double estimatedHeight(const ViewNode& node);

// Where the node with `id` stands in `tree` by the same estimate: its top
// edge below the tree's top edge, and its height.
struct EstimatedFrame {
    double minY = 0;
    double height = 0;
};
std::optional<EstimatedFrame> estimatedFrame(const ViewNode& tree, const std::string& id);

class LazyVStack : public std::enable_shared_from_this<LazyVStack> {
public:
    // The stack's spacing and padding (the stack node given to `body`
    // should show the same), and how far beyond each edge of the viewport
    // rows are built.
    struct Metrics {
        double spacing = 0;
        double paddingTop = 0;
        double paddingBottom = 0;
        double margin = 100;
    };
    // A built row's place: `minY` from the viewport's top edge (negative
    // above it) and its measured height.
    struct BuiltRow {
        std::size_t index = 0;
        std::string id;
        double minY = 0;
        double height = 0;
    };
    struct Rows {
        std::size_t count = 0;
        std::function<std::string(std::size_t)> id;
        std::function<ViewNode(std::size_t)> build;
        // The height of a row not built yet; 44 points when not given.
        std::function<double(std::size_t)> estimate;
        // Called for every row shown, once its place is final (a row whose
        // look depends on where it stands).
        std::function<void(ViewNode& row, const BuiltRow& place)> place;
    };
    enum class Anchor { top, center };

    explicit LazyVStack(std::shared_ptr<ScrollView> scroll);

    // The stack shown under `id` in `host`, with its scroll view
    // (`HostingView::scrollView(id)`); for the body only, like `state`.
    static std::shared_ptr<LazyVStack> kept(HostingView& host, const std::string& id);

    // Brings the row `id`, or the node `id` inside a built row, to the
    // anchor on the next layout; a row or node the stack does not have
    // moves nothing. Answers whether `id` names a row.
    bool scrollTo(const std::string& id, Anchor anchor);

    // Lays out and builds the rows near the viewport of `visibleHeight`
    // points: `stack` gets them after its own children, with their ids,
    // and the attribute "rowCount"; the answer is the scroll node holding
    // it, with the scroll view's attributes and the user's "scroll" and
    // "choose" actions.
    ViewNode body(ViewNode stack, const Rows& rows, const Metrics& metrics, double visibleHeight);

    // The rows the last `body` built, in order, and the scroll view.
    const std::vector<BuiltRow>& builtRows() const { return built_; }
    ScrollView& scrollView() const { return *scroll_; }

private:
    struct Target {
        std::string id;
        Anchor anchor = Anchor::top;
    };
    void chooseRow(const std::string& rowId);

    std::shared_ptr<ScrollView> scroll_;
    std::optional<Target> target_;
    std::unordered_map<std::string, std::size_t> index_; // row ids of the last layout
    std::unordered_map<std::string, double> measured_;   // heights of rows once built, by id
    std::vector<BuiltRow> built_;
};

} // namespace platform::ui
