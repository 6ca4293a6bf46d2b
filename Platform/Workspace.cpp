#include "Platform/Workspace.h"

#include "Platform/UserDirectories.h"
#include "Platform/XdgWorkspace.h"

namespace platform {

namespace {

std::unique_ptr<Workspace>& sharedSlot()
{
    static std::unique_ptr<Workspace> workspace;
    return workspace;
}

} // namespace

Workspace& Workspace::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<XdgWorkspace>(UserDirectories::current());
    return *slot;
}

bool Workspace::isPlainBundleIdentifier(const std::string& bundleIdentifier)
{
    return !bundleIdentifier.empty() && bundleIdentifier.find('\0') == std::string::npos
        && bundleIdentifier.find("..") == std::string::npos && isSinglePathComponent(bundleIdentifier);
}

void Workspace::setShared(std::unique_ptr<Workspace> workspace)
{
    sharedSlot() = std::move(workspace);
}

} // namespace platform
