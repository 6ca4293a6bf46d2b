// The shared looks of the helper's controls, as style tags on a node:
// an icon-only menu drawn like a toolbar button with no menu arrow and a
// fixed size ("trayIconMenu"), a borderless toolbar-like button
// ("trayAccessory"), and an accent-filled button that looks active in any
// window ("trayProminent"). They set no font, padding, frame or size.
// Main thread only.
#pragma once

#include "Platform/UI/ViewNode.h"

namespace calvora {

platform::ui::ViewNode& TrayIconMenu(platform::ui::ViewNode& control);
platform::ui::ViewNode& TrayAccessoryButton(platform::ui::ViewNode& control);
platform::ui::ViewNode& TrayProminentButton(platform::ui::ViewNode& control);

} // namespace calvora
