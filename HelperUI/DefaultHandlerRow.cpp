/*
 * Builds the settings row for one default-handler item: a label, a caption naming the current
 * handler, and, when the app may claim the role but does not hold it, a button that calls `claim`.
 */
#include "HelperUI/DefaultHandlerRow.h"

#include "HelperUI/SettingsForm.h"
#include "Platform/Localization.h"

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;
using platform::localization::localizedFormat;

std::string DefaultHandlerRow::subtitle() const
{
    // Inability to claim outranks every other state; then a claimed item names this app, else the
    // recorded handler, and an empty handler means none.
    if (!canClaim)
        return localized("Only the installed app can be the default reader");
    if (item.isClaimed)
        return localizedFormat("%@ is the default reader", {appName});
    if (!item.handler.empty())
        return localizedFormat("%@ is the default reader", {item.handler});
    return localized("No default reader");
}

ViewNode DefaultHandlerRow::body() const
{
    auto row = hstack({
                          vstack({text(item.label),
                                  settingsform::caption(subtitle()).foreground(Paint::secondary())})
                              .alignment("leading")
                              .spacing(2),
                          spacer(),
                      })
                   .alignment("firstTextBaseline")
                   .withId("handler." + item.id);
    if (!item.isClaimed && canClaim)
        row.add(button(localizedFormat("Use %@", {appName}), claim));
    return row;
}

} // namespace calvora
