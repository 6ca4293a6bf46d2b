// Where the Focus-filter extension's files are: its app group comes from the
// Info key "AppGroupIdentifier", each file lies directly in that group's
// container, else in "Library/Application Support/Calvora/" under the real
// home directory. Decided afresh on every call. Any thread.
#pragma once

#include "Platform/ProgramIdentity.h"
#include "Platform/UserDirectories.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace calvora {

class ExtensionLocations {
public:
    // The program's own identity and the current user's directories, read
    // on every call.
    ExtensionLocations() = default;
    // Fixed ones (tests).
    ExtensionLocations(platform::ProgramIdentity identity, platform::UserDirectories directories)
        : identity_(std::move(identity)), directories_(std::move(directories))
    {
    }

    // The Info key "AppGroupIdentifier" when it is a text of at least one
    // character; otherwise none.
    std::optional<std::string> appIntentsAppGroupId() const;
    // The container of that group, when the program has one (see
    // platform::entitledGroupContainer).
    std::optional<std::filesystem::path> groupContainer() const;
    // The named file in the container's top folder, or none.
    std::optional<std::filesystem::path> appGroupFile(std::string_view name) const;
    // <real home>/Library/Application Support/Calvora/<name>; none without a
    // home or for a name that is not one plain file name. Nothing is checked
    // or created.
    std::optional<std::filesystem::path> applicationSupportFile(std::string_view name) const;
    // The app-group file, else the Application Support file, else none.
    std::optional<std::filesystem::path> file(std::string_view name) const;

private:
    const platform::ProgramIdentity& identity() const;
    platform::UserDirectories directories() const;

    std::optional<platform::ProgramIdentity> identity_;
    std::optional<platform::UserDirectories> directories_;
};

} // namespace calvora
