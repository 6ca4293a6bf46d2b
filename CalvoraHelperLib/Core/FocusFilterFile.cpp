/*
 * Finds and reads the Focus-filter file. location picks the demo folder, the app-group container
 * or the legacy folder; read loads the file with a size limit and refuses a final symbolic link;
 * parse keeps only the keys whose kind is expected. Nothing is cached, so each call decides the
 * path from the Sources it is given.
 */
#include "CalvoraHelperLib/Core/FocusFilterFile.h"

#include "CalvoraHelperLib/Core/AppGroup.h"
#include "HelperRPC/JSON.h"
#include "HelperRPC/LenientJSON.h"
#include "Platform/FileAccess.h"

namespace calvora::FocusFilterFile {

namespace {

// Without a home directory there is no path, so read returns nothing instead of using another
// folder.
std::optional<std::filesystem::path> underHome(const Sources& sources, const char* folder)
{
    if (!sources.directories.home)
        return std::nullopt;
    return *sources.directories.home / "Library/Application Support" / folder / kFileName;
}

} // namespace

std::optional<Choice> parse(std::string_view text)
{
    auto json = rpc::parseJSON(text);
    // A top-level array or scalar rejects the whole file, while a wrong key inside an object only
    // falls back to an empty list or false.
    if (!json || !json->dictValue())
        return std::nullopt;
    const auto& object = *json->dictValue();
    Choice choice;
    choice.activeAccounts = rpc::lenient::stringList(object, "activeAccounts").value_or(std::vector<std::string>{});
    choice.activeCalendars = rpc::lenient::stringList(object, "activeCalendars").value_or(std::vector<std::string>{});
    choice.preventAccess = rpc::lenient::boolean(object, "preventAccess").value_or(false);
    return choice;
}

bool isDemoMode(const platform::Environment& environment)
{
    // Any other value, "true" included, and an unset variable are not demo mode.
    return environment.value("KELVO_TRESK_DEMO") == "1";
}

std::optional<std::filesystem::path> demoLocation(const Sources& sources)
{
    // An empty variable counts as unset and falls back to the folder under home.
    if (auto folder = sources.environment.value("CALVORA_USER_DATA_DIR"); folder && !folder->empty())
        return std::filesystem::path(*folder) / kFileName;
    return underHome(sources, "Calvora-demo");
}

std::optional<std::filesystem::path> legacyLocation(const Sources& sources)
{
    return underHome(sources, "Calvora");
}

std::optional<std::filesystem::path> location(const Sources& sources)
{
    // In demo mode the group and legacy locations are never consulted, even when the demo location
    // gives no path.
    if (isDemoMode(sources.environment))
        return demoLocation(sources);
    // The container wins whenever AppGroup gives a path. A file missing there makes read return
    // nothing rather than falling through to the legacy folder.
    if (auto inGroup = AppGroup::fileURL(kFileName, sources.identity, sources.directories))
        return inGroup;
    return legacyLocation(sources);
}

std::optional<Choice> read(const Sources& sources)
{
    auto path = location(sources);
    if (!path)
        return std::nullopt;
    // The last component is never followed: a link could lead the read out
    // of the folder the environment or the group names.
    auto text = platform::readRegularFile(*path, kMaxFileSize, platform::FinalSymlink::Refuse);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

} // namespace calvora::FocusFilterFile
