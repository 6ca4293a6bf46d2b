// Finding nodes in a view tree and acting on them as a user would: what
// tests and the automation interface use. The stand-in toolkit's rules:
// - `disabled` holds for a node and all its descendants, and a disabled
//   node refuses every action ("Node is disabled");
// - a node at opacity 0 (or inside one) takes no clicks: the click goes on
//   to the innermost visible ancestor that takes clicks, as the pointer
//   would land on what lies behind;
// - a click goes to the innermost node that takes clicks (a button, link,
//   menu item or toggle) at or above the match, so a Join button inside a
//   card does not also select the card.
// Actions run synchronously on the calling thread (the main thread); each
// closure is copied before it runs, so it may replace the tree it came from.
#pragma once

#include "Platform/UI/ViewNode.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// The actions of the view layer, by the names that the dumps list and the
// automation interface performs, in the dumps' order: click,
// secondaryClick, hover, unhover, toggle, choose, type, submit, scroll,
// move, key. An action performed on a node goes to the innermost node at
// or above it that takes it (`takes`; a secondary click on a row's name
// field is one on the row, a hover on a button in a card hovers the card),
// counting only nodes that are seen for the actions that need it (clicks
// pass through a node at opacity 0); a key goes to the focused control
// (`receives`), which may not take it. A node lists exactly the actions
// that reach a node that takes them this way: what it lists, `act` runs,
// and what it does not list is refused. `needsValue`: a request must give
// a value.
struct NodeAction {
    const char* name;
    bool (*takes)(const ViewNode& node);
    bool needsValue;
    bool seenOnly;                                  // skips nodes at or inside opacity 0
    bool (*receives)(const ViewNode& node) = nullptr; // the node that gets it, when not `takes`
};
// The entry of that name, or null.
const NodeAction* nodeAction(std::string_view name);
// A node with the nodes around it, the root first and the node last.
using NodePath = std::vector<const ViewNode*>;
// The node that takes `action` when it is performed on the path's last
// node, or null when none does (the action is refused there).
const ViewNode* actionTarget(const NodeAction& action, const NodePath& path);
// The names of the actions the path's last node lists: those with a target.
std::vector<std::string> actionNames(const NodePath& path);

// Every member given must be equal to the node's; an empty match matches
// any node. `label` is the accessibility label, `symbol` the symbol name.
// Written with designated members: Match{.kind = kind::button, .text = "Join"}.
struct Match {
    std::optional<std::string> kind = std::nullopt;
    std::optional<std::string> text = std::nullopt;
    std::optional<std::string> label = std::nullopt;
    std::optional<std::string> symbol = std::nullopt;
    std::optional<std::string> id = std::nullopt;

    bool matches(const ViewNode& node) const;
    // {"kind":"button","text":"Join"}: the members given, as JSON text.
    std::string describe() const;
};

// Pre-order (a node, its children, then its background and overlay
// layers); "empty" nodes are skipped. Context menus are not part of the
// tree until opened (`secondaryClick`).
const ViewNode* find(const ViewNode& tree, const Match& match);
std::vector<const ViewNode*> findAll(const ViewNode& tree, const Match& match);
std::vector<const ViewNode*> findAll(const ViewNode& tree, const std::function<bool(const ViewNode&)>& where);
// The texts of every text node under `tree`, in order: handy in assertions.
std::vector<std::string> texts(const ViewNode& tree);

// The outcome of an action: empty `error` when done. A secondary click
// gives the context menu it opened and the place of the node it opened it
// on, by which `contextMenuAt` knows that node again in a later tree.
struct ActionResult {
    std::string error;
    std::optional<ViewNode> menu;
    std::string menuPlace;
    explicit operator bool() const { return error.empty(); }
};

// Error texts.
inline constexpr const char* kNodeDisabled = "Node is disabled";
// A text as an error names it: in JSON quotes, bytes that are not UTF-8
// replaced ("No option \"x\"").
std::string quotedText(std::string_view text);
// "No node matches " followed by the match's JSON text.
std::string noNodeMatches(const Match& match);

