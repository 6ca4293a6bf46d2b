/*
 * Reads the shared group's identifier from the program's entitlements and builds the path of a
 * named file inside that group's container.
 */
#include "CalvoraHelperLib/Core/AppGroup.h"

#include "Platform/GroupContainer.h"

namespace calvora::AppGroup {

std::optional<std::string> identifier(const platform::ProgramIdentity& identity)
{
    auto* entitlement = identity.entitlement("com.apple.security.application-groups");
    if (!entitlement)
        return std::nullopt;
    auto groups = entitlement->stringArray();
    if (!groups || groups->empty())
        return std::nullopt;
    // When the entitlement lists several groups, only the first one is used.
    return groups->front();
}

std::optional<std::filesystem::path> fileURL(std::string_view name, const platform::ProgramIdentity& identity,
                                             const platform::UserDirectories& directories)
{
    auto group = identifier(identity);
    // The name is checked before the container is looked up, so a rejected name never causes the
    // container to be made.
    if (!group || !platform::isSinglePathComponent(name))
        return std::nullopt;
    auto container = platform::groupContainer(*group, directories);
    if (!container)
        return std::nullopt;
    return *container / std::string(name);
}

} // namespace calvora::AppGroup
