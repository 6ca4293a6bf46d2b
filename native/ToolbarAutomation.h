// The toolbar for the automation interface: its state as JSON (items in
// order with their labels, tool tips, images, enabled state, controls,
// search fields and menus, the enabled flags, the saved arrangement) and
// the "toolbar" surface, acted on with the same find/action requests as
// every other surface:
// - a button item is a "button" node, its id the item's identifier;
// - a segmented control (the account switcher, the navigation control) is a
//   "picker" whose options are its segments, "button" nodes with the
//   segment's index as tag and "<item>.<index>" as id: `choose` takes an
//   option's tag or text, `click` on a segment clicks it;
// - the invitations item is a "menu" of "menuItem" nodes, an entry with a
//   submenu a nested "menu", ids "<item>.<index>.<index>…"; clicking an
//   entry opens the menus on its way and chooses it;
// - the search field is a "textField" (`type`, then `submit` for Return);
// - spacers are "spacer" nodes.
// A user's action first validates the toolbar, so the host's enabled flags
// hold. While the customisation palette is open the surface also takes
// "insert" (value: the item's identifier; find: the item it goes before,
// none for the end), "remove" and "move" (find: the item; value: its new
// index) and "done". Main thread only.
#pragma once

#include "HelperRPC/AnyCodable.h"
#include "Platform/UI/Automation.h"
#include "native/ToolbarManager.h"

namespace calvora {

rpc::AnyCodable toolbarState(ToolbarManager& manager);

// The toolbar's tree; none while no toolbar is installed.
std::optional<platform::ui::ViewNode> toolbarTree(ToolbarManager& manager);
platform::ui::AutomationSurface toolbarSurface(ToolbarManager& manager);

} // namespace calvora
