/*
 * Exercises the file-backed keychain, which keeps each item as one file under a root directory,
 * named from the item's service and account. It also covers the environment rules for choosing
 * that root and an in-memory keychain with scripted failures. Each operation answers a status code
 * instead of throwing: success, item not found, duplicate, parameter error or I/O error. Tests
 * work in scratch directories, so two keychains on one root see each other's items. They check
 * file modes, file names and left-over files on disk.
 */
#include "Platform/Keychain.h"

#include "tests/support/ScratchDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using calvora::testing::ScratchDirectory;
using Bytes = std::vector<std::uint8_t>;

// One service/account pair shared by the tests that need just one item.
const GenericPasswordItem kItem{"svc.example", "v1"};

// Keeps only the permission bits (mask 07777), so the file-type bits don't spoil comparisons with
// 0700 or 0600. A failed stat is reported and yields 0.
mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(FileKeychain, AddCreatesPrivateDirectoryAndItemThenReadsItBack)
{
    ScratchDirectory temp;
    FileKeychain keychain(temp / "deep" / "store");
    Bytes data{1, 2, 3, 0, 255};
    Bytes read;
    // A lookup before any add finds nothing and must not create the root or its parents.
    EXPECT_EQ(keychain.copyData(kItem, read), kKeychainItemNotFound);
    EXPECT_FALSE(fs::exists(temp / "deep")) << "a lookup creates nothing";

    ASSERT_EQ(keychain.add(kItem, data), kKeychainSuccess);
    // add creates every missing directory down to the root with mode 0700 and the item file with
    // mode 0600.
    EXPECT_EQ(modeOf(temp / "deep"), 0700u);
    EXPECT_EQ(modeOf(keychain.root()), 0700u);
    EXPECT_EQ(modeOf(keychain.itemPath(kItem)), 0600u);
    ASSERT_EQ(keychain.copyData(kItem, read), kKeychainSuccess);
    EXPECT_EQ(read, data);
    // Exactly one entry in the root after add shows that any temporary file used while writing is
    // gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(keychain.root()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(FileKeychain, SecondAddIsDuplicateAndKeepsTheFirstItem)
{
    ScratchDirectory temp;
    // Two instances on the same directory, so the duplicate check must come from the disk rather
    // than from per-object state.
    FileKeychain first(temp.path()), second(temp.path());
    ASSERT_EQ(first.add(kItem, {1}), kKeychainSuccess);
    EXPECT_EQ(second.add(kItem, {2, 2}), kKeychainDuplicateItem);
    Bytes read;
    ASSERT_EQ(second.copyData(kItem, read), kKeychainSuccess);
    EXPECT_EQ(read, Bytes{1});
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST(FileKeychain, RemoveDeletesTheItem)
{
    ScratchDirectory temp;
    FileKeychain keychain(temp.path());
    EXPECT_EQ(keychain.remove(kItem), kKeychainItemNotFound);
    ASSERT_EQ(keychain.add(kItem, {7}), kKeychainSuccess);
    EXPECT_EQ(keychain.remove(kItem), kKeychainSuccess);
    Bytes read;
    EXPECT_EQ(keychain.copyData(kItem, read), kKeychainItemNotFound);
    // After removal the name is free again, so a new add succeeds instead of answering duplicate.
    EXPECT_EQ(keychain.add(kItem, {8}), kKeychainSuccess);
}

TEST(FileKeychain, ItemNamesCannotLeaveTheStore)
{
    ScratchDirectory temp;
    FileKeychain keychain(temp / "store");
    // Each of these names would escape the store or collide if used raw: dot-dots, slashes, the
    // separating @ and empty strings. itemPath must still land directly in the root, and add must
    // succeed.
    for (GenericPasswordItem item : {GenericPasswordItem{"..", ".."}, {"../x", "/etc/passwd"}, {"a@b", "c"},
                                     {"a", "b@c"}, {"", ""}}) {
        EXPECT_EQ(keychain.itemPath(item).parent_path(), keychain.root()) << item.service;
        EXPECT_EQ(keychain.add(item, {1}), kKeychainSuccess) << item.service << " / " << item.account;
    }
    // "a@b"/"c" and "a"/"b@c" are different items.
    EXPECT_NE(keychain.itemPath({"a@b", "c"}), keychain.itemPath({"a", "b@c"}));
    // Every item landed inside store, which stays the only entry in the scratch directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

// Stored items are found again only under these exact names.
TEST(FileKeychain, ItemFileNamesAreStable)
{
    struct Case {
        GenericPasswordItem item;
        const char* fileName;
    };
    // itemPath only computes a name, so a root that does not exist is enough here.
    FileKeychain keychain("/store");
    // ASCII letters, digits, dot, underscore and hyphen stay as written. Every other byte,
    // including @, ~, space, %, NUL and bytes beyond ASCII, becomes % and two uppercase hex
    // digits. A single unescaped @ joins service and account.
    for (const auto& c : std::vector<Case>{
             {{"svc.example", "v1"}, "svc.example@v1"},
             {{"Calvora_Sync-2", "A-z.0_9"}, "Calvora_Sync-2@A-z.0_9"},
             {{"a@b", "c"}, "a%40b@c"},
             {{"..", "/etc/passwd"}, "..@%2Fetc%2Fpasswd"},
             {{"~ %+", "x:y"}, "%7E%20%25%2B@x%3Ay"},
             {{"Zo\xC3\xAB", "\xFF\xC3"}, "Zo%C3%AB@%FF%C3"},
             {{std::string("\0\n", 2), ""}, "%00%0A@"},
         })
        EXPECT_EQ(keychain.itemPath(c.item), fs::path("/store") / c.fileName) << c.fileName;
}

TEST(FileKeychain, DamagedStoreAnswersIOError)
{
    ScratchDirectory temp;
    // A plain file sits where the root should be, so creating the store fails, and add reports
    // this as an I/O error.
    std::ofstream(temp / "file") << "not a directory";
    FileKeychain onFile(temp / "file");
    EXPECT_EQ(onFile.add(kItem, {1}), kKeychainIOError);

    FileKeychain keychain(temp / "store");
    ASSERT_EQ(keychain.add(kItem, {1}), kKeychainSuccess);
    // Growing the file one byte past kMaxItemSize makes copyData refuse it. add refuses data of
    // that size up front with a parameter error.
    fs::resize_file(keychain.itemPath(kItem), FileKeychain::kMaxItemSize + 1);
    Bytes read;
    EXPECT_EQ(keychain.copyData(kItem, read), kKeychainIOError);
    EXPECT_EQ(keychain.add(kItem, Bytes(FileKeychain::kMaxItemSize + 1)), kKeychainParameterError);

    fs::remove(keychain.itemPath(kItem));
    // A directory in the item's place cannot be read as an item, which is also an I/O error, not
    // item-not-found.
    fs::create_directory(keychain.itemPath(kItem));
    EXPECT_EQ(keychain.copyData(kItem, read), kKeychainIOError);
}

// defaultRoot tries, in order, the program's own KEYCHAIN_DIR variable (named with the
// ProgramNames prefix), then an absolute XDG_DATA_HOME plus the program's keychain subpath, then
// HOME/.local/share plus that subpath. Empty or relative values fall through to the next choice.
TEST(Keychain, DefaultRootFollowsTheEnvironmentUnderTheProgramsNames)
{
    const platform::ProgramNames names{"EXAMPLE_", "example/keychain", "example-notifications"};
    EXPECT_EQ(Keychain::defaultRoot(FixedEnvironment{{"EXAMPLE_KEYCHAIN_DIR", "/k"}, {"XDG_DATA_HOME", "/x"}}, names),
              fs::path("/k"));
    EXPECT_EQ(Keychain::defaultRoot(FixedEnvironment{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, names),
              fs::path("/x/example/keychain"));
    EXPECT_EQ(Keychain::defaultRoot(FixedEnvironment{{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}}, names),
              fs::path("/h/.local/share/example/keychain"))
        << "a relative data home is ignored";
    EXPECT_EQ(Keychain::defaultRoot(FixedEnvironment{{"EXAMPLE_KEYCHAIN_DIR", ""}, {"HOME", "/h"}}, names),
              fs::path("/h/.local/share/example/keychain"));
    EXPECT_EQ(Keychain::defaultRoot(FixedEnvironment{{"OTHER_KEYCHAIN_DIR", "/k"}, {"HOME", "/h"}}, names),
              fs::path("/h/.local/share/example/keychain"))
        << "another program's variable moves nothing";
}

TEST(InMemoryKeychain, ScriptedFailuresAndCounts)
{
    InMemoryKeychain keychain;
    // failAdds makes every add answer the given code without storing anything; nullopt restores
    // normal adds.
    keychain.failAdds(-25308);
    EXPECT_EQ(keychain.add(kItem, {1}), -25308);
    EXPECT_FALSE(keychain.stored(kItem));
    keychain.failAdds(std::nullopt);
    EXPECT_EQ(keychain.add(kItem, {1}), kKeychainSuccess);
    EXPECT_EQ(keychain.add(kItem, {2}), kKeychainDuplicateItem);
    keychain.failCopies(kKeychainIOError);
    Bytes read;
    EXPECT_EQ(keychain.copyData(kItem, read), kKeychainIOError);
    // The counts include every call: one scripted failure, one success and one duplicate make
    // three adds.
    EXPECT_EQ(keychain.addCount(), 3);
    EXPECT_EQ(keychain.copyCount(), 1);
}

} // namespace
} // namespace platform
