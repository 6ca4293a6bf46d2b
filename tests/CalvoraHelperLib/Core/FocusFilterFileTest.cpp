/*
 * Tests reading the focus-filter file: parsing takes each key only when its value has the expected
 * kind, the location is an app-group container, a legacy folder under home, or a demo folder, and
 * reading accepts only a regular file inside that folder under a size bound. Location and read
 * take the environment, user directories and program identity, which each fixture builds and
 * changes per step.
 */
#include "CalvoraHelperLib/Core/FocusFilterFile.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace calvora {
namespace {

using FocusFilterFile::Choice;
using platform::FixedEnvironment;
using platform::ProgramIdentity;
using platform::PropertyValue;
using platform::UserDirectories;

TEST(FocusFilterFile, ParseTakesEachKeyOnlyWithItsKind)
{
    struct Case {
        const char* text;
        std::optional<Choice> expected;
    };
    // Extra keys are ignored and list order and duplicates kept; one non-string empties that list;
    // a value of the wrong kind gives that key's default; anything that is not a JSON object,
    // cut-off or empty text included, gives no choice.
    const Case cases[] = {
        {R"({"activeAccounts":["a1","a2","a1"],"activeCalendars":["a1|primary","loose"],"preventAccess":true,
             "isFilterActive":false,"timestamp":5})",
         Choice{{"a1", "a2", "a1"}, {"a1|primary", "loose"}, true}},
        {R"({"activeAccounts":["a1",3],"activeCalendars":["a1|c"],"preventAccess":true})",
         Choice{{}, {"a1|c"}, true}},
        {R"({"activeAccounts":"a1","activeCalendars":{"a":1},"preventAccess":1})", Choice{}},
        {R"({"preventAccess":"true","activeAccounts":[null]})", Choice{}},
        {R"({})", Choice{}},
        {R"([{"activeAccounts":["a1"]}])", std::nullopt},
        {R"("text")", std::nullopt},
        {R"(null)", std::nullopt},
        {R"({"activeAccounts":["a1"])", std::nullopt},
        {"", std::nullopt},
        {"\xff\xfe{}", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FocusFilterFile::parse(c.text), c.expected) << c.text;
}

class FocusFilterLocationTest : public ::testing::Test {
protected:
    FocusFilterLocationTest()
    {
        directories.home = home;
        directories.dataHome = home / ".local/share";
    }
    std::optional<std::filesystem::path> location() const
    {
        return FocusFilterFile::location({environment, directories, identity});
    }
    void setGroup(const char* group)
    {
        // The first application group in the entitlements names the container folder.
        identity.entitlements["com.apple.security.application-groups"] = PropertyValue(PropertyValue::Array{group});
    }

    testing::ScratchDirectory scratch; // the group's container is made there
    const std::filesystem::path home = scratch / "u";
    FixedEnvironment environment;
    UserDirectories directories;
    ProgramIdentity identity;
};

TEST_F(FocusFilterLocationTest, GroupContainerElseLegacyFolder)
{
    EXPECT_EQ(location(), home / "Library/Application Support/Calvora/focus-filter.json");
    setGroup("T.group.com.duzozozizu.calvora");
    EXPECT_EQ(location(),
              home / ".local/share/group-containers/T.group.com.duzozozizu.calvora/focus-filter.json");
    // "..", as a folder name, would leave group-containers, so the legacy folder is used instead.
    setGroup("..");
    EXPECT_EQ(location(), home / "Library/Application Support/Calvora/focus-filter.json")
        << "a group that would leave its folder has no container";
    // Without a home folder no location is found at all.
    directories.home.reset();
    EXPECT_EQ(location(), std::nullopt);
}

TEST_F(FocusFilterLocationTest, DemoModeNeverLooksInTheGroup)
{
    setGroup("T.group");
    environment.set("KELVO_TRESK_DEMO", "true");
    EXPECT_EQ(location()->parent_path().filename(), "T.group") << "only \"1\" turns demo mode on";

    environment.set("KELVO_TRESK_DEMO", "1");
    EXPECT_EQ(location(), home / "Library/Application Support/Calvora-demo/focus-filter.json");
    // An empty data folder counts as unset and falls back to the demo folder under home; a
    // non-empty one is used as given, spaces included.
    environment.set("CALVORA_USER_DATA_DIR", "");
    EXPECT_EQ(location(), home / "Library/Application Support/Calvora-demo/focus-filter.json");
    environment.set("CALVORA_USER_DATA_DIR", "/tmp/demo data");
    EXPECT_EQ(location(), std::filesystem::path("/tmp/demo data/focus-filter.json"));
    environment.unset("CALVORA_USER_DATA_DIR");
    directories.home.reset();
    EXPECT_EQ(location(), std::nullopt);
}

class FocusFilterReadTest : public ::testing::Test {
protected:
    std::optional<Choice> read() const { return FocusFilterFile::read({environment, directories, identity}); }

    testing::ScratchDirectory dir;
    // Demo mode with the data folder set makes the file dir/demo/focus-filter.json.
    FixedEnvironment environment{{"KELVO_TRESK_DEMO", "1"}, {"CALVORA_USER_DATA_DIR", (dir / "demo").string()}};
    UserDirectories directories;
    ProgramIdentity identity;
};

TEST_F(FocusFilterReadTest, ReadsTheFileInTheNamedFolder)
{
    EXPECT_EQ(read(), std::nullopt) << "no file";
    dir.write("demo/focus-filter.json", R"({"activeAccounts":["a1"]})");
    EXPECT_EQ(read(), (Choice{{"a1"}, {}, false}));
}

TEST_F(FocusFilterReadTest, OnlyARegularFileInsideTheFolderIsRead)
{
    auto outside = dir.write("secret/focus-filter.json", R"({"activeAccounts":["outside"]})");
    std::filesystem::create_directories(dir / "demo");
    // The link itself sits at the expected path, but its target lies outside the folder.
    std::filesystem::create_symlink(outside, dir / "demo/focus-filter.json");
    EXPECT_EQ(read(), std::nullopt) << "a link out of the folder is not followed";

    std::filesystem::remove(dir / "demo/focus-filter.json");
    // Opening a FIFO for reading blocks until a writer opens it, so a read that opened it would
    // hang the test.
    ASSERT_EQ(::mkfifo((dir / "demo/focus-filter.json").c_str(), 0600), 0);
    EXPECT_EQ(read(), std::nullopt) << "a FIFO is not read (and does not block)";

    std::filesystem::remove(dir / "demo/focus-filter.json");
    std::filesystem::create_directory(dir / "demo/focus-filter.json");
    EXPECT_EQ(read(), std::nullopt);
}

TEST_F(FocusFilterReadTest, HugeFilesAreNotRead)
{
    // The padding alone is kMaxFileSize bytes, so the whole file is over the bound.
    std::string huge = R"({"activeAccounts":["a1"],"pad":")" + std::string(FocusFilterFile::kMaxFileSize, 'x') + "\"}";
    dir.write("demo/focus-filter.json", huge);
    EXPECT_EQ(read(), std::nullopt);
}

} // namespace
} // namespace calvora
