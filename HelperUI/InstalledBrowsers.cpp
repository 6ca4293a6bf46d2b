/*
 * Caches workspace lookups of application bundle identifiers behind a mutex and uses them to
 * filter the host's browser list.
 */
#include "HelperUI/InstalledBrowsers.h"

#include "HelperRPC/LenientJSON.h"

namespace calvora {

InstalledBrowsers& InstalledBrowsers::shared()
{
    // Allocated once on first use and never deleted, so it stays usable for the life of the
    // process.
    static auto* browsers = new InstalledBrowsers(platform::Workspace::shared());
    return *browsers;
}

bool InstalledBrowsers::isInstalled(const std::string& bundleId)
{
    if (bundleId.empty())
        return false;
    // The lock is held across the workspace call, so each id is asked of the workspace at most
    // once, and concurrent lookups wait for it.
    std::lock_guard guard(lock_);
    auto found = cache_.find(bundleId);
    if (found != cache_.end())
        return found->second;
    bool installed = workspace_.urlForApplication(bundleId).has_value();
    cache_[bundleId] = installed;
    return installed;
}

std::vector<rpc::JSONDict> InstalledBrowsers::offered(const std::vector<rpc::JSONDict>& browsers,
                                                      const std::string& keeping)
{
    std::vector<rpc::JSONDict> kept;
    for (const auto& browser : browsers) {
        auto* id = rpc::lenient::string(browser, "id");
        auto* bundleId = rpc::lenient::string(browser, "bundleId");
        if ((id ? *id : std::string()) == keeping || isInstalled(bundleId ? *bundleId : std::string()))
            kept.push_back(browser);
    }
    return kept;
}

} // namespace calvora
