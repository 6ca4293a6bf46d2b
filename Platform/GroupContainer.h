// The shared container of an application group: one folder per group
// identifier under the user's data directory, which the programs of the
// group share. As the system's container lookup does, asking for a
// container makes its folder when it is missing, so a program may write
// into it at once. Any thread.
#pragma once

#include "Platform/ProgramIdentity.h"
#include "Platform/UserDirectories.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// <data home>/group-containers/<identifier>, made for the user alone (0700,
// with its missing parents) when it does not exist yet. Nothing without a
// data home, for an identifier that would not stay one folder inside it,
// or when no folder can be made there.
std::optional<std::filesystem::path> groupContainer(std::string_view identifier, const UserDirectories& directories);

// The same for a group that the program's entitlement
// "com.apple.security.application-groups" lists; nothing for any other
// group.
std::optional<std::filesystem::path> entitledGroupContainer(std::string_view identifier,
                                                            const ProgramIdentity& identity,
                                                            const UserDirectories& directories);

} // namespace platform
