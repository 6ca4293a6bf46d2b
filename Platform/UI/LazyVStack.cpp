/*
 * Estimates node heights with a fixed set of rules, finds a node's estimated frame by id, and uses
 * both in `LazyVStack::body` to build only the rows near the viewport. `body` rebuilds `index_`
 * from the rows on every call, but `measured_` keeps each built row's height by id across calls,
 * so later layouts start from real measures. Within one call, `body` repeats passes: it builds the
 * target row and any rows in range, lays out again when a measure differs, and recomputes the
 * offset, stopping when nothing moves. `scrollTo` and `chooseRow` consult the `index_` of the last
 * `body`, store a target that the next `body` uses once, and send the scroll view's will-change to
 * bring that evaluation about.
 */
#include "Platform/UI/LazyVStack.h"

#include "Platform/UI/ViewActions.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace platform::ui {

namespace {

constexpr double kDefaultRowHeight = 44;
constexpr double kDefaultSpacing = 8;
// For example, the default 13-point font gives a 15.6-point line.
constexpr double kLineHeight = 1.2; // a line's height per point of font size
constexpr double kDefaultFontSize = 13;
// Layout passes in one evaluation: measuring rows may move the target,
// which may build other rows; a few passes settle any real list.
constexpr int kLayoutPasses = 6;

// Vertical kinds stack their children and add spacing between them; every other container takes
// the height of its tallest child.
bool isVertical(const ViewNode& node)
{
    const std::string& k = node.kind;
    return k == kind::vstack || k == kind::group || k == kind::list || k == kind::section || k == kind::grid ||
           k == kind::scroll;
}

// Menus and pickers show their label only: their items are not laid out.
bool laysOutChildren(const ViewNode& node)
{
    // A node without children counts as a leaf too, so every caller measures it as one line or by
    // its own kind.
    return node.kind != kind::menu && node.kind != kind::picker && !node.children.empty();
}

double spacingOf(const ViewNode& node)
{
    // An explicit spacing wins; otherwise a group uses 0 and every other container uses 8.
    return node.spacingValue.value_or(node.kind == kind::group ? 0 : kDefaultSpacing);
}

double contentHeight(const ViewNode& node)
{
    if (!laysOutChildren(node)) {
        if (node.kind == kind::divider)
            return 1;
        if (node.kind == kind::shape)
            return 0;
        if (node.kind == kind::spacer)
            return node.number("minLength").value_or(0);
        // A leaf of any other kind is one line of its font.
        return (node.fontValue ? node.fontValue->size : kDefaultFontSize) * kLineHeight;
    }
    const bool vertical = isVertical(node);
    double total = 0;
    int shown = 0;
    // Calls `estimatedHeight` recursively. Empty children neither add height nor count toward the
    // gaps: a vstack with two default-font texts gives 15.6 + 15.6 + 8 = 39.2.
    for (const auto& child : node.children) {
        if (child.kind == kind::empty)
            continue;
        const double height = estimatedHeight(child);
        total = vertical ? total + height : std::max(total, height);
        ++shown;
    }
    if (vertical && shown > 1)
        total += spacingOf(node) * (shown - 1);
    return total;
}

// `top` is this node's top edge in the coordinates of the tree given to `estimatedFrame`. The
// search is depth-first and returns the first match; backgrounds and overlays are not searched.
std::optional<EstimatedFrame> locate(const ViewNode& node, const std::string& id, double top)
{
    if (node.kind == kind::empty)
        return std::nullopt;
    if (node.id == id)
        return EstimatedFrame{top, estimatedHeight(node)};
    if (!laysOutChildren(node))
        return std::nullopt;
    // Children start below the top padding; in a horizontal container every child shares this `y`.
    double y = top + (node.paddingValue ? node.paddingValue->top : 0);
    const bool vertical = isVertical(node);
    for (const auto& child : node.children) {
        if (child.kind == kind::empty)
            continue;
        if (auto found = locate(child, id, y))
            return found;
        if (vertical)
            y += estimatedHeight(child) + spacingOf(node);
    }
    return std::nullopt;
}

// Inside a row whose place is final: the children of a vertical container
// flagged "lazy" that lie wholly outside `low`…`high` (the row's own
// coordinates; `top` is the node's top edge) give way, each run of them, to
// one spacer of the same height, so the row keeps its height and only what
// is near the viewport exists.
void buildNearOnly(ViewNode& node, double top, double low, double high)
{
    if (!laysOutChildren(node))
        return;
    double y = top + (node.paddingValue ? node.paddingValue->top : 0);
    const bool vertical = isVertical(node);
    const double spacing = spacingOf(node);
    // Outside a lazy vertical container, nothing is dropped here, but lazy containers deeper down
    // are still reached at their own positions.
    if (!vertical || !node.flag("lazy").value_or(false)) {
        for (auto& child : node.children) {
            if (child.kind == kind::empty)
                continue;
            // The height is taken before recursing, because the recursion may replace the child's
            // children.
            const double height = vertical ? estimatedHeight(child) : 0;
            buildNearOnly(child, y, low, high);
            if (vertical)
                y += height + spacing;
        }
        return;
    }
    std::vector<ViewNode> kept;
    double runHeight = 0;
    int runCount = 0;
    // The spacer's height includes the spacing between the children it replaces, and the spacing
    // after it is still added, so later children keep their places. For example, three 20-point
    // children with 8-point spacing become one 76-point spacer.
    auto endRun = [&] {
        if (runCount == 0)
            return;
        ViewNode stand = spacer();
        stand.frame(Frame{.height = runHeight}).set("notBuilt", static_cast<double>(runCount));
        kept.push_back(std::move(stand));
        runHeight = 0;
        runCount = 0;
    };
    for (auto& child : node.children) {
        // An empty child stays where it is and ends the current run; it does not advance `y`.
        if (child.kind == kind::empty) {
            endRun();
            kept.push_back(std::move(child));
            continue;
        }
        const double height = estimatedHeight(child);
        // Only a child lying wholly outside the range is dropped: its bottom is above `low` or its
        // top is below `high`.
        if (y + height < low || y > high) {
            runHeight += (runCount > 0 ? spacing : 0) + height;
            ++runCount;
        } else {
            endRun();
            buildNearOnly(child, y, low, high);
            kept.push_back(std::move(child));
        }
        y += height + spacing;
    }
    endRun();
    node.children = std::move(kept);
}

} // namespace

