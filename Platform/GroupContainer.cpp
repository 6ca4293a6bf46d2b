#include "Platform/GroupContainer.h"

namespace platform {

std::optional<std::filesystem::path> groupContainerPath(std::string_view identifier,
                                                        const UserDirectories& directories)
{
    if (!directories.dataHome || !isSinglePathComponent(identifier))
        return std::nullopt;
    return *directories.dataHome / "group-containers" / std::string(identifier);
}

} // namespace platform
