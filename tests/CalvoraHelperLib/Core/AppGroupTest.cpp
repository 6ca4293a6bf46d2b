/*
 * Checks how AppGroup turns a program's application-groups entitlement into a group identifier,
 * and then into a file location inside that group's container under the data home. The helpers
 * build a ProgramIdentity with only that entitlement and a UserDirectories with only dataHome, so
 * each case changes one input. The fileURL cases also check a side effect: the container directory
 * is created when a location is returned, and nothing is created when the group or the file name
 * is refused.
 */
#include "CalvoraHelperLib/Core/AppGroup.h"

#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using platform::ProgramIdentity;
using platform::PropertyValue;

// Entitlement key under which AppGroup looks for the list of group identifiers; the helper and the
// table test both write to it.
constexpr const char* kGroups = "com.apple.security.application-groups";

ProgramIdentity withGroups(PropertyValue groups)
{
    ProgramIdentity identity;
    identity.entitlements[kGroups] = std::move(groups);
    return identity;
}

platform::UserDirectories dataHome(const std::filesystem::path& path)
{
    platform::UserDirectories directories;
    directories.dataHome = path;
    return directories;
}

TEST(AppGroup, IdentifierIsTheFirstEntryOfAListOfTexts)
{
    struct Case {
        const char* name;
        std::optional<PropertyValue> entitlement;
        std::optional<std::string> expected;
    };
    // Only a non-empty array whose entries are all texts yields an identifier, and it is the first
    // entry; a bare text, an empty array, a mixed array or a missing key each give nullopt.
    const Case cases[] = {
        {"two groups", PropertyValue(PropertyValue::Array{"T.group.one", "T.group.two"}), "T.group.one"},
        {"one group", PropertyValue(PropertyValue::Array{"7QX2R5TLW8.group.com.duzozozizu.calvora"}),
         "7QX2R5TLW8.group.com.duzozozizu.calvora"},
        {"empty list", PropertyValue(PropertyValue::Array{}), std::nullopt},
        {"a text, not a list", PropertyValue("T.group.one"), std::nullopt},
        {"a list holding a number", PropertyValue(PropertyValue::Array{"T.group.one", 3}), std::nullopt},
        {"no entitlement", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ProgramIdentity identity;
        if (c.entitlement)
            identity.entitlements[kGroups] = *c.entitlement;
        EXPECT_EQ(AppGroup::identifier(identity), c.expected) << c.name;
    }
}

TEST(AppGroup, FileURLIsDirectlyInsideTheContainerWhichIsMadeWhenMissing)
{
    calvora::testing::ScratchDirectory scratch;
    const auto data = scratch / "data";
    auto identity = withGroups(PropertyValue::Array{"T.group.calvora"});
    // The expected path is dataHome, then group-containers, then the identifier, then the name,
    // with no folders in between.
    EXPECT_EQ(AppGroup::fileURL("focus-filter.json", identity, dataHome(data)),
              data / "group-containers/T.group.calvora/focus-filter.json");
    EXPECT_TRUE(std::filesystem::is_directory(data / "group-containers/T.group.calvora"));
    EXPECT_EQ(AppGroup::fileURL("focus-filter.json", ProgramIdentity{}, dataHome(data)), std::nullopt)
        << "no group, no location";
    EXPECT_EQ(AppGroup::fileURL("focus-filter.json", identity, platform::UserDirectories{}), std::nullopt)
        << "no data directory, no container";
    // A plain file at the data home path makes directory creation fail, and that failure must come
    // back as nullopt rather than a path.
    scratch.write("blocked", "a file where the data home should be");
    EXPECT_EQ(AppGroup::fileURL("focus-filter.json", identity, dataHome(scratch / "blocked")), std::nullopt)
        << "no container can be made";
}

TEST(AppGroup, IdentifiersAndNamesThatCouldLeaveTheirFolderGiveNothing)
{
    calvora::testing::ScratchDirectory scratch;
    const auto data = scratch / "data";
    // The refused identifiers are empty, a dot name, contain a separator, are absolute, or embed a
    // NUL byte; the three-character string constructor keeps the NUL that a plain literal would
    // cut off.
    for (const std::string& group : std::vector<std::string>{"", ".", "..", "../escape", "a/b", "/abs", std::string("a\0b", 3)}) {
        auto identity = withGroups(PropertyValue::Array{group});
        EXPECT_EQ(AppGroup::fileURL("focus-filter.json", identity, dataHome(data)), std::nullopt) << group;
    }
    EXPECT_FALSE(std::filesystem::exists(data)) << "nothing is made for a refused group";
    auto identity = withGroups(PropertyValue::Array{"T.group"});
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "../x.json", "sub/x.json", std::string("x\0y", 3)})
        EXPECT_EQ(AppGroup::fileURL(name, identity, dataHome(data)), std::nullopt) << name;
    EXPECT_TRUE(AppGroup::fileURL("a..b.json", withGroups(PropertyValue::Array{"T..group"}), dataHome(data)))
        << "dots inside a name stay inside the folder";
}

} // namespace
} // namespace calvora
