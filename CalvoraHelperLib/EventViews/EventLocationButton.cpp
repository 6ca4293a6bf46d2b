/*
 * Builds the map-pin control: the pin, optionally followed by one line of place text, inside a
 * plain button. Its hover flag switches the paint between primary and secondary, and a click hands
 * the maps link and account to onOpenUrl, or else to the workspace.
 */
#include "CalvoraHelperLib/EventViews/EventLocationButton.h"

#include "Platform/Localization.h"

namespace calvora {

namespace ui = platform::ui;

ui::ViewNode EventLocationButton::body(const EventViewContext& context, const std::string& hoverKey) const
{
    // The prefix keeps this flag apart from the owning card's flag, which is read under the same
    // key without it.
    ui::HoverState hover = context.hover("location:" + hoverKey);
    ui::Paint emphasis = hover.isHovering ? ui::Paint::primary() : ui::Paint::secondary();

    ui::ViewNode label = ui::hstack({ui::symbol("mappin.and.ellipse").font(iconSize)});
    if (textSize)
        label.add(ui::text(location).font(*textSize).lineLimit(1));
    label.spacing(3).alignment("center");
    // Without text the lone pin gets 2 points of side padding to widen its hit area; with text
    // there is none.
    label.padding(ui::EdgeInsets{1, textSize ? 0.0 : 2.0, 1, textSize ? 0.0 : 2.0});
    label.foreground(emphasis).set("contentShape", "rectangle");

    ui::ViewNode button = ui::button("", [link = mapsUrl, account = accountId, onOpenUrl = onOpenUrl,
                                          workspace = context.workspace] {
        if (onOpenUrl)
            onOpenUrl(link, account);
        else
            workspace->open(link); // the outcome is not checked
    }, {label});
    button.style("plain")
        .help(platform::localization::localizedFormat("Open \u201c%@\u201d in Google Maps", {location}))
        .accessibilityLabel(platform::localization::localizedFormat("Open %@ in Google Maps", {location}));
    return trackHover(button, hover);
}

} // namespace calvora
