/*
 * Tests CacheKey, which gets a 32-byte symmetric file key from a keychain item, creates and stores
 * one on first use, and then keeps it in the process. Most cases use InMemoryKeychain, whose
 * counters and hooks show how many adds and copies happen, let the test plant a rival item just
 * before an add, or make adds fail. The last case races two child processes through a
 * FileKeychain. The test binary reruns itself with a filter that selects only the disabled child
 * test, reads the key the child prints through a pipe, and compares it with the key a later lookup
 * returns.
 */
#include "CalvoraHelperLib/Core/CacheKey.h"

#include "tests/support/ScratchDirectory.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace calvora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::InMemoryKeychain;
using platform::SymmetricKey;

// Copies the key's bytes so they can be compared with what the keychain stores.
Bytes raw(const SymmetricKey& key) { return Bytes(key.rawBytes().begin(), key.rawBytes().end()); }

TEST(CacheKey, ItemNameIsTheProductsKeychainEntry)
{
    EXPECT_EQ(CacheKey::item().service, "hqy.buxpbxrjjh.zuclwen.cjqtdypack");
    EXPECT_EQ(CacheKey::item().account, "v1");
}

TEST(CacheKey, CreatedOnFirstUseThenRemembered)
{
    InMemoryKeychain keychain;
    CacheKey cacheKey(keychain);
    auto first = cacheKey.fileKey();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value().byteCount(), 32u);
    EXPECT_EQ(keychain.stored(CacheKey::item()), raw(first.value()));
    EXPECT_EQ(keychain.addCount(), 1);

    // The copy count is taken before removal: the second fileKey must not read the keychain again,
    // so the count must not change.
    int copies = keychain.copyCount();
    keychain.remove(CacheKey::item()); // the item goes away; the process keeps its key
    auto second = cacheKey.fileKey();
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value(), first.value());
    EXPECT_EQ(keychain.copyCount(), copies);
    EXPECT_EQ(keychain.addCount(), 1);
}

TEST(CacheKey, UsesAnExistingItem)
{
    InMemoryKeychain keychain;
    keychain.store(CacheKey::item(), Bytes(32, 0x5a));
    CacheKey cacheKey(keychain);
    EXPECT_EQ(raw(cacheKey.fileKey().value()), Bytes(32, 0x5a));
    EXPECT_EQ(keychain.addCount(), 0);
}

TEST(CacheKey, LoserOfACreationRaceUsesTheWinnersKey)
{
    InMemoryKeychain keychain;
    // The hook stores a rival item just before CacheKey adds its own, so the add collides;
    // CacheKey must then adopt the stored 0x77 key and must not overwrite it.
    keychain.beforeAdd([&] { keychain.store(CacheKey::item(), Bytes(32, 0x77)); });
    CacheKey cacheKey(keychain);
    EXPECT_EQ(raw(cacheKey.fileKey().value()), Bytes(32, 0x77));
    EXPECT_EQ(keychain.stored(CacheKey::item()), Bytes(32, 0x77));
}

TEST(CacheKey, WrongLengthItemFailsWithDuplicateStatusUntilRepaired)
{
    // Every length except 32 is rejected. Two attempts show the failure is not remembered, and the
    // final 32-byte store shows the same CacheKey recovers once the item is repaired.
    for (size_t length : {0u, 16u, 31u, 33u, 64u}) {
        InMemoryKeychain keychain;
        keychain.store(CacheKey::item(), Bytes(length, 1));
        CacheKey cacheKey(keychain);
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto key = cacheKey.fileKey();
            ASSERT_FALSE(key) << length;
            EXPECT_EQ(key.error(), SecretFileError::keyUnavailable(platform::kKeychainDuplicateItem));
        }
        EXPECT_EQ(keychain.stored(CacheKey::item()), Bytes(length, 1)) << "the damaged item is left alone";
        keychain.store(CacheKey::item(), Bytes(32, 2));
        EXPECT_EQ(raw(cacheKey.fileKey().value()), Bytes(32, 2));
    }
}

