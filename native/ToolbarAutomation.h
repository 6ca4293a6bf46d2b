// The toolbar as the automation interface shows it and acts on it: items in
// order with their labels, tool tips, images, enabled state, controls,
// search fields and menus; clicks on items, segments and menu entries,
// typing a search and pressing Return, and the customisation palette.
// Main thread only.
#pragma once

#include "HelperRPC/AnyCodable.h"
#include "native/ToolbarManager.h"

#include <optional>
#include <string>

namespace calvora {

rpc::AnyCodable toolbarState(ToolbarManager& manager);

// "ok" or why not, for the toolbar's actions ("clickItem", "clickSegment",
// "chooseMenuItem", "search", "customize"); none for any other action.
std::optional<std::string> performToolbarAction(ToolbarManager& manager, const rpc::JSONDict& request);

} // namespace calvora
