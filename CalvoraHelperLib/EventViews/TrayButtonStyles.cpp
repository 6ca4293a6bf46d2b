/*
 * Adds the shared style tags and their few attributes to a node in place and returns it, so the
 * calls chain after the node's other modifiers.
 */
#include "CalvoraHelperLib/EventViews/TrayButtonStyles.h"

namespace calvora {

using platform::ui::ViewNode;

ViewNode& TrayIconMenu(ViewNode& control)
{
    return control.style("trayIconMenu").set("menuIndicator", false).set("fixedSize", "both");
}

ViewNode& TrayAccessoryButton(ViewNode& control)
{
    return control.style("trayAccessory");
}

ViewNode& TrayProminentButton(ViewNode& control)
{
    return control.style("trayProminent").set("tint", "accent").set("controlActiveState", "active");
}

} // namespace calvora
