/*
 * Provides the building blocks the widget views are made of: headers, event cards, countdown
 * pills, Join buttons, accent bars and notes, plus the `Metrics` palette. Each block returns a
 * fresh view node. Links go through `widgetLink`, which attaches a tap action that opens the URL
 * through the shared workspace. The brand mark's aspect ratio and drawability are worked out once
 * and cached.
 */
#include "widgets/WidgetBlocks.h"

#include "CalvoraHelperLib/Widgets/LenientHexColor.h"
#include "CalvoraHelperLib/Widgets/WidgetFormat.h"
#include "HelperBrand/BrandMark.h"
#include "Platform/Calendar.h"
#include "Platform/DateFormatter.h"
#include "Platform/Localization.h"
#include "Platform/URL.h"
#include "Platform/Workspace.h"

#include <cmath>
#include <limits>

namespace calvora {

namespace {

using platform::localization::localized;
using namespace platform::ui;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Shapes with the continuous corner curve, as every widget shape has.
ViewNode continuous(ViewNode shapeNode)
{
    // Sets the continuous corner style on a shape node; each rounded shape in this file passes
    // through it.
    shapeNode.set("cornerStyle", std::string("continuous"));
    return shapeNode;
}

// The two brand-mark facts a view needs, worked out once: drawing the
// artwork for every entry would be wasted work.
struct BrandArtwork {
    double aspectRatio = 1;
    bool drawable = false;
};

const BrandArtwork& brandArtwork()
{
    // A function-local static, so the mark is measured on the first call only; an 18-point image
    // is drawn once just to learn whether the mark can be drawn at all.
    static const BrandArtwork artwork = [] {
        BrandMark mark{BrandMarkKind::calvora};
        return BrandArtwork{mark.aspectRatio(), mark.image(18).has_value()};
    }();
    return artwork;
}

platform::PerDateEnvironment<platform::DateFormatter> monthTitleFormatter([] {
    return platform::DateFormatter::withTemplate("yMMMM", platform::currentLocale(), platform::currentTimeZone());
});

} // namespace

namespace Metrics {
// Hairline and card fill are the primary colour at 8% and 6% opacity.
Paint hairline() { return Paint::primary(0.08); }
Paint cardFill() { return Paint::primary(0.06); }
Paint accent() { return Paint::accent(); }
} // namespace Metrics

platform::Color eventColor(const CachedEvent& event)
{
    // An event without a colour uses `kFallbackEventColor`; both go through the lenient hex
    // parser.
    return colorFromLenientHex(event.colorHex ? std::string_view(*event.colorHex) : kFallbackEventColor);
}

ViewNode widgetLink(const std::string& url, ViewNode label)
{
    // The closure captures `url` by value, so it keeps its own copy after this function returns;
    // the link's title is empty because the label child is its content.
    ViewNode node = link("", url, [url] { platform::Workspace::shared().open(url); });
    node.style("plain");
    node.add(std::move(label));
    return node;
}

ViewNode noteText(const std::string& value, double size)
{
    return text(value).font(size).foreground(Paint::secondary());
}

std::string dayOfMonthText(platform::Instant now)
{
    auto parts = platform::Calendar::current().parts(now);
    // A day the calendar cannot read shows as 0.
    return platform::localization::localizedFormat("%lld", {std::int64_t{parts ? parts->day : 0}});
}

std::string timeLine(const CachedEvent& event, bool showsService)
{
    std::string line = event.timeRange();
    // The service is appended after " · " only when the caller asks for it and the event has one.
    if (showsService && event.conferenceService)
        line += " \u00B7 " + *event.conferenceService;
    return line;
}

ViewNode makeBrandMarkView(double width)
{
    const auto& artwork = brandArtwork();
    // When the artwork cannot be drawn, an empty node takes its place and the header keeps its
    // other items.
    if (!artwork.drawable)
        return empty();
    // The height follows the aspect ratio: a width of 18 and a ratio of 1.5 give a height of 12.
    return image("brandMark.calvora").frame(Frame{.width = width, .height = width / artwork.aspectRatio});
}

std::string WidgetHeader::month(platform::Instant now)
{
    return monthTitleFormatter.get()->format(now);
}

ViewNode makeWidgetHeader(const std::optional<std::string>& status)
{
    // The spacer, at least 4 points long, pushes any status and the quick-add button to the
    // trailing edge.
    ViewNode row = stackOf(kind::hstack, makeBrandMarkView(18),
        text(localized("Calvora")).font(12.5, FontWeight::Semibold), spacer(4));
    if (status)
        row.add(text(*status).font(11.5).foreground(Paint::secondary()).lineLimit(1));
    row.add(makeQuickAddButton());
    row.alignment("center").spacing(7);
    return row;
}

ViewNode makeQuickAddButton()
{
    return widgetLink(std::string(WidgetLink::quickAdd),
        symbol("calendar.badge.plus").font(13).foreground(Paint::primary()));
}

ViewNode makeJoinButton(const std::string& url, bool compact)
{
    ViewNode label = text(localized("Join"));
    label.symbol = "video.fill";
    label.font(compact ? 10.5 : 11, FontWeight::Semibold)
        .foreground(Paint::rgb(platform::Color::white()))
        .padding(EdgeInsets{compact ? 3.0 : 5.0, compact ? 8.0 : 10.0, compact ? 3.0 : 5.0, compact ? 8.0 : 10.0})
        .background(continuous(shape("roundedRectangle", 5).foreground(Metrics::accent())));
    return widgetLink(url, std::move(label)).withId("join");
}

CountdownPillState countdownPillState(const CachedEvent& event, platform::Instant now)
{
    const auto start = event.startInstant();
    // An event counts as running from its start up to, but not including, its end; a running event
    // shows "NOW" on a green pill.
    if (now >= start && event.endInstant() > now)
        return {localized("NOW"), Paint::system("systemGreen"), 0.16};
    auto countdown = WidgetFormat::countdown(start, now);
    // Otherwise the pill shows the countdown text when `WidgetFormat::countdown` gives one, and
    // the start time when it gives none; the fill is also fainter, 0.12 against 0.16.
    return {countdown ? *countdown : WidgetFormat::timeFormatter()->format(start), Paint::secondary(), 0.12};
}

ViewNode makeCountdownPill(const CachedEvent& event, platform::Instant now)
{
    auto state = countdownPillState(event, now);
    Paint fill = state.colour;
    // The capsule takes the text's colour at the state's fill opacity, so the pill is a faint tint
    // of its own text colour.
    fill.opacity = state.fillOpacity;
    return text(state.text)
        .font(9.5, FontWeight::Bold)
        .set("tracking", 1.0)
        .foreground(state.colour)
        .padding(EdgeInsets{3, 7, 3, 7})
        .background(continuous(shape("capsule").foreground(fill)))
        .withId("countdown");
}

std::string eventCardDestination(const CachedEvent& event)
{
    // The event's own link is used when it parses; a missing or unparsable link falls back to
    // opening the app.
    std::string_view wanted = event.openUrl ? std::string_view(*event.openUrl) : WidgetLink::openApp;
    if (auto url = platform::URL::parse(wanted))
        return url->string();
    return std::string(WidgetLink::openApp);
}

ViewNode makeAccentBar(platform::Color colour, double inset)
{
    ViewNode bar = continuous(shape("capsule").foreground(Paint::rgb(colour)));
    // The bar is 3 points wide and stretches to the container's height, inset by `inset` at the
    // top and bottom and by 5 at the leading edge.
    bar.frame(Frame{.width = 3, .maxHeight = kInfinity}).padding(EdgeInsets{inset, 5, inset, 0});
    return bar;
}

ViewNode makeEventCard(const CachedEvent& event, bool showsService, double titleSize)
{
    // An event without a completion flag counts as not completed; a completed one gets a secondary
    // title and the whole card at 60% opacity.
    const bool completed = event.isCompleted.value_or(false);
    ViewNode titleRow = hstack();
    titleRow.alignment("center").spacing(4);
    if (auto glyph = event.kindGlyph())
        titleRow.add(symbol(glyph->symbol)
                         .font(titleSize - 1.5)
                         .foreground(Paint::secondary())
                         .accessibilityLabel(glyph->label));
    titleRow.add(text(event.title)
                     .font(titleSize, FontWeight::Semibold)
                     .foreground(completed ? Paint::secondary() : Paint::primary())
                     .lineLimit(1));

    ViewNode column = stackOf(
        kind::vstack, std::move(titleRow), noteText(timeLine(event, showsService), 10.5).lineLimit(1));
    column.alignment("leading").spacing(1);
    ViewNode border = continuous(shape("roundedRectangle", 7).foreground(Metrics::hairline()));
    border.set("strokeBorder", 1.0);
    ViewNode bar = makeAccentBar(eventColor(event), 4);
    bar.alignment("leading");
    ViewNode card = stackOf(kind::hstack, std::move(column), spacer(2));
    // The 13-point leading padding makes room for the accent bar overlaid at the leading edge; the
    // fixed vertical size keeps the card at its ideal height.
    card.spacing(0)
        .padding(EdgeInsets{6, 13, 6, 6})
        .background(continuous(shape("roundedRectangle", 7).foreground(Metrics::cardFill())))
        .overlay(std::move(border))
        .overlay(std::move(bar))
        .opacity(completed ? 0.6 : 1)
        .set("fixedSize", std::string("vertical"));
    ViewNode link = widgetLink(eventCardDestination(event), std::move(card));
    // The id "event:" plus the event's id goes on the link, the outermost node.
    link.withId("event:" + event.id);
    return link;
}

ViewNode makeDayHeading(const std::string& value)
{
    return text(value).font(9.5, FontWeight::Bold).set("tracking", 1.0).foreground(Paint::secondary());
}

ViewNode makeHeroEvent(const CachedEvent& event, platform::Instant now)
{
    ViewNode block = stackOf(kind::vstack, text(event.title).font(14, FontWeight::Semibold).lineLimit(2),
        noteText(event.timeRange(), 10.5));
    block.alignment("leading").spacing(2);
    // The conference service gets its own line here rather than being joined to the time.
    if (event.conferenceService)
        block.add(noteText(*event.conferenceService, 10.5));
    ViewNode bar = makeAccentBar(eventColor(event), 1);
    bar.alignment("leading");
    block.padding(EdgeInsets{0, 10, 0, 0}).overlay(std::move(bar)).set("fixedSize", std::string("vertical"));

    ViewNode hero = stackOf(kind::vstack, makeCountdownPill(event, now), std::move(block));
    hero.alignment("leading").spacing(8);
    // As in the small view, Join appears only for a join link that is present and parses.
    if (event.joinUrl && platform::URL::parse(*event.joinUrl))
        hero.add(makeJoinButton(*event.joinUrl, false));
    return hero;
}

ViewNode makeEmptyState(const std::string& message, const std::string& icon)
{
    ViewNode state = stackOf(kind::vstack, symbol(icon).font(20).foreground(Paint::secondary()),
        noteText(message, 11.5).set("multilineTextAlignment", std::string("center")));
    // The unbounded width and height centre the icon and message in all the space the view is
    // given.
    state.alignment("center").spacing(6).frame(
        Frame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = "center"});
    return state;
}

} // namespace calvora
