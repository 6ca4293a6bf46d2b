// The application group the helper shares files with (the Focus-filter file
// above all): its identifier, read afresh from the program's own signing
// entitlements on every use, and the location of a file in its container.
// Stateless; any thread once the program's identity is loaded.
#pragma once

#include "Platform/ProgramIdentity.h"
#include "Platform/UserDirectories.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace calvora::AppGroup {

// The first entry of the "com.apple.security.application-groups"
// entitlement; nothing when it is missing, not a list of texts, or empty.
std::optional<std::string> identifier(const platform::ProgramIdentity& identity = platform::ProgramIdentity::shared());

// The named file directly inside the group's container (the file need not
// exist; the container is made when it is missing, platform::groupContainer);
// nothing without a group, without a container, or for a name that is not
// one plain file name.
std::optional<std::filesystem::path> fileURL(
    std::string_view name, const platform::ProgramIdentity& identity = platform::ProgramIdentity::shared(),
    const platform::UserDirectories& directories = platform::UserDirectories::current());

} // namespace calvora::AppGroup