ActionResult click(const ViewNode& tree, const Match& match);
ActionResult secondaryClick(const ViewNode& tree, const Match& match);
// The node at `place` (a secondary click's `menuPlace`) in `tree` when it
// opens a context menu and is not disabled; else null.
const ViewNode* contextMenuAt(const ViewNode& tree, const std::string& place);
// A pointer arriving from outside the tree enters the innermost node that
// tracks it, and with it every tracking node around it (a card stays
// hovered while the pointer is on its place button); or (`inside` false)
// leaves that node and every tracking node inside it, while those around
// it keep it. A pointer that moves within a tree is a `Pointer`.
ActionResult hover(const ViewNode& tree, const Match& match, bool inside = true);
ActionResult unhover(const ViewNode& tree, const Match& match);

// The one pointer over a program's surfaces: it is in one place. Moving it
// onto a node ends the hover of every tracking node it was over that does
// not contain the node (innermost first; all of them when it comes from
// another surface), then enters the trackers around the node it was not
// over yet (outermost first). Taking it off a node leaves that node's
// innermost tracker and every tracker inside it. A tracker is known again
// in a later evaluation of the tree by its id, else by its kind and place
// among its siblings.
class Pointer {
public:
    // The tree a surface shows now, or null when it is gone or hidden
    // (nothing of it is under the pointer any more).
    using TreeOf = std::function<const ViewNode*(const std::string& surface)>;

    // `surface` names the tree the node is in; `treeOf` gives the tree of
    // the surface the pointer comes from when that is another one.
    ActionResult hover(const std::string& surface, const ViewNode& tree, const Match& match,
                       const TreeOf& treeOf = {});
    // Moves the pointer onto the node, as a click or secondary click made
    // there does before it acts: as `hover`, except that a node with no
    // tracker around it (or a disabled one) takes the pointer too, which
    // then leaves what it was over and enters nothing. A match that finds
    // nothing leaves the pointer where it is.
    void moveTo(const std::string& surface, const ViewNode& tree, const Match& match, const TreeOf& treeOf = {});
    ActionResult unhover(const std::string& surface, const ViewNode& tree, const Match& match);

private:
    ActionResult enter(const std::string& surface, const ViewNode& tree, const Match& match, const TreeOf& treeOf,
                       bool anyNode);

    std::string surface_;
    std::vector<std::string> over_; // the places of the trackers it is over, outermost first
};
// Flips a toggle (the match or the innermost toggle above it).
ActionResult toggle(const ViewNode& tree, const Match& match);
// Chooses the picker option whose tag, else whose text, is `value`.
ActionResult choose(const ViewNode& tree, const Match& match, const std::string& value);
// Replaces a text field's text with `value`.
ActionResult type(const ViewNode& tree, const Match& match, const std::string& value);
ActionResult submit(const ViewNode& tree, const Match& match);
// Drags row `from` of the innermost list at or above the match to before
// row `to` (positions before the drag).
ActionResult move(const ViewNode& tree, const Match& match, int from, int to);
// Presses a key while the match has the focus: the match is the node the
// user last clicked or typed into, and the focus is on the innermost
// control at or above it (a text field, colour well, menu, picker, toggle,
// button, link or list, or a node with a Delete command; a list's row, a
// stack or a text passes it to the control around it). The key goes to
// that control alone: a text field takes "delete" by removing the
// character before its insertion point (its last, as typing leaves it), a
// node with a Delete command (a list) runs it, and any other control
// answers "Node takes no Delete". Keys: "delete". Others:
// "Unknown key \"K\"".
ActionResult pressKey(const ViewNode& tree, const Match& match, const std::string& key);

// An action's closure may refuse what it was given (a row a list does not
// have): called while the closure runs, it makes the action answer
// `reason` as its error. Outside an action it does nothing.
void refuseAction(std::string reason);
// Scrolls the innermost scroll view at or above the match to offset `y`, as
// the user's wheel or drag would; a y that is not a finite number is refused.
ActionResult scroll(const ViewNode& tree, const Match& match, double y);
inline constexpr const char* kInvalidScrollOffset = "Invalid scroll offset";

} // namespace platform::ui