// Padding is added after the frame rule. For example, a text with `minHeight` 20 and 4 points of
// padding on each side gives 15.6, raised to 20, then 28.
double estimatedHeight(const ViewNode& node)
{
    if (node.kind == kind::empty)
        return 0;
    double height = 0;
    if (node.frameValue && node.frameValue->height) {
        height = *node.frameValue->height;
    } else {
        height = contentHeight(node);
        if (node.frameValue) {
            if (auto low = node.frameValue->minHeight)
                height = std::max(height, *low);
            if (auto high = node.frameValue->maxHeight; high && std::isfinite(*high))
                height = std::min(height, *high);
        }
    }
    if (node.paddingValue)
        height += node.paddingValue->top + node.paddingValue->bottom;
    return height;
}

std::optional<EstimatedFrame> estimatedFrame(const ViewNode& tree, const std::string& id)
{
    // Without this check, the empty id would match every node that has no id.
    if (id.empty())
        return std::nullopt; // nodes without an id are not targets
    return locate(tree, id, 0);
}

LazyVStack::LazyVStack(std::shared_ptr<ScrollView> scroll) : scroll_(std::move(scroll)) {}

// The scroll view and the stack are both states of `host`, so both survive evaluations. A stack is
// made on each call, but it is kept only when no state exists under the key yet.
std::shared_ptr<LazyVStack> LazyVStack::kept(HostingView& host, const std::string& id)
{
    auto scroll = host.scrollView(id);
    return host.state<std::shared_ptr<LazyVStack>>("lazyStack:" + id, std::make_shared<LazyVStack>(scroll))->get();
}

bool LazyVStack::scrollTo(const std::string& id, Anchor anchor)
{
    // A new target replaces any pending one. The answer comes from the last layout's `index_`, so
    // a node inside a row answers false even though it can still move the view.
    target_ = Target{id, anchor};
    scroll_->objectWillChange.send(); // lay out again with the target
    return index_.count(id) > 0;
}

void LazyVStack::chooseRow(const std::string& rowId)
{
    if (!index_.count(rowId)) {
        refuseAction("No row " + quotedText(rowId));
        return;
    }
    scrollTo(rowId, Anchor::top);
}

