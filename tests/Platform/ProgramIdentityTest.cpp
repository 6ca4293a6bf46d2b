/*
 * Tests how a program's identity is loaded: bundle identifier, bundle path, an info dictionary and
 * entitlements. load reads a JSON file named after the executable plus .identity.json, or the file
 * named by the program's IDENTITY_FILE variable. Environment variables under the program's prefix
 * then override single fields. A malformed or unreadable file leaves the identity empty instead of
 * failing, and parsing copes with very deep nesting.
 */
#include "Platform/ProgramIdentity.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

using platform::FixedEnvironment;
using platform::ProgramIdentity;
using platform::PropertyValue;

namespace {

// The entitlement key under which the application groups are held as an array of strings.
constexpr const char* kGroups = "com.apple.security.application-groups";
// The names of a program other than ours: the identity honours the variables
// of the program it is given.
const platform::ProgramNames kNames{"EXAMPLE_", "example/keychain", "example-notifications"};

TEST(ProgramIdentity, ReadsTheIdentityFileBesideTheExecutable)
{
    calvora::testing::ScratchDirectory dir;
    dir.write("CalvoraHelper.identity.json", R"({
        "bundleIdentifier": "com.example.helper",
        "bundlePath": "/apps/calvora.desktop",
        "info": {"AppGroupIdentifier": "group.example", "Count": 3},
        "entitlements": {"com.apple.security.application-groups": ["T.group.one", "T.group.two"]}
    })");
    // The file is found from the executable path by appending .identity.json to the executable's
    // file name.
    auto identity = ProgramIdentity::load(FixedEnvironment{}, dir / "CalvoraHelper", kNames);

    EXPECT_EQ(identity.bundleIdentifier, "com.example.helper");
    EXPECT_EQ(identity.bundlePath, "/apps/calvora.desktop");
    EXPECT_EQ(identity.infoString("AppGroupIdentifier"), "group.example");
    EXPECT_EQ(identity.infoString("Count"), std::nullopt) << "a number is not a text";
    ASSERT_NE(identity.infoValue("Count"), nullptr);
    EXPECT_EQ(*identity.infoValue("Count")->intValue(), 3);
    EXPECT_EQ(identity.infoValue("Missing"), nullptr);
    ASSERT_NE(identity.entitlement(kGroups), nullptr);
    EXPECT_EQ(identity.entitlement(kGroups)->stringArray(),
              (std::vector<std::string>{"T.group.one", "T.group.two"}));
}

TEST(ProgramIdentity, EnvironmentOverridesTheFile)
{
    calvora::testing::ScratchDirectory dir;
    auto file = dir.write("elsewhere.json", R"({"bundleIdentifier": "from.file",
        "entitlements": {"com.apple.security.application-groups": ["file.group"]}})");
    // Every field is set both in the file and in the environment, and the environment wins; the
    // group list is split at commas. The executable path points at nothing, so only the
    // IDENTITY_FILE variable finds the file.
    FixedEnvironment environment{{"EXAMPLE_IDENTITY_FILE", file.string()},
                                 {"EXAMPLE_BUNDLE_IDENTIFIER", "from.env"},
                                 {"EXAMPLE_BUNDLE_PATH", "/x/calvora.desktop"},
                                 {"EXAMPLE_APP_GROUPS", "A.group,B.group"},
                                 {"EXAMPLE_APP_GROUP_IDENTIFIER", "group.ext"}};
    auto identity = ProgramIdentity::load(environment, dir / "NotThere", kNames);

    EXPECT_EQ(identity.bundleIdentifier, "from.env");
    EXPECT_EQ(identity.bundlePath, "/x/calvora.desktop");
    EXPECT_EQ(identity.entitlement(kGroups)->stringArray(), (std::vector<std::string>{"A.group", "B.group"}));
    EXPECT_EQ(identity.infoString("AppGroupIdentifier"), "group.ext");
}

TEST(ProgramIdentity, EmptyGroupVariableIsAnEmptyList)
{
    // An empty group variable still defines the entitlement, as an empty array, rather than
    // leaving it absent. With no executable path given, no file is read.
    auto identity = ProgramIdentity::load(FixedEnvironment{{"EXAMPLE_APP_GROUPS", ""}}, std::nullopt, kNames);
    ASSERT_NE(identity.entitlement(kGroups), nullptr);
    EXPECT_EQ(identity.entitlement(kGroups)->stringArray(), std::vector<std::string>{});
}

TEST(ProgramIdentity, MalformedFilesLeaveTheIdentityEmpty)
{
    // Empty text, non-JSON, a non-object document, and documents with wrongly typed members such
    // as a numeric bundleIdentifier or a null in the group array each leave the identity empty.
    for (const char* text : {"", "not json", "[1,2]", "\"text\"", R"({"bundleIdentifier": 7, "info": []})",
                             R"({"entitlements": {"com.apple.security.application-groups": ["a", null]}})"}) {
        calvora::testing::ScratchDirectory dir;
        dir.write("P.identity.json", text);
        auto identity = ProgramIdentity::load(FixedEnvironment{}, dir / "P", kNames);
        EXPECT_EQ(identity.bundleIdentifier, std::nullopt) << text;
        EXPECT_TRUE(identity.info.empty()) << text;
        EXPECT_EQ(identity.entitlement(kGroups), nullptr) << text;
    }
}

TEST(ProgramIdentity, ADirectoryOrMissingFileIsIgnored)
{
    calvora::testing::ScratchDirectory dir;
    // A directory at the identity file's path is skipped, just like a missing file.
    std::filesystem::create_directories(dir / "P.identity.json");
    EXPECT_EQ(ProgramIdentity::load(FixedEnvironment{}, dir / "P", kNames).bundleIdentifier, std::nullopt);
    EXPECT_EQ(ProgramIdentity::load(FixedEnvironment{}, dir / "Q", kNames).bundleIdentifier, std::nullopt);
}

} // namespace

namespace {

TEST(ProgramIdentity, DeeplyNestedFilesAreReadWithoutExhaustingTheStack)
{
    const size_t depth = 400000; // within the file size limit
    ProgramIdentity identity;
    // 400000 nested brackets under info.deep: parsing carries on past them to the following key,
    // and only the deep value itself is dropped.
    identity.applyFileText(R"({"bundleIdentifier":"id","info":{"deep":)" + std::string(depth, '[')
                           + std::string(depth, ']') + R"(,"AppGroupIdentifier":"g"}})");
    EXPECT_EQ(identity.bundleIdentifier, "id");
    EXPECT_EQ(identity.infoString("AppGroupIdentifier"), "g");
    EXPECT_EQ(identity.infoValue("deep"), nullptr) << "nested too deeply to keep";
}

} // namespace
