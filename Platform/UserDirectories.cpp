/*
 * Finds the real user's home directory from the user database and derives the XDG base directories
 * from it and an Environment. current feeds realUserHome into forHome, which reads each variable
 * through absoluteVariable or absoluteList; both drop anything that is not an absolute path and
 * leave the caller's defaults in place.
 */
#include "Platform/UserDirectories.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Only a value starting with '/' counts; unset, empty or relative values give nothing, so the
// caller's default applies.
std::optional<std::filesystem::path> absoluteVariable(const Environment& environment, std::string_view name)
{
    auto value = environment.value(name);
    if (!value || value->empty() || value->front() != '/')
        return std::nullopt;
    return std::filesystem::path(*value);
}

std::vector<std::filesystem::path> absoluteList(const Environment& environment, std::string_view name,
                                                std::vector<std::filesystem::path> fallback)
{
    auto value = environment.value(name);
    if (!value || value->empty())
        return fallback;
    std::vector<std::filesystem::path> paths;
    size_t start = 0;
    for (;;) {
        size_t colon = value->find(':', start);
        // On the last entry colon is npos, so the length wraps to a huge count and substr takes
        // the rest of the text. Example: "/a::b:/c" yields /a and /c, and the empty and relative
        // entries are dropped.
        auto entry = value->substr(start, colon - start);
        if (!entry.empty() && entry.front() == '/')
            paths.emplace_back(entry);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    // If no entry was absolute the defaults apply, so the result is never an empty list.
    return paths.empty() ? fallback : paths;
}

} // namespace

std::optional<std::filesystem::path> UserDirectories::realUserHome()
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        int status = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // Doubles the buffer on ERANGE only while it is under 1 MiB; a later ERANGE falls through
        // to the failure below, so 4096 grows to 1048576 at most.
        if (status == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0 || !found || !found->pw_dir || !*found->pw_dir)
            return std::nullopt;
        return std::filesystem::path(found->pw_dir);
    }
}

UserDirectories UserDirectories::forHome(std::optional<std::filesystem::path> home, const Environment& environment)
{
    UserDirectories directories;
    directories.home = std::move(home);
    directories.dataHome = absoluteVariable(environment, "XDG_DATA_HOME");
    // Without a home and without the variable the field stays empty; runtimeDir below has no
    // default at all.
    if (!directories.dataHome && directories.home)
        directories.dataHome = *directories.home / ".local/share";
    directories.configHome = absoluteVariable(environment, "XDG_CONFIG_HOME");
    if (!directories.configHome && directories.home)
        directories.configHome = *directories.home / ".config";
    directories.dataDirs = absoluteList(environment, "XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
    directories.configDirs = absoluteList(environment, "XDG_CONFIG_DIRS", {"/etc/xdg"});
    directories.runtimeDir = absoluteVariable(environment, "XDG_RUNTIME_DIR");
    return directories;
}

UserDirectories UserDirectories::current(const Environment& environment)
{
    return forHome(realUserHome(), environment);
}

bool isSinglePathComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

} // namespace platform
