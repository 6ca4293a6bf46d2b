/*
 * Tests groupContainer. It answers group-containers/<identifier> under the data home and creates
 * any missing level with mode 0700. An existing container is returned unchanged. It answers
 * nullopt where no folder can exist or the identifier is refused.
 */
#include "Platform/GroupContainer.h"

#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

using calvora::testing::ScratchDirectory;
namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    // Keeps the permission and special bits. A failed stat gives 0, so a missing folder fails the
    // mode checks.
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

platform::UserDirectories dataHome(const fs::path& path)
{
    platform::UserDirectories directories;
    directories.dataHome = path;
    return directories;
}

TEST(GroupContainer, AFreshDataHomeGetsTheContainerAndItsParentsForTheUserAlone)
{
    ScratchDirectory scratch;
    const auto home = scratch / "data";
    auto container = platform::groupContainer("T.group.calvora", dataHome(home));
    ASSERT_EQ(container, home / "group-containers" / "T.group.calvora");
    // Every level is created 0700, the data home itself included.
    for (const auto& folder : {home, home / "group-containers", *container})
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    // A program may write into it at once, as the host does its snapshot.
    std::ofstream snapshot(*container / "widget-cache.json");
    snapshot << "{}";
    EXPECT_TRUE(snapshot.good());
}

TEST(GroupContainer, AnExistingContainerIsAnsweredAsItIs)
{
    ScratchDirectory scratch;
    const auto container = scratch / "group-containers" / "T.group";
    fs::create_directories(container);
    fs::permissions(container, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(platform::groupContainer("T.group", dataHome(scratch.path())), container);
    // Its 0750 mode is left as it is.
    EXPECT_EQ(modeOf(container), 0750u) << "a folder the user made keeps its mode";
}

TEST(GroupContainer, NoContainerWhereNoFolderCanBe)
{
    ScratchDirectory scratch;
    scratch.write("group-containers/T.file", "a file in the way");
    scratch.write("blocked", "a file where the data home should be");
    struct Case {
        const char* name;
        std::string identifier;
        platform::UserDirectories directories;
    };
    const Case cases[] = {
        {"a file in the container's place", "T.file", dataHome(scratch.path())},
        {"a file in a parent's place", "T.group", dataHome(scratch / "blocked")},
        {"no data home", "T.group", platform::UserDirectories{}},
        {"an identifier that leaves its folder", "../escape", dataHome(scratch / "fresh")},
        {"an empty identifier", "", dataHome(scratch / "fresh")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::groupContainer(c.identifier, c.directories), std::nullopt) << c.name;
    // "fresh" appears only in the refused cases, so its absence shows the identifier is checked
    // before any folder is made.
    EXPECT_FALSE(fs::exists(scratch / "fresh")) << "nothing is made for an identifier that is refused";
}

} // namespace
