/*
 * Builds the view tree for one timeline entry. makeWidgetEntryView picks the content maker by
 * widget kind, each content maker picks a view by family, and makeWidgetContainer wraps the result
 * in a full-size zstack that carries the widget URL and opens it on click. widgetLinks then
 * collects the URLs such a tree can open.
 */
#include "widgets/WidgetContent.h"

#include "Platform/UI/ViewActions.h"
#include "Platform/Workspace.h"
#include "widgets/AgendaViews.h"
#include "widgets/MonthViews.h"
#include "widgets/UpNextViews.h"
#include "widgets/WidgetBlocks.h"

#include <limits>

namespace calvora {

namespace {

using namespace platform::ui;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

const WidgetCache& cacheOf(const CacheEntry& entry)
{
    // An entry without a cache still renders from the shared empty cache, so the views always get
    // a cache to read.
    return entry.cache ? *entry.cache : WidgetCache::empty();
}

} // namespace

ViewNode makeUpNextContent(WidgetFamily family, const CacheEntry& entry)
{
    return family == WidgetFamily::small ? makeUpNextSmallView(cacheOf(entry), entry.date)
                                         : makeUpNextMediumView(cacheOf(entry), entry.date);
}

ViewNode makeAgendaContent(WidgetFamily family, const CacheEntry& entry)
{
    return family == WidgetFamily::large ? makeAgendaLargeView(cacheOf(entry), entry.date)
                                         : makeAgendaMediumView(cacheOf(entry), entry.date);
}

ViewNode makeMonthContent(WidgetFamily family, const CacheEntry& entry)
{
    return family == WidgetFamily::large ? makeMonthLargeView(cacheOf(entry), entry.date)
                                         : makeMonthMediumView(cacheOf(entry), entry.date);
}

ViewNode makeWidgetContainer(ViewNode content)
{
    // Copied once so the same text goes into the node attribute and into the click handler, which
    // captures its own copy and so outlives this call.
    const std::string url(kWidgetURL);
    ViewNode container = stackOf(kind::zstack, std::move(content));
    // Infinite maximum sizes let the zstack fill the whole widget, and "topLeading" pins the
    // content to the top-left corner instead of centring it.
    container.frame(Frame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = "topLeading"})
        .background(Paint::system("tertiarySystemFill"))
        .set("widgetURL", url)
        .onClick([url] { platform::Workspace::shared().open(url); })
        .withId("widget");
    return container;
}

ViewNode makeWidgetEntryView(const WidgetDefinition& widget, WidgetFamily family, const CacheEntry& entry)
{
    switch (widget.widget) {
    case WidgetKind::upNext: return makeWidgetContainer(makeUpNextContent(family, entry));
    case WidgetKind::agenda: return makeWidgetContainer(makeAgendaContent(family, entry));
    case WidgetKind::month: return makeWidgetContainer(makeMonthContent(family, entry));
    }
    // Reached when widget.widget matches none of the cases, giving the bare container around an
    // empty node.
    return makeWidgetContainer(empty());
}

std::vector<std::string> widgetLinks(const ViewNode& tree)
{
    std::vector<std::string> links;
    // The root's widgetURL is read before the search, so it leads the list. Link nodes follow in
    // the order findAll returns them.
    if (auto url = tree.string("widgetURL"))
        links.push_back(*url);
    for (const auto* node : findAll(tree, Match{.kind = kind::link}))
        if (auto url = node->string("url"))
            links.push_back(*url);
    return links;
}

} // namespace calvora
