/*
 * Resolves the extension's file paths: the app group id from the program identity, that group's
 * container, and a fallback under the home's Application Support folder. A fixed identity and
 * fixed directories, when given, replace the program's own.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/ExtensionLocations.h"

#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"
#include "Platform/GroupContainer.h"

namespace calvora {

const platform::ProgramIdentity& ExtensionLocations::identity() const
{
    // Without a fixed identity each call reads the program's shared one.
    return identity_ ? *identity_ : platform::ProgramIdentity::shared();
}

platform::UserDirectories ExtensionLocations::directories() const
{
    return directories_ ? *directories_ : platform::UserDirectories::current();
}

std::optional<std::string> ExtensionLocations::appIntentsAppGroupId() const
{
    // Both extensions read their group from the same Info key.
    return widgetAppGroupId(identity());
}

std::optional<std::filesystem::path> ExtensionLocations::groupContainer() const
{
    auto group = appIntentsAppGroupId();
    // Without a group id there is no container to ask for.
    if (!group)
        return std::nullopt;
    return platform::entitledGroupContainer(*group, identity(), directories());
}

std::optional<std::filesystem::path> ExtensionLocations::appGroupFile(std::string_view name) const
{
    auto container = groupContainer();
    // A name that is not a single path component is refused, so the result stays directly in the
    // container.
    if (!container || !platform::isSinglePathComponent(name))
        return std::nullopt;
    return *container / std::string(name);
}

std::optional<std::filesystem::path> ExtensionLocations::applicationSupportFile(std::string_view name) const
{
    auto home = directories().home;
    if (!home || !platform::isSinglePathComponent(name))
        return std::nullopt;
    return *home / "Library/Application Support/Calvora" / std::string(name);
}

std::optional<std::filesystem::path> ExtensionLocations::file(std::string_view name) const
{
    // The group container wins whenever it resolves; the Application Support path is used only
    // without one.
    if (auto inGroup = appGroupFile(name))
        return inGroup;
    return applicationSupportFile(name);
}

} // namespace calvora
