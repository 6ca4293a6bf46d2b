// The picker of the browser that links open in: the host's browsers that
// are installed (and the one chosen, even when it is gone), the system's
// default marked " (default)", and an extra first item for a default
// browser the host does not list. Bound to a text setting holding a browser
// id or "system". Pure view function; main thread only.
#pragma once

#include "HelperRPC/AnyCodable.h"
#include "HelperUI/InstalledBrowsers.h"
#include "Platform/UI/ViewNode.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

struct LinksBrowserPicker {
    std::string selection; // the setting as stored
    std::function<void(const std::string&)> setSelection;
    std::vector<rpc::JSONDict> browsers;
    rpc::JSONDict defaultBrowser;
    InstalledBrowsers& installed;

    // The default browser's name when it is not one of the listed browsers.
    std::optional<std::string> unlistedDefaultName() const;
    std::string label(const rpc::JSONDict& browser) const;
    // The value the picker shows as selected.
    std::string resolved() const;
    platform::ui::ViewNode body() const;
};

} // namespace calvora
