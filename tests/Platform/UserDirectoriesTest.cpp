/*
 * Checks how UserDirectories resolves XDG base folders from a given home and a fixed environment,
 * and that realUserHome ignores $HOME.
 */
#include "Platform/UserDirectories.h"

#include <gtest/gtest.h>

namespace {

using platform::FixedEnvironment;
using platform::UserDirectories;

TEST(UserDirectories, XdgVariablesCountOnlyWhenAbsolute)
{
    // XDG_DATA_HOME is relative and XDG_CONFIG_HOME empty, so both fall back under /home/u. In
    // XDG_DATA_DIRS the relative item and the empty items are dropped one by one, which leaves
    // only /opt/share.
    auto fromHome = UserDirectories::forHome("/home/u", FixedEnvironment{{"XDG_DATA_HOME", "relative/data"},
                                                                         {"XDG_CONFIG_HOME", ""},
                                                                         {"XDG_DATA_DIRS", "rel:/opt/share::"}});
    EXPECT_EQ(fromHome.dataHome, std::filesystem::path("/home/u/.local/share"));
    EXPECT_EQ(fromHome.configHome, std::filesystem::path("/home/u/.config"));
    EXPECT_EQ(fromHome.dataDirs, std::vector<std::filesystem::path>{"/opt/share"});
    // With no XDG_CONFIG_DIRS the list defaults to /etc/xdg, and with no XDG_RUNTIME_DIR there is
    // no runtime folder at all.
    EXPECT_EQ(fromHome.configDirs, std::vector<std::filesystem::path>{"/etc/xdg"});
    EXPECT_EQ(fromHome.runtimeDir, std::nullopt);

    auto fromVariables = UserDirectories::forHome(std::nullopt, FixedEnvironment{{"XDG_DATA_HOME", "/d"},
                                                                                 {"XDG_CONFIG_HOME", "/c"},
                                                                                 {"XDG_RUNTIME_DIR", "/run/u"}});
    EXPECT_EQ(fromVariables.dataHome, std::filesystem::path("/d"));
    EXPECT_EQ(fromVariables.configHome, std::filesystem::path("/c"));
    EXPECT_EQ(fromVariables.runtimeDir, std::filesystem::path("/run/u"));
    // With no home and no variable, no data home can be derived.
    EXPECT_EQ(UserDirectories::forHome(std::nullopt, FixedEnvironment{}).dataHome, std::nullopt);
}

TEST(UserDirectories, RealHomeComesFromTheUserDatabaseNotHOME)
{
    // The test cannot change the user database; it checks that $HOME plays no part.
    auto before = UserDirectories::realUserHome();
    // getenv returns null when HOME is unset, so the saved value is then the empty string.
    std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/nowhere-from-the-environment", 1);
    // The answer must not move with $HOME.
    EXPECT_EQ(UserDirectories::realUserHome(), before);
    ::setenv("HOME", saved.c_str(), 1);
}

} // namespace
