/*
 * Tests two notification centers. A local center queues each posting onto a TestLoop and delivers
 * it to the observers of that name. A folder center makes each posting a file in a shared folder,
 * and its watcher thread reports the file back through the loop. Folder centers are tested with
 * several instances on one folder, with files made by hand, with refused names and folders, and
 * with folders that fail and raise warnings. Their deliveries arrive asynchronously, so they are
 * awaited with runUntil.
 */
#include "Platform/DistributedNotificationCenter.h"
#include "tests/support/ScratchDirectory.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::FolderNotificationCenter;
using platform::LocalNotificationCenter;
using platform::TestLoop;

constexpr const char* kName = "com.duzozozizu.calvora.focusFilterChanged";

// The folder center's watcher is a real thread reading real inotify events:
// run the loop until the condition holds, giving up after thirty seconds (a
// guard against a hang, not a speed limit).
template <typename Condition>
bool runUntil(TestLoop& loop, Condition condition)
{
    // Checks the condition every 2 ms, running the loop between checks. It returns false once 30
    // seconds have passed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        loop.runUntilIdle();
    }
    return true;
}

TEST(LocalNotificationCenter, DeliversEachPostingOnTheLoopToObserversOfThatName)
{
    TestLoop loop;
    LocalNotificationCenter center(loop);
    int calls = 0, others = 0;
    center.addObserver(kName, [&] { ++calls; });
    center.addObserver("other", [&] { ++others; });
    center.post(kName);
    center.post(kName);
    // post never calls observers directly; both deliveries wait for the loop.
    EXPECT_EQ(calls, 0) << "delivered through the loop";
    loop.runUntilIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(others, 0);
    // posted() keeps every posting in order, duplicates included.
    EXPECT_EQ(center.posted(), (std::vector<std::string>{kName, kName}));
}