TEST(CacheKey, RefusedAddIsReportedWithItsStatusAndRetried)
{
    InMemoryKeychain keychain;
    // The status passed here is the one the error must carry. Clearing it lets the second call
    // succeed, and an add count of two shows the failed add is tried again.
    keychain.failAdds(-25308);
    CacheKey cacheKey(keychain);
    EXPECT_EQ(cacheKey.fileKey().error(), SecretFileError::keyUnavailable(-25308));
    keychain.failAdds(std::nullopt);
    EXPECT_TRUE(cacheKey.fileKey());
    EXPECT_EQ(keychain.addCount(), 2);
}

TEST(CacheKey, ThreadsOfOneProcessCreateOneKey)
{
    InMemoryKeychain keychain;
    CacheKey cacheKey(keychain);
    // Eight threads call fileKey at once on one CacheKey; a single add and equal keys show that
    // creation happens once within the process.
    std::vector<Bytes> keys(8);
    std::vector<std::thread> threads;
    for (auto& key : keys)
        threads.emplace_back([&cacheKey, &key] { key = raw(cacheKey.fileKey().value()); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(keychain.addCount(), 1);
    for (const auto& key : keys)
        EXPECT_EQ(key, keys.front());
}

// Runs only as the child of the test below: looks up the key in the file
// keychain named by CALVORA_CACHE_KEY_ROOT and prints it on standard output.
TEST(CacheKeyChild, DISABLED_PrintKey)
{
    const char* root = std::getenv("CALVORA_CACHE_KEY_ROOT");
    ASSERT_TRUE(root);
    platform::FileKeychain keychain(root);
    CacheKey cacheKey(keychain);
    auto key = cacheKey.fileKey();
    ASSERT_TRUE(key);
    std::printf("KEY ");
    for (auto byte : key.value().rawBytes())
        std::printf("%02x", byte);
    std::printf("\n");
}

struct Child {
    pid_t pid;
    int output;
};

Child startChild(const std::string& root)
{
    // Index 1 is the write end and becomes the child's standard output; the child closes its copy
    // of the read end.
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // The child gets the keychain root plus a copy of this process's environment.
    std::vector<std::string> environment{"CALVORA_CACHE_KEY_ROOT=" + root};
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // /proc/self/exe is the running test binary on Linux, so the child runs this same executable,
    // limited to the disabled PrintKey test.
    std::string self = "/proc/self/exe", filter = "--gtest_filter=CacheKeyChild.DISABLED_PrintKey",
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

std::string finishChild(const Child& child)
{
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = ::read(child.output, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(count));
    ::close(child.output);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    auto at = output.find("KEY ");
    // The key is 32 bytes, printed as 64 hex digits after the KEY marker; a missing marker yields
    // an empty text, which then fails the size check.
    return at == std::string::npos ? "" : output.substr(at + 4, 64);
}

TEST(CacheKey, TwoProcessesStartingTogetherShareOneKey)
{
    for (int round = 0; round < 3; ++round) {
        testing::ScratchDirectory temp;
        std::string root = (temp / "keychain").string();
        // Both children start before either is awaited, so they can race to create the item; three
        // rounds in fresh directories give the race more chances to happen.
        Child first = startChild(root), second = startChild(root);
        std::string firstKey = finishChild(first), secondKey = finishChild(second);
        ASSERT_EQ(firstKey.size(), 64u);
        EXPECT_EQ(firstKey, secondKey);

        platform::FileKeychain keychain(root);
        CacheKey cacheKey(keychain);
        std::string ours;
        auto key = cacheKey.fileKey();
        ASSERT_TRUE(key);
        for (auto byte : key.value().rawBytes()) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            ours += hex;
        }
        EXPECT_EQ(ours, firstKey) << "a later process reuses the stored key";
    }
}

} // namespace
} // namespace calvora
