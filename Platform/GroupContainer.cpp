#include "Platform/GroupContainer.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace platform {

std::optional<std::filesystem::path> groupContainerPath(std::string_view identifier,
                                                        const UserDirectories& directories)
{
    if (!directories.dataHome || !isSinglePathComponent(identifier))
        return std::nullopt;
    return *directories.dataHome / "group-containers" / std::string(identifier);
}

std::optional<std::filesystem::path> entitledGroupContainer(std::string_view identifier,
                                                            const ProgramIdentity& identity,
                                                            const UserDirectories& directories)
{
    const auto* entitlement = identity.entitlement("com.apple.security.application-groups");
    auto groups = entitlement ? entitlement->stringArray() : std::nullopt;
    if (!groups || std::find(groups->begin(), groups->end(), identifier) == groups->end())
        return std::nullopt;
    auto container = groupContainerPath(identifier, directories);
    if (!container)
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(container->parent_path(), ignored);
    if (::mkdir(container->c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!std::filesystem::is_directory(*container, ignored))
        return std::nullopt;
    return container;
}

} // namespace platform
