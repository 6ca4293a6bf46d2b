/*
 * Finds or makes a group's folder under the data home; the entitled variant first requires an
 * exact match of the identifier in the string list of the program's application-groups
 * entitlement.
 */
#include "Platform/GroupContainer.h"

#include "Platform/FileIO.h"

#include <algorithm>

namespace platform {

std::optional<std::filesystem::path> groupContainer(std::string_view identifier, const UserDirectories& directories)
{
    // Without a data home, or for an identifier isSinglePathComponent rejects, nothing is answered
    // and the disk is not touched.
    if (!directories.dataHome || !isSinglePathComponent(identifier))
        return std::nullopt;
    auto container = *directories.dataHome / "group-containers" / std::string(identifier);
    // Also true when the folder exists already, which then keeps its own mode.
    if (!makeDirectories(container, 0700))
        return std::nullopt;
    return container;
}

std::optional<std::filesystem::path> entitledGroupContainer(std::string_view identifier,
                                                            const ProgramIdentity& identity,
                                                            const UserDirectories& directories)
{
    const auto* entitlement = identity.entitlement("com.apple.security.application-groups");
    // A missing entitlement, or one that is not a string array, leaves no groups, so nothing is
    // answered.
    auto groups = entitlement ? entitlement->stringArray() : std::nullopt;
    if (!groups || std::find(groups->begin(), groups->end(), identifier) == groups->end())
        return std::nullopt;
    return groupContainer(identifier, directories);
}

} // namespace platform
