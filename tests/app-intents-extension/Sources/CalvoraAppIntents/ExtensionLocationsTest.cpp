/*
 * Tests where the extension's files go. The group container is used when the Info key names a
 * group that is also listed in the application-groups entitlement and is usable as a folder name.
 * Otherwise files go under the home's Application Support folder, and nowhere when neither exists.
 * groupContainer() creates the container with owner-only permissions, and only for an entitled
 * group. applicationSupportFile() accepts a single plain file name and creates nothing.
 */
#include "ExtensionFixture.h"

#include <sys/stat.h>

namespace {

using calvora::ExtensionLocations;
using calvora::testing::kGroup;

class ExtensionLocationsTest : public calvora::testing::ExtensionFixture {};

TEST_F(ExtensionLocationsTest, FilesGoToTheEntitledGroupsContainerElseUnderApplicationSupport)
{
    struct Case {
        const char* what;
        std::optional<std::string> infoKey;
        std::vector<std::string> entitled;
        bool withHome;
        std::optional<std::filesystem::path> expected; // relative to the scratch folder
    };
    const std::filesystem::path inGroup = std::filesystem::path("data/group-containers") / kGroup / "accounts.json";
    const std::filesystem::path inSupport = "home/Library/Application Support/Calvora/accounts.json";
    // The container lives under the data home, so a missing home does not matter when the group
    // applies; ".." is refused even though it is entitled.
    const Case cases[] = {
        {"key and entitlement", kGroup, {"other", kGroup}, true, inGroup},
        {"key and entitlement, no home", kGroup, {kGroup}, false, inGroup},
        {"empty key", "", {kGroup}, true, inSupport},
        {"no key", std::nullopt, {kGroup}, true, inSupport},
        {"group not entitled", kGroup, {"other"}, true, inSupport},
        {"group that is no folder name", "..", {".."}, true, inSupport},
        {"no group and no home", std::nullopt, {}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        ExtensionLocations locations(identity(c.infoKey, c.entitled), directories(c.withHome));
        auto expected = c.expected ? std::optional(scratch.path() / *c.expected) : std::nullopt;
        // file() returns the full path, or nullopt when neither location is available.
        EXPECT_EQ(locations.file("accounts.json"), expected) << c.what;
    }
}

TEST_F(ExtensionLocationsTest, TheContainerIsMadeForTheUserAloneAndOnlyForAnEntitledGroup)
{
    // An unentitled group gets no container, and nothing is created on disk.
    EXPECT_FALSE(ExtensionLocations(identity(kGroup, {"other"}), directories()).groupContainer());
    EXPECT_FALSE(std::filesystem::exists(container()));

    EXPECT_EQ(locations().groupContainer(), container());
    struct stat info {};
    ASSERT_EQ(::stat(container().c_str(), &info), 0);
    // Only the owner may read, write or enter the container.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(locations().appGroupFile("focus-filter.json"), container() / "focus-filter.json");
}

TEST_F(ExtensionLocationsTest, ApplicationSupportTakesOnePlainFileNameAndCreatesNothing)
{
    auto locations = this->locations(std::nullopt);
    EXPECT_EQ(locations.applicationSupportFile("focus-filter.json"), applicationSupport() / "focus-filter.json");
    // An empty name, a parent or current-directory reference and a name with a slash are all
    // refused.
    for (const char* name : {"", "..", "a/b", "."})
        EXPECT_FALSE(locations.file(name)) << name;
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "home"));
}

} // namespace
