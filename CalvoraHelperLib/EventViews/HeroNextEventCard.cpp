/*
 * Builds the hero card as a plain button. A top row holds the countdown pill, the time, an
 * optional call service, the place button and a reply chip. Below it sits a title row with the
 * kind badge, the title and, when there is a call link, a Join button. The card's hover flag, read
 * under hoverKey(), tints the background, and the place button keys its own flag from the same
 * string. One select closure serves both the click and the menu's "Open" item, and the other
 * handlers pass straight into the menu.
 */
#include "CalvoraHelperLib/EventViews/HeroNextEventCard.h"

#include "CalvoraHelperLib/Core/TrayCountdown.h"
#include "CalvoraHelperLib/EventViews/EventCardView.h"
#include "CalvoraHelperLib/EventViews/EventContextMenu.h"
#include "CalvoraHelperLib/EventViews/EventLocationButton.h"
#include "CalvoraHelperLib/EventViews/TrayButtonStyles.h"
#include "Platform/Localization.h"

namespace calvora {

namespace ui = platform::ui;
using platform::localization::localized;
using ui::FontWeight;
using ui::Paint;

namespace {

// A reply state as a small outlined capsule.
ui::ViewNode rsvpChip(const std::string& text)
{
    // Fixed horizontal size and layout priority 1 ask the layout to keep the chip whole, so the
    // one-line texts in the row give way first.
    return ui::text(text)
        .font(9.5, FontWeight::Semibold)
        .foreground(Paint::secondary())
        .padding(ui::EdgeInsets{2, 6, 2, 6})
        .overlay(ui::shape("capsule")
                     .set("continuous", true)
                     .set("stroke", true)
                     .set("lineWidth", 1.0)
                     .foreground(Paint::secondary(0.45)))
        .set("fixedSize", "horizontal")
        .set("layoutPriority", 1.0);
}

} // namespace

std::string HeroNextEventCard::hoverKey() const
{
    return "hero:" + event.identity();
}

ui::ViewNode HeroNextEventCard::body(const EventViewContext& context) const
{
    const ui::HoverState hover = context.hover(hoverKey());
    // Anything below 1 minute counts as now: 0 (in progress) or a negative value paints the pill
    // green, while 5 paints it secondary.
    const bool now = minutesUntil < 1;
    const Paint countdown = now ? Paint::system("green") : Paint::secondary();
    // Returns a copy of the paint with its opacity replaced; used for the pill's background at 15%
    // of the countdown colour.
    auto withOpacity = [](Paint paint, double opacity) {
        paint.opacity = opacity;
        return paint;
    };

    ui::ViewNode pill = ui::hstack({ui::shape("circle").foreground(countdown).frame(ui::Frame{.width = 6, .height = 6}),
                                    ui::text(TrayCountdown::label(minutesUntil))
                                        .font(10.5, FontWeight::Bold)
                                        .foreground(countdown)
                                        .set("tracking", 0.4)})
                            .spacing(4)
                            .alignment("center");
    pill.padding(ui::EdgeInsets{2.5, 6, 2.5, 6})
        .background(withOpacity(countdown, 0.15))
        .set("clip", "capsule")
        .set("fixedSize", "horizontal")
        .set("layoutPriority", 1.0);

    ui::ViewNode top = ui::hstack({std::move(pill), EventMetaSeparator(),
                                   ui::text(event.formattedTime())
                                       .font(10.5, FontWeight::Regular, ui::FontDesign::Rounded)
                                       .monospacedDigits()
                                       .foreground(Paint::secondary())
                                       .set("fixedSize", "horizontal")
                                       .set("layoutPriority", 1.0)});
    // The service name shows only alongside a conference link; a name without a link is dropped.
    if (auto service = event.conferenceServiceName(); service && event.conferenceUrl) {
        top.add(EventMetaSeparator());
        top.add(ui::text(*service).font(10.5).foreground(Paint::secondary()).lineLimit(1));
    }
    // The place button needs both a trimmed location and a maps link; its text size of 10.5 shows
    // the place text beside the pin.
    if (auto location = event.trimmedLocation()) {
        if (auto maps = event.locationMapsUrl()) {
            top.add(EventMetaSeparator());
            top.add(EventLocationButton{*location, maps->string(), event.accountId, 9.5, 10.5, onOpenUrl}.body(
                context, hoverKey()));
        }
    }
    // Only an awaiting or tentative reply gets a chip; other reply states show nothing.
    if (event.myResponseStatus == TrayResponseCode::awaiting)
        top.add(rsvpChip(localized("Reply needed")));
    else if (event.myResponseStatus == TrayResponseCode::tentative)
        top.add(rsvpChip(localized("Maybe")));
    top.add(ui::spacer(4));
    top.spacing(5).alignment("center");

    // First-text-baseline alignment lines the badge, the title and the Join button up on the
    // title's first line.
    ui::ViewNode title = ui::hstack({EventKindBadge(event, 12),
                                     ui::text(event.summary).font(14, FontWeight::Semibold).foreground(Paint::primary()).lineLimit(1),
                                     ui::spacer(8)})
                             .spacing(10)
                             .alignment("firstTextBaseline");
    // An empty call link shows no Join button; a missing join handler makes the button do nothing.
    if (event.conferenceUrl && !event.conferenceUrl->empty()) {
        ui::ViewNode join = ui::button(localized("Join"), [url = *event.conferenceUrl, account = event.accountId,
                                                           onJoin = onJoinCall] {
            if (onJoin)
                onJoin(url, account);
        });
        join.symbol = "video.fill";
        TrayProminentButton(join).set("controlSize", "regular");
        title.add(std::move(join));
    }

    ui::ViewNode content = ui::vstack({std::move(top), std::move(title)}).alignment("leading").spacing(3);
    // The calendar colour is drawn as a 3.5-point capsule inset 4 points top and bottom and 6 from
    // the leading edge. The rectangular content shape makes the whole padded area clickable, and
    // the hover tint is primary at 5% opacity, else transparent.
    content.padding(ui::EdgeInsets{9, 14, 9, 12})
        .frame(ui::Frame{.maxWidth = INFINITY, .alignment = "leading"})
        .overlay(ui::shape("capsule")
                     .set("continuous", true)
                     .foreground(Paint::rgb(calendarColor))
                     .frame(ui::Frame{.width = 3.5, .maxHeight = INFINITY})
                     .padding(ui::EdgeInsets{4, 6, 4, 0})
                     .alignment("leading"))
        .set("contentShape", "rectangle")
        .background(ui::shape("rectangle").foreground(Paint::primary(hover.isHovering ? 0.05 : 0)));

    // The event is captured by value; a missing onSelectEvent makes the click do nothing.
    std::function<void()> select = [event = event, onSelectEvent = onSelectEvent] {
        if (onSelectEvent)
            onSelectEvent(event);
    };
    ui::ViewNode card = ui::button("", select, {std::move(content)});
    card.withId(hoverKey()).style("plain"); // apart from the same event's card in the agenda
    trackHover(card, hover);
    // The handlers are passed positionally in EventMenuHandlers' field order (select, join, open
    // URL, reply, delete, complete), so reordering that struct's fields would silently rewire
    // them.
    return withEventContextMenu(card, event,
                                EventMenuHandlers{select, onJoinCall, onOpenUrl, onRsvp, onDeleteEvent, onCompleteTask},
                                context);
}

} // namespace calvora
