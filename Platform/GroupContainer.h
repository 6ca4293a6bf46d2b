// The shared container of an application group: one folder per group
// identifier under the user's data directory, which the programs of the
// group share. `groupContainerPath` answers the location only;
// `entitledGroupContainer` answers as the system does for a running
// program, which finds the container of every group it is entitled to in
// place. Any thread.
#pragma once

#include "Platform/ProgramIdentity.h"
#include "Platform/UserDirectories.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// <data home>/group-containers/<identifier>; nothing without a data home or
// for an identifier that would not stay one folder inside it.
std::optional<std::filesystem::path> groupContainerPath(std::string_view identifier,
                                                        const UserDirectories& directories);

// The container of a group that the program's entitlement
// "com.apple.security.application-groups" lists, created for the user alone
// (0700) when it does not exist yet. Nothing for any other group, or when
// there is no location or no folder can be made there.
std::optional<std::filesystem::path> entitledGroupContainer(std::string_view identifier,
                                                            const ProgramIdentity& identity,
                                                            const UserDirectories& directories);

} // namespace platform