TEST(LocalNotificationCenter, RemovedObserversAndDestroyedCentersDeliverNothing)
{
    TestLoop loop;
    int calls = 0;
    {
        LocalNotificationCenter center(loop);
        auto id = center.addObserver(kName, [&] { ++calls; });
        center.post(kName);
        // Removing the observer cancels a delivery that was already queued. Destroying the center
        // cancels the second delivery, so calls stays 0.
        center.removeObserver(id);
        loop.runUntilIdle();
        center.addObserver(kName, [&] { ++calls; });
        center.post(kName);
    }
    loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST(FolderNotificationCenter, PostingFromAnotherCenterReachesEveryObserver)
{
    calvora::testing::ScratchDirectory dir;
    auto folder = dir / "notifications";
    TestLoop loop;
    // Three centers on one folder. The posting center has no observers of its own.
    FolderNotificationCenter observing(loop, folder), alsoObserving(loop, folder), posting(loop, folder);
    int first = 0, second = 0, unrelated = 0;
    observing.addObserver(kName, [&] { ++first; });
    observing.addObserver("unrelated", [&] { ++unrelated; });
    alsoObserving.addObserver(kName, [&] { ++second; });

    ASSERT_TRUE(posting.post(kName));
    ASSERT_TRUE(posting.post(kName));
    // Two postings give two deliveries to each observer; they are not merged.
    EXPECT_TRUE(runUntil(loop, [&] { return first == 2 && second == 2; })) << first << " " << second;
    EXPECT_EQ(unrelated, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "postings leave no files behind";

    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The folder the center makes is for its owner alone: mode 0700.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(FolderNotificationCenter, AFileCreatedByAnyProgramCountsAsAPosting)
{
    calvora::testing::ScratchDirectory dir;
    TestLoop loop;
    FolderNotificationCenter center(loop, dir / "n");
    int calls = 0;
    center.addObserver(kName, [&] { ++calls; });
    // A file named after the notification, then "@" and any text, triggers that notification's
    // observers.
    std::ofstream(dir / "n" / (std::string(kName) + "@from-another-program")).put('x');
    EXPECT_TRUE(runUntil(loop, [&] { return calls == 1; }));
}

TEST(FolderNotificationCenter, RefusesBadNamesAndFoldersOthersCouldWrite)
{
    calvora::testing::ScratchDirectory dir;
    TestLoop loop;
    FolderNotificationCenter good(loop, dir / "n");
    // Empty names, "..", and names containing "/" or "@" are refused, as is a 201-character name.
    for (const char* name : {"", "..", "a/b", "a@b"})
        EXPECT_FALSE(good.post(name)) << name;
    EXPECT_FALSE(good.post(std::string(201, 'x')));

    std::filesystem::create_directory(dir / "open");
    // A folder its group can write to (0770) is refused.
    std::filesystem::permissions(dir / "open", std::filesystem::perms::owner_all | std::filesystem::perms::group_all);
    EXPECT_FALSE(FolderNotificationCenter(loop, dir / "open").post(kName));

    // A symlink to a good folder is refused, and so is a folder whose parent is missing.
    std::filesystem::create_directory_symlink(dir / "n", dir / "link");
    EXPECT_FALSE(FolderNotificationCenter(loop, dir / "link").post(kName));
    EXPECT_FALSE(FolderNotificationCenter(loop, dir / "missing-parent" / "n").post(kName));
}

// How many descriptors the process has open.
size_t openDescriptors()
{
    // Counts the entries of /proc/self/fd. The iterator's own descriptor is counted every time, so
    // two counts still compare like with like.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(FolderNotificationCenter, AnUnusableFolderIsWarnedAboutAndRetriedOnTheNextPosting)
{
    calvora::testing::ScratchDirectory dir;
    auto folder = dir / "n";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    TestLoop loop;
    FolderNotificationCenter center(loop, folder);
    std::vector<std::string> warnings;
    center.setWarningHandler([&](const std::string& message) { warnings.push_back(message); });
    int calls = 0;
    center.addObserver(kName, [&] { ++calls; });
    ASSERT_EQ(warnings.size(), 1u);
    // A 0755 folder disables the center at the first addObserver, with a warning that names the
    // folder and its mode.
    EXPECT_EQ(warnings[0], "Distributed notifications are off: " + folder.string() + " has mode 0755 instead of 0700");

    std::filesystem::permissions(folder, std::filesystem::perms(0700)); // the user mends it
    ASSERT_TRUE(center.post(kName));
    // Once the folder is mended, the posting itself restarts the watch, and no further warning is
    // raised.
    EXPECT_TRUE(runUntil(loop, [&] { return calls == 1; })) << "the posting started the watch again";
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(FolderNotificationCenter, EachFailedAttemptWarnsNamingTheFolderAndKeepsNoDescriptor)
{
    calvora::testing::ScratchDirectory dir;
    TestLoop loop;
    auto file = dir.write("a-file", "");
    struct Case {
        std::filesystem::path folder;
        std::string problem;
    };
    const Case cases[] = {
        {dir / "missing" / "n", "cannot be created: No such file or directory"},
        {file, "is not a folder"},
    };
    for (const auto& c : cases) {
        FolderNotificationCenter center(loop, c.folder);
        std::vector<std::string> warnings;
        center.setWarningHandler([&](const std::string& message) { warnings.push_back(message); });
        size_t before = openDescriptors();
        center.addObserver(kName, [] {});
        center.addObserver("another", [] {});
        EXPECT_FALSE(center.post(kName));
        EXPECT_EQ(openDescriptors(), before) << c.folder;
        // Each of the two addObserver calls and the post tries again and warns, giving three
        // warnings, and no attempt leaves a descriptor open.
        EXPECT_EQ(warnings, std::vector<std::string>(3, "Distributed notifications are off: " + c.folder.string() + " " + c.problem));
    }
}

TEST(FolderNotificationCenter, UserFolderIsTheProgramsFolderPreferablyInTheRuntimeDirectory)
{
    const platform::ProgramNames names{"EXAMPLE_", "example/keychain", "example-notifications"};
    platform::UserDirectories directories;
    // Without a runtime directory the folder is in /tmp, with the user id appended so users do not
    // share it.
    EXPECT_EQ(FolderNotificationCenter::userFolder(directories, names),
              std::filesystem::path("/tmp") / ("example-notifications-" + std::to_string(::getuid())));
    directories.runtimeDir = "/run/user/1000";
    // With a runtime directory the plain folder name is used inside it.
    EXPECT_EQ(FolderNotificationCenter::userFolder(directories, names), "/run/user/1000/example-notifications");
}

} // namespace
