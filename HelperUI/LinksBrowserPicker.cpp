/*
 * Builds the "Open links in" picker from the host's browser list and default browser. A default
 * reported as "other" with a name gets its own "system" option, because no listed entry would show
 * it. Otherwise "system" appears as the default browser's own entry.
 */
#include "HelperUI/LinksBrowserPicker.h"

#include "HelperRPC/LenientJSON.h"
#include "Platform/Localization.h"

namespace calvora {

using namespace platform::ui;
using platform::localization::localized;
namespace lenient = rpc::lenient;

namespace {

std::string defaultId(const rpc::JSONDict& defaultBrowser)
{
    auto* id = lenient::string(defaultBrowser, "id");
    return id ? *id : "system";
}

} // namespace

std::optional<std::string> LinksBrowserPicker::unlistedDefaultName() const
{
    if (defaultId(defaultBrowser) != "other")
        return std::nullopt;
    auto* name = lenient::string(defaultBrowser, "name");
    if (!name || name->empty())
        return std::nullopt;
    return *name;
}

std::string LinksBrowserPicker::label(const rpc::JSONDict& browser) const
{
    std::string title;
    if (auto* name = lenient::string(browser, "name"))
        title = *name;
    else if (auto* id = lenient::string(browser, "id"))
        title = *id;
    auto* id = lenient::string(browser, "id");
    if (id && *id == defaultId(defaultBrowser))
        title += localized(" (default)");
    return title;
}

std::string LinksBrowserPicker::resolved() const
{
    // Example: selection "system" with a default id "firefox" selects the "firefox" option; with
    // an unlisted named default it stays "system".
    if (selection != "system")
        return selection;
    if (unlistedDefaultName())
        return "system";
    return defaultId(defaultBrowser);
}

ViewNode LinksBrowserPicker::body() const
{
    std::vector<ViewNode> options;
    if (auto name = unlistedDefaultName())
        options.push_back(option(*name + localized(" (default)"), "system"));
    // The current selection is kept among the offered browsers even when not installed, so a
    // chosen browser that is uninstalled still shows.
    for (const auto& browser : installed.offered(browsers, selection)) {
        auto* id = lenient::string(browser, "id");
        options.push_back(option(label(browser), id ? *id : std::string()));
    }
    return picker(localized("Open links in:"), resolved(), std::move(options), setSelection).withId("openLinksIn");
}

} // namespace calvora
