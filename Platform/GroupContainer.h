// The shared container of an application group: one folder per group
// identifier under the user's data directory, which the programs of the
// group share. Answers the location only; the first writer creates it.
// Any thread.
#pragma once

#include "Platform/UserDirectories.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// <data home>/group-containers/<identifier>; nothing without a data home or
// for an identifier that would not stay one folder inside it.
std::optional<std::filesystem::path> groupContainerPath(std::string_view identifier,
                                                        const UserDirectories& directories);

} // namespace platform
