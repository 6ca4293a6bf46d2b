/*
 * Checks that the names from calvora::productNames() steer where the platform layer looks.
 * ProgramIdentity falls back to CALVORA_* variables when its identity file is missing, Keychain
 * picks its root from CALVORA_KEYCHAIN_DIR or XDG_DATA_HOME, and the notification folder sits
 * under the runtime directory. Each lookup gets the same names object and reads a FixedEnvironment
 * rather than the process environment.
 */
#include "CalvoraHelperLib/Core/ProductNames.h"
#include "Platform/DistributedNotificationCenter.h"
#include "Platform/Keychain.h"
#include "Platform/ProgramIdentity.h"

#include <gtest/gtest.h>

namespace {

using platform::FixedEnvironment;

// The variables and folders the README documents and the host sets: the
// programs must keep honouring exactly these.
TEST(ProductNames, ThePlatformHonoursTheDocumentedVariablesAndFolders)
{
    const auto names = calvora::productNames();

    // The identity file path does not exist, so every field checked below has to come from the
    // environment variables.
    auto identity = platform::ProgramIdentity::load(
        FixedEnvironment{{"CALVORA_IDENTITY_FILE", "/nonexistent/identity.json"},
                         {"CALVORA_BUNDLE_IDENTIFIER", "id.from.env"},
                         {"CALVORA_BUNDLE_PATH", "/apps/calvora.desktop"},
                         {"CALVORA_APP_GROUPS", "T.group.one"},
                         {"CALVORA_APP_GROUP_IDENTIFIER", "T.group.info"}},
        std::nullopt, names);
    EXPECT_EQ(identity.bundleIdentifier, "id.from.env");
    EXPECT_EQ(identity.bundlePath, "/apps/calvora.desktop");
    ASSERT_NE(identity.entitlement("com.apple.security.application-groups"), nullptr);
    EXPECT_EQ(identity.entitlement("com.apple.security.application-groups")->stringArray(),
              std::vector<std::string>{"T.group.one"});
    EXPECT_EQ(identity.infoString("AppGroupIdentifier"), "T.group.info");

    EXPECT_EQ(platform::Keychain::defaultRoot(FixedEnvironment{{"CALVORA_KEYCHAIN_DIR", "/k"}}, names), "/k");
    // With no CALVORA_KEYCHAIN_DIR, XDG_DATA_HOME takes precedence over HOME and gets
    // calvora/keychain appended.
    EXPECT_EQ(platform::Keychain::defaultRoot(FixedEnvironment{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, names),
              "/x/calvora/keychain");

    platform::UserDirectories directories;
    directories.runtimeDir = "/run/user/1000";
    EXPECT_EQ(platform::FolderNotificationCenter::userFolder(directories, names),
              "/run/user/1000/calvora-notifications");
}

} // namespace
