/*
 * Draws one event as a card in four styles. body takes the style's metrics, the hover state under
 * hoverKey and the event's color. It then builds either a single 20-point all-day row, or a
 * colored bar beside a column of rows whose content depends on the style and the card's height. A
 * surface and a tint are layered behind that content and a border over it, and the whole is
 * wrapped in a plain button carrying the event's id, hover tracking and context menu. Reply state
 * shows in agenda cards as title markers, tint and border strength, and a tentative reply dashes
 * the border in every style but all-day.
 */
#include "CalvoraHelperLib/EventViews/EventCardView.h"

#include "CalvoraHelperLib/EventViews/EventLocationButton.h"
#include "CalvoraHelperLib/EventViews/TrayButtonStyles.h"
#include "HelperUI/HexColor.h"
#include "Platform/Calendar.h"
#include "Platform/Localization.h"
#include "Platform/UI/ViewDump.h"

namespace calvora {

namespace ui = platform::ui;
using platform::localization::localized;
using ui::FontWeight;
using ui::Paint;

namespace {

// Per-style layout numbers, in the order the metrics table lists them; the all-day branch reads
// only cornerRadius, surfaceOpacity and borderWidth.
struct StyleMetrics {
    double cornerRadius, outerSpacing, leadingPadding, trailingPadding, verticalPadding;
    double barWidth, barPadding, columnSpacing, surfaceOpacity, borderWidth;
};

StyleMetrics metrics(EventCardStyle style)
{
    switch (style) {
    case EventCardStyle::agenda: return {8, 8, 6, 8, 7, 3.5, 2, 3, 0.85, 1};
    case EventCardStyle::compact: return {7, 5, 5, 4, 5, 3, 2, 2, 0.85, 0.75};
    case EventCardStyle::grid: return {6, 4, 4, 3, 3, 3, 3, 1, 0.88, 0.75};
    case EventCardStyle::allDay: return {5, 5, 6, 6, 0, 3, 0, 0, 0.85, 0.5};
    }
    // A value outside the four styles falls back to the agenda metrics, as styleName falls back to
    // its name.
    return metrics(EventCardStyle::agenda);
}

const char* styleName(EventCardStyle style)
{
    switch (style) {
    case EventCardStyle::agenda: return "agenda";
    case EventCardStyle::compact: return "compact";
    case EventCardStyle::grid: return "grid";
    case EventCardStyle::allDay: return "allDay";
    }
    return "agenda";
}

ui::ViewNode roundedRectangle(double radius)
{
    return ui::shape("roundedRectangle", radius).set("continuous", true);
}

// The tint opacity of an agenda card by reply state and hover.
double agendaTintOpacity(std::int64_t response, bool hovering)
{
    // Undecided invitations get the faintest tint, none at rest for awaiting and 0.03 for
    // tentative, against 0.05 for any other state; hover adds 0.04 or 0.05.
    if (response == TrayResponseCode::awaiting)
        return hovering ? 0.04 : 0;
    if (response == TrayResponseCode::tentative)
        return hovering ? 0.07 : 0.03;
    return hovering ? 0.1 : 0.05;
}

double borderOpacity(EventCardStyle style, std::int64_t response, bool hovering)
{
    // Compact, grid and all-day cards share one border strength. In agenda cards, awaiting or
    // tentative replies get a stronger border (0.18, 0.28 on hover) than other states (0.06),
    // while their tint is weaker.
    if (style != EventCardStyle::agenda)
        return hovering ? 0.2 : 0.1;
    if (response == TrayResponseCode::awaiting || response == TrayResponseCode::tentative)
        return hovering ? 0.28 : 0.18;
    return hovering ? 0.12 : 0.06;
}

} // namespace

ui::ViewNode EventMetaSeparator()
{
    // A tertiary middle dot between meta items; agenda meta rows put one before each optional
    // item.
    return ui::text("\u00b7").font(10).foreground(Paint::tertiary());
}

ui::ViewNode EventKindBadge(const TrayEvent& event, double size)
{
    auto glyph = event.kindGlyph();
    // An event kind without a glyph gets an empty node. Otherwise the glyph's label becomes the
    // badge's accessibility label.
    if (!glyph)
        return ui::empty();
    return ui::symbol(glyph->symbol).font(size).foreground(Paint::secondary()).accessibilityLabel(glyph->label);
}

std::string EventCardView::hoverKey() const
{
    // Putting the style and identity in the key keeps hover separate for the same event shown in
    // two styles. The date suffix separates a card repeated on several days, as in
    // "card:grid:<identity>:<date>".
    std::string key = std::string("card:") + styleName(style) + ":" + event.identity();
    if (date)
        key += ":" + ui::formatNumber(*date);
    return key;
}

ui::ViewNode EventCardView::body(const EventViewContext& context) const
{
    const StyleMetrics m = metrics(style);
    const ui::HoverState hover = context.hover(hoverKey());
    const bool hovering = hover.isHovering;
    const platform::Color color = colorFromStrictHex(event.colorHex);
    const Paint titlePaint = event.isCompleted ? Paint::secondary() : Paint::primary();
    const auto location = event.trimmedLocation();
    const auto mapsUrl = event.locationMapsUrl();
    // A calendar name that is present but empty counts as none, so no separator or blank text is
    // added for it.
    const bool hasCalendar = event.calendarName && !event.calendarName->empty();
    // With a date, the time is formatted relative to that day in the current calendar; without
    // one, in the event's default form.
    const std::string timeText =
        date ? event.formattedTime(*date, platform::Calendar::current()) : event.formattedTime();

    // Dereferences both location and mapsUrl, so it is called only inside branches that check
    // both; it passes the card's own hover key to the button.
    auto locationButton = [&](double iconSize, std::optional<double> textSize) {
        EventLocationButton button{*location, mapsUrl->string(), event.accountId, iconSize, textSize, onOpenUrl};
        return button.body(context, hoverKey());
    };
    auto timeLabel = [&](double size) {
        // Monospaced digits keep times of equal length equally wide from card to card.
        return ui::text(timeText).font(size, FontWeight::Regular, ui::FontDesign::Rounded).monospacedDigits().foreground(
            Paint::secondary());
    };

    ui::ViewNode content;
    if (style == EventCardStyle::allDay) {
        ui::ViewNode row = ui::hstack({
            ui::shape("capsule").set("continuous", true).foreground(Paint::rgb(color)).frame(
                ui::Frame{.width = 3, .height = 12}),
            EventKindBadge(event, 9.5),
            ui::text(event.summary).font(10.5, FontWeight::Semibold).foreground(titlePaint).lineLimit(1),
            ui::spacer(4),
        });
        if (hasCalendar)
            row.add(ui::text(*event.calendarName).font(8.5).foreground(Paint::tertiary()).lineLimit(1));
        if (location && mapsUrl)
            row.add(locationButton(8.5, std::nullopt));
        if (event.conferenceUrl)
            row.add(ui::symbol("video.fill").font(8.5).foreground(Paint::secondary()));
        row.add(ui::text(localized("All day"))
                    .font(8, FontWeight::Medium)
                    .foreground(Paint::secondary())
                    .padding(ui::EdgeInsets{1, 4, 1, 4})
                    .background(ui::shape("capsule").set("continuous", true).foreground(Paint::primary(0.06))));
        content = row.spacing(5).alignment("center");
        // A fixed 20-point height with horizontal padding only; the all-day metrics carry no
        // vertical padding.
        content.padding(ui::EdgeInsets{0, 6, 0, 6}).frame(ui::Frame{.height = 20});
        // The all-day tint is the event's own color (0.14, or 0.22 on hover) over the system
        // surface, where the other styles tint with the primary color.
        content.background(ui::zstack({roundedRectangle(m.cornerRadius).foreground(
                                           Paint::system("controlBackgroundColor", m.surfaceOpacity)),
                                       roundedRectangle(m.cornerRadius).foreground(
                                           Paint::rgb(color, hovering ? 0.22 : 0.14))}));
        content.overlay(roundedRectangle(m.cornerRadius)
                            .foreground(Paint::rgb(color, hovering ? 0.45 : 0.28))
                            .set("stroke", true)
                            .set("lineWidth", m.borderWidth));
    } else {
        std::vector<ui::ViewNode> rows;
        if (style == EventCardStyle::agenda) {
            ui::ViewNode title = ui::hstack({
                EventKindBadge(event, 10.5),
                ui::text(event.summary).font(12, FontWeight::Semibold).foreground(titlePaint).lineLimit(1),
            });
            // The tentative and awaiting markers exclude each other; any other reply state adds no
            // marker.
            if (event.myResponseStatus == TrayResponseCode::tentative)
                title.add(ui::text(localized("Maybe")).font(9.5, FontWeight::Medium).foreground(Paint::tertiary()));
            else if (event.myResponseStatus == TrayResponseCode::awaiting)
                title.add(ui::symbol("questionmark.circle")
                              .font(10.5)
                              .foreground(Paint::secondary())
                              .accessibilityLabel(localized("Awaiting your reply")));
            title.add(ui::spacer(4));
            // The call service's name shows only when conferenceServiceName yields one.
            if (auto service = event.conferenceServiceName())
                title.add(ui::hstack({ui::symbol("video.fill").font(10).foreground(Paint::secondary()),
                                      ui::text(*service).font(10).foreground(Paint::secondary())})
                              .spacing(3)
                              .alignment("center"));
            rows.push_back(title.spacing(6).alignment("center"));

            // The time label keeps its full width and has layout priority, so the calendar name
            // and location give way first in a narrow card.
            ui::ViewNode meta = ui::hstack({timeLabel(11).set("fixedSize", "horizontal").set("layoutPriority", 1.0)});
            if (hasCalendar) {
                meta.add(EventMetaSeparator());
                meta.add(ui::text(*event.calendarName).font(10.5).foreground(Paint::tertiary()).lineLimit(1));
            }
            if (location && mapsUrl) {
                meta.add(EventMetaSeparator());
                meta.add(locationButton(9.5, 10.5));
            }
            meta.add(ui::spacer(4));
            // No Join button appears without a handler to call. It captures the URL, account and
            // handler by value, so the click does not depend on this body call.
            if (event.conferenceUrl && onJoinCall) {
                ui::ViewNode join = ui::button(localized("Join"), [url = *event.conferenceUrl,
                                                                   account = event.accountId, onJoin = onJoinCall] {
                    onJoin(url, account);
                });
                TrayProminentButton(join).set("controlSize", "mini").font(10, FontWeight::Semibold);
                // The button stays in the row at zero opacity until hover, rather than being added
                // and removed.
                join.opacity(hovering ? 1 : 0);
                meta.add(std::move(join));
            }
            rows.push_back(meta.spacing(6).alignment("center"));
        } else {
            const bool compact = style == EventCardStyle::compact;
            ui::ViewNode timeRow = ui::hstack({});
            // Compact cards always show the kind badge; grid cards show it only when taller than
            // 30 points, so a 25-point grid card starts with the time.
            if (compact)
                timeRow.add(EventKindBadge(event, 9));
            else if (height > 30)
                timeRow.add(EventKindBadge(event, 8.5));
            timeRow.add(timeLabel(compact ? 9.5 : 8.5).lineLimit(1));
            timeRow.add(ui::spacer(2));
            if (location && mapsUrl)
                timeRow.add(locationButton(compact ? 8.5 : 8, std::nullopt));
            if (event.conferenceUrl)
                timeRow.add(ui::symbol("video.fill").font(compact ? 8.5 : 8).foreground(Paint::secondary()));
            rows.push_back(timeRow.spacing(3).alignment("center"));

            // A 35-point grid card gets a 9.5-point, one-line title and no calendar row. At 50
            // points it gets a 10.5-point, two-line title and, from 46 points, the calendar row.
            const bool tall = height > 40;
            ui::ViewNode title = ui::text(event.summary)
                                     .font(compact ? 11 : (tall ? 10.5 : 9.5), FontWeight::Semibold)
                                     .foreground(titlePaint)
                                     .lineLimit(compact || tall ? 2 : 1);
            if (compact)
                title.set("fixedSize", "vertical");
            rows.push_back(std::move(title));
            if ((compact || height >= 46) && hasCalendar)
                rows.push_back(
                    ui::text(*event.calendarName).font(compact ? 9 : 8.5).foreground(Paint::tertiary()).lineLimit(1));
        }
        ui::ViewNode column = ui::vstack(std::move(rows)).spacing(m.columnSpacing).alignment("leading");
        // The trailing padding sits on the column, while the leading and vertical padding go on
        // the whole content, whose own trailing inset is 0.
        column.padding(ui::EdgeInsets{0, 0, 0, m.trailingPadding});
        // A capsule of the style's bar width in the event's color, inset vertically by barPadding.
        ui::ViewNode bar = ui::shape("capsule")
                               .set("continuous", true)
                               .foreground(Paint::rgb(color))
                               .frame(ui::Frame{.width = m.barWidth})
                               .padding(ui::EdgeInsets::vertical(m.barPadding));
        content = ui::hstack({std::move(bar), std::move(column)}).spacing(m.outerSpacing).alignment("top");
        content.padding(ui::EdgeInsets{m.verticalPadding, m.leadingPadding, m.verticalPadding, 0});
        ui::Frame frame{.maxWidth = INFINITY, .alignment = "topLeading"};
        // Grid cards also fill the available height; the other styles size vertically to their
        // content.
        if (style == EventCardStyle::grid)
            frame.maxHeight = INFINITY;
        content.frame(frame);
        // Agenda cards tint by reply state; compact and grid cards use a flat 0.04, or 0.08 on
        // hover.
        const double tint = style == EventCardStyle::agenda ? agendaTintOpacity(event.myResponseStatus, hovering)
                                                            : (hovering ? 0.08 : 0.04);
        content.background(ui::zstack(
            {roundedRectangle(m.cornerRadius).foreground(Paint::system("controlBackgroundColor", m.surfaceOpacity)),
             roundedRectangle(m.cornerRadius).foreground(Paint::primary(tint))}));
        ui::ViewNode border = roundedRectangle(m.cornerRadius)
                                  .foreground(Paint::primary(borderOpacity(style, event.myResponseStatus, hovering)))
                                  .set("stroke", true)
                                  .set("lineWidth", m.borderWidth);
        // A dashed "3,2" border marks a tentative reply in agenda, compact and grid cards alike.
        if (event.myResponseStatus == TrayResponseCode::tentative)
            border.set("dash", "3,2");
        content.overlay(std::move(border));
        // Clipping to the same corner radius keeps the tint, bar and text inside the rounded
        // outline.
        content.set("clip", "roundedRectangle").set("clipCornerRadius", m.cornerRadius);
    }

    // A card without onSelect still becomes a button with a no-op action, so it keeps its id,
    // hover and menu.
    ui::ViewNode card = ui::button("", onSelect ? onSelect : [] {}, {std::move(content)});
    // The account-qualified identity: ids repeat across accounts.
    card.withId(event.identity()).style("plain").opacity(event.isCompleted ? 0.6 : 1);
    // Ties the hover state read at the top of body, under hoverKey, to this card.
    trackHover(card, hover);
    // The context menu gets the same handlers the card holds, including onRsvp, which the row
    // leaves empty when its owner has none.
    return withEventContextMenu(card, event,
                                EventMenuHandlers{onSelect, onJoinCall, onOpenUrl, onRsvp, onDelete, onComplete},
                                context);
}

} // namespace calvora