ViewNode LazyVStack::body(ViewNode stack, const Rows& rows, const Metrics& metrics, double visibleHeight)
{
    const std::size_t count = rows.count;
    std::vector<std::string> ids(count);
    index_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        ids[i] = rows.id(i);
        index_.emplace(ids[i], i);
    }
    // Measures of rows that left the list are forgotten.
    if (measured_.size() > count)
        std::erase_if(measured_, [&](const auto& entry) { return !index_.count(entry.first); });

    std::vector<double> heights(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto found = measured_.find(ids[i]);
        heights[i] = found != measured_.end() ? found->second
                     : rows.estimate          ? rows.estimate(i)
                                              : kDefaultRowHeight;
    }
    std::vector<double> tops(count);
    double document = 0;
    // Spacing goes only between rows. For example, three 44-point rows with spacing 8 and paddings
    // of 10 give tops of 10, 62 and 114 and a document of 168.
    auto layOut = [&] {
        double y = metrics.paddingTop;
        for (std::size_t i = 0; i < count; ++i) {
            tops[i] = y;
            y += heights[i] + (i + 1 < count ? metrics.spacing : 0);
        }
        document = y + metrics.paddingBottom;
    };
    layOut();

    std::map<std::size_t, ViewNode> built;
    // Builds row `i` once and keeps its measure; answers whether the measure
    // differs from the height the layout assumed.
    auto build = [&](std::size_t i) {
        // Each row is built at most once per `body`; its measure then replaces the height the
        // layout used for it.
        if (built.count(i))
            return false;
        ViewNode row = rows.build(i);
        row.withId(ids[i]);
        const double height = estimatedHeight(row);
        measured_[ids[i]] = height;
        built.emplace(i, std::move(row));
        const bool changed = height != heights[i];
        heights[i] = height;
        return changed;
    };
    // Keeps the offset between 0 and the last page; it is 0 when the document is shorter than the
    // viewport.
    auto limited = [&](double y) { return std::clamp(y, 0.0, std::max(document - visibleHeight, 0.0)); };
    auto inRange = [&](std::size_t i, double offset) {
        // A row is in range when it overlaps the viewport widened by `margin` on each side.
        return tops[i] + heights[i] >= offset - metrics.margin && tops[i] <= offset + visibleHeight + metrics.margin;
    };
    // Where the target puts the offset: a row by the layout, a node inside a
    // built row by that row's estimate; nothing when neither is there.
    auto targetOffset = [&](const Target& target) -> std::optional<double> {
        double minY = 0, height = 0;
        if (auto row = index_.find(target.id); row != index_.end()) {
            minY = tops[row->second];
            height = heights[row->second];
        } else {
            bool found = false;
            for (const auto& [i, node] : built)
                if (auto frame = estimatedFrame(node, target.id)) {
                    minY = tops[i] + frame->minY;
                    height = frame->height;
                    found = true;
                    break;
                }
            if (!found)
                return std::nullopt;
        }
        // Centering uses the row's middle: a row at 500 with a height of 40 in a 300-point
        // viewport gives 520 − 150 = 370, then clamped.
        return limited(target.anchor == Anchor::top ? minY : minY + height / 2 - visibleHeight / 2);
    };

    // The target applies to this evaluation only; after it, the layout follows the scroll view's
    // offset again.
    std::optional<Target> target = std::move(target_);
    target_.reset();
    double offset = limited(scroll_->offset());
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        bool changed = false;
        // The target row is built first, so the offset is computed from its measured height rather
        // than an estimate.
        if (target)
            if (auto row = index_.find(target->id); row != index_.end())
                changed = build(row->second) || changed;
        for (std::size_t i = 0; i < count; ++i)
            if (inRange(i, offset))
                changed = build(i) || changed;
        if (changed)
            layOut();
        const double before = offset;
        // When the target is neither a row nor inside a built row, the current offset is kept.
        offset = target ? targetOffset(*target).value_or(limited(offset)) : limited(offset);
        if (!changed && offset == before)
            break;
    }

    built_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (!inRange(i, offset))
            continue;
        // Does nothing for rows already built; it catches rows that came into range only after the
        // last pass moved the offset.
        build(i); // a row the last pass reached without building it
        ViewNode& row = built.at(i);
        // `minY` is relative to the viewport, so it is negative for a row that starts above it.
        BuiltRow place{i, ids[i], tops[i] - offset, heights[i]};
        if (rows.place)
            rows.place(row, place);
        // Only a row reaching beyond the built window has anything to leave out.
        const double low = offset - metrics.margin - tops[i], high = offset + visibleHeight + metrics.margin - tops[i];
        if (low > 0 || high < heights[i])
            buildNearOnly(row, 0, low, high);
        built_.push_back(std::move(place));
        stack.add(std::move(row));
    }
    stack.set("rowCount", static_cast<double>(count));

    // The scroll view gets the final document size before the offset is corrected, then it is
    // moved to the offset this layout settled on.
    scroll_->layOutNow(document, visibleHeight);
    if (offset != scroll_->offset())
        scroll_->scrollTo(offset);

    ViewNode node = container(kind::scroll, {std::move(stack)});
    scroll_->bind(node, document, visibleHeight);
    // The action holds the stack weakly, so a tree that outlives the stack's state does nothing
    // when chosen.
    std::weak_ptr<LazyVStack> weak = weak_from_this();
    node.actions.choose = [weak](const std::string& rowId) {
        if (auto self = weak.lock())
            self->chooseRow(rowId);
    };
    return node;
}

} // namespace platform::ui
