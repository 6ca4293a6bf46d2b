// Where the current user's files live: the real home directory from the user
// database (not $HOME) and the XDG base directories derived from it. A plain
// value: the programs take the current one, tests build their own. Any thread.
#pragma once

#include "Platform/Environment.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

struct UserDirectories {
    // The home-directory field of the user-database entry of the real user id;
    // nothing without an entry or with an empty field.
    std::optional<std::filesystem::path> home;
    // XDG_DATA_HOME when it is an absolute path, else <home>/.local/share.
    std::optional<std::filesystem::path> dataHome;
    // XDG_CONFIG_HOME when absolute, else <home>/.config.
    std::optional<std::filesystem::path> configHome;
    // The absolute entries of XDG_DATA_DIRS, else /usr/local/share and /usr/share.
    std::vector<std::filesystem::path> dataDirs;
    // The absolute entries of XDG_CONFIG_DIRS, else /etc/xdg.
    std::vector<std::filesystem::path> configDirs;
    // XDG_RUNTIME_DIR when absolute.
    std::optional<std::filesystem::path> runtimeDir;

    static UserDirectories current(const Environment& environment = Environment::process());
    // Derives the XDG directories from a given home and environment.
    static UserDirectories forHome(std::optional<std::filesystem::path> home, const Environment& environment);
    static std::optional<std::filesystem::path> realUserHome();
};

// True for a name that stays inside the folder it is joined to: not empty,
// not "." or "..", and without a slash or NUL.
bool isSinglePathComponent(std::string_view name);

} // namespace platform
