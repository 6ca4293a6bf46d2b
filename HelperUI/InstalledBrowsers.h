// Which of the host's browsers are installed, asked of the workspace once
// per bundle identifier for the life of the process (the answers are
// cached under one lock), and the host's browser list filtered down to the
// ones that can be used. Any thread.
#pragma once

#include "HelperRPC/AnyCodable.h"
#include "Platform/Workspace.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace calvora {

class InstalledBrowsers {
public:
    explicit InstalledBrowsers(platform::Workspace& workspace) : workspace_(workspace) {}
    // The process's cache, over the shared workspace.
    static InstalledBrowsers& shared();

    // An empty identifier is not installed and never reaches the workspace.
    bool isInstalled(const std::string& bundleId);
    // The browsers whose "id" is `keeping` or whose "bundleId" is
    // installed, in the given order.
    std::vector<rpc::JSONDict> offered(const std::vector<rpc::JSONDict>& browsers, const std::string& keeping);

private:
    platform::Workspace& workspace_;
    std::mutex lock_;
    std::map<std::string, bool> cache_;
};

} // namespace calvora
