// The stable forms of a view tree for tests, debugging and the automation
// interface: an indented text, one node a line, and the same as JSON.
// Both leave out "empty" nodes and never run an action. Main thread.
#pragma once

#include "Platform/UI/ViewNode.h"

#include <nlohmann/json.hpp>

#include <string>

namespace platform::ui {

// One line a node, indented two spaces a level:
//   kind "text" #id symbol=… label="…" attributes… +actions
// attributes in a fixed order: font=12/semibold/rounded/digits fg= bg=
// opacity= frame(…) padding(t,l,b,r) spacing= align= lines= help="…"
// disabled style= on= selection="…" tag="…", then the extra attributes by
// name; then the actions the node takes, by the names automation performs
// (ViewActions.h: +click +secondaryClick +hover +unhover …), those it
// hands up to a node around it included. Layers follow their node's
// children as "background:" and "overlay:" lines.
std::string dump(const ViewNode& tree);

// Each node as {"kind", "text", "id", "symbol", "label" (those four only
// when not empty), "enabled" (false when it or an ancestor is disabled),
// the attributes that are set ("font", "foreground", "background",
// "opacity", "frame", "padding", "spacing", "alignment", "lineLimit",
// "help", "style", "isOn", "selection", "tag", "attributes" for the extra
// ones), "actions" (names as in the dump, what `actionNames` gives for the
// node where it is in the tree), "children", and "backgrounds" /
// "overlays" when present}. An infinite length is the text "infinity".
nlohmann::json toJSON(const ViewNode& tree);

// Shortest plain form of a number as the dump writes it: 10, 10.5, 0.85, inf.
std::string formatNumber(double value);

} // namespace platform::ui
