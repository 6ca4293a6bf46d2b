/*
 * Exercises SecretFile, which seals bytes into a file that starts with a fixed header and opens it
 * again with a key taken from a KeySource callback. The fixture wires an in-memory keychain into a
 * CacheKey and hands SecretFile::keychainKey of it to the read and write helpers, so tests can
 * count, plant or damage keychain items. The cases cover round trips, file mode and leftover
 * files, binding to the file name, plain files that pass through unchanged, tampering, wrong keys
 * and failing paths. A read result is an error, a nullopt for an absent file, or the bytes.
 */
#include "CalvoraHelperLib/Core/SecretFile.h"

#include "tests/support/ScratchDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace calvora {
namespace {

namespace fs = std::filesystem;
using Bytes = SecretFile::Bytes;
using testing::ScratchDirectory;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// fileBytes and putFile read and write raw bytes without SecretFile, so tests can inspect or plant
// file content directly.
Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void putFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

class SecretFileTest : public ::testing::Test {
protected:
    ScratchDirectory temp;
    platform::InMemoryKeychain keychain;
    // Members are built in declaration order, so keychain must stay above cacheKey, which is
    // constructed from it, and cacheKey above key.
    CacheKey cacheKey{keychain};
    SecretFile::KeySource key = SecretFile::keychainKey(cacheKey);

    SecretFileResult<std::optional<Bytes>> read(const fs::path& path) { return SecretFile::read(path, key); }
    std::optional<SecretFileError> write(const Bytes& bytes, const fs::path& path)
    {
        return SecretFile::write(bytes, path, key);
    }
};

TEST_F(SecretFileTest, RoundTrips)
{
    Bytes large(100'000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i * 31);
    // The empty, one-byte and 100,000-byte inputs probe edge sizes; the fourth starts with the
    // sealed header yet must still round-trip as ordinary plaintext.
    const std::vector<Bytes> cases{{}, {0}, bytesOf("{\"events\":[]}"), bytesOf("CVRBOX\x01 looks sealed"),
                                   large};
    for (const Bytes& plaintext : cases) {
        fs::path path = temp / "cache.json";
        ASSERT_EQ(write(plaintext, path), std::nullopt);
        // The sealed size is the plaintext plus the fixed SecretFile::overhead, e.g. the 13-byte
        // events text gives overhead + 13.
        EXPECT_EQ(fs::file_size(path), SecretFile::overhead + plaintext.size());
        Bytes raw = fileBytes(path);
        EXPECT_TRUE(std::equal(SecretFile::header.begin(), SecretFile::header.end(), raw.begin()));
        auto opened = read(path);
        ASSERT_TRUE(opened) << opened.error().description();
        ASSERT_TRUE(opened.value().has_value());
        EXPECT_EQ(*opened.value(), plaintext);
    }
}

TEST_F(SecretFileTest, WrittenFileIsOwnerOnlyAndNoTemporaryRemains)
{
    fs::path path = temp / "accounts.json";
    putFile(path, bytesOf("old"));
    ::chmod(path.c_str(), 0644);
    // With the umask at zero and the old file at 0644, a 0600 result shows write sets the mode
    // itself instead of keeping the old mode or relying on the umask.
    mode_t previous = ::umask(0);
    auto error = write(bytesOf("new"), path);
    ::umask(previous);
    ASSERT_EQ(error, std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only accounts.json remains in the scratch directory, so no temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST_F(SecretFileTest, EachWriteHasAFreshNonce)
{
    fs::path a = temp / "a", b = temp / "b";
    ASSERT_EQ(write(bytesOf("same"), a), std::nullopt);
    ASSERT_EQ(write(bytesOf("same"), b), std::nullopt);
    // Identical plaintext sealed twice gives different bytes.
    EXPECT_NE(fileBytes(a), fileBytes(b));
    // Three renames swap the two files' names through a third name.
    fs::rename(b, temp / "a2");
    fs::rename(a, b);
    fs::rename(temp / "a2", a);
    // Swapped names: neither opens under the other's name.
    EXPECT_FALSE(read(a));
    EXPECT_FALSE(read(b));
}

TEST_F(SecretFileTest, MissingAndPlainFilesDoNotTouchTheKeychain)
{
    auto missing = read(temp / "nothing.json");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing.value().has_value());
    // A path whose parent directory is missing also reads as absent, not as an error.
    EXPECT_FALSE(read(temp / "no-dir" / "x").value().has_value());

    // Prefixes of the header, a different version byte and a lower-case marker are not sealed
    // files, so read returns their bytes unchanged and the counters below show the keychain was
    // never asked.
    const std::vector<Bytes> plain{{}, bytesOf("{\"a\":1}"), bytesOf("CVRBO"), bytesOf("CVRBOX"),
                                   bytesOf("CVRBOX\x02 a later version, longer than the overhead"),
                                   bytesOf("cvrbox\x01 lower case marker, longer than the overhead")};
    for (const Bytes& bytes : plain) {
        putFile(temp / "plain.json", bytes);
        auto result = read(temp / "plain.json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result.value(), bytes);
    }
    EXPECT_EQ(keychain.copyCount(), 0);
    EXPECT_EQ(keychain.addCount(), 0);
}

TEST_F(SecretFileTest, ReadsAFileSealedByAnotherImplementation)
{
    // Key 00..1f, nonce a0..ab, name "accounts.json", sealed elsewhere.
    Bytes key(32);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i);
    // The 32-byte key is stored under CacheKey::item() so keychainKey finds it instead of creating
    // one.
    keychain.store(CacheKey::item(), key);
    const char* hex = "435652424f5801a0a1a2a3a4a5a6a7a8a9aaab9d3a1d4e26a477d11616a5e95c27bdecabe0cdca6f07814241"
                      "8ac634641df1";
    Bytes sealed;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        sealed.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    putFile(temp / "accounts.json", sealed);
    auto opened = read(temp / "accounts.json");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.value(), bytesOf("{\"accounts\":[]}"));
    // The same bytes under another file name fail, since the name takes part in opening.
    putFile(temp / "other.json", sealed);
    EXPECT_EQ(read(temp / "other.json").error(), SecretFileError::unreadable());
}

TEST_F(SecretFileTest, TamperedFilesNeverYieldThePlaintext)
{
    const Bytes plaintext = bytesOf("secret agenda");
    fs::path path = temp / "cache.json";
    ASSERT_EQ(write(plaintext, path), std::nullopt);
    const Bytes sealed = fileBytes(path);

    struct Case {
        std::string what;
        Bytes bytes;
    };
    // Truncations and an appended byte must all be rejected as unreadable.
    std::vector<Case> cases{
        {"header only", Bytes(sealed.begin(), sealed.begin() + 7)},
        {"34 bytes", Bytes(sealed.begin(), sealed.begin() + 34)},
        {"tag cut by one byte", Bytes(sealed.begin(), sealed.end() - 1)},
        {"one byte appended", [&] { Bytes b = sealed; b.push_back(0); return b; }()},
    };
    // Every single-bit flip after the header, 8 per byte, must also fail as unreadable.
    for (size_t i = SecretFile::header.size(); i < sealed.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            Bytes flipped = sealed;
            flipped[i] ^= static_cast<std::uint8_t>(1 << bit);
            cases.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(i), flipped});
        }
    for (const Case& c : cases) {
        putFile(path, c.bytes);
        auto result = read(path);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), SecretFileError::unreadable()) << c.what;
    }

    // A flipped bit in the header makes it a file of another kind: its bytes
    // come back as they are, never the plaintext.
    for (size_t i = 0; i < SecretFile::header.size(); ++i) {
        Bytes flipped = sealed;
        // XOR with 0x10 changes each header byte so it no longer matches.
        flipped[i] ^= 0x10;
        putFile(path, flipped);
        auto result = read(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result.value(), flipped) << "byte " << i;
    }
}

TEST_F(SecretFileTest, OpensOnlyUnderItsOwnName)
{
    ASSERT_EQ(write(bytesOf("x"), temp / "one.json"), std::nullopt);
    fs::copy_file(temp / "one.json", temp / "two.json");
    EXPECT_EQ(read(temp / "two.json").error(), SecretFileError::unreadable());
    fs::create_directory(temp / "sub");
    fs::rename(temp / "two.json", temp / "sub" / "one.json");
    EXPECT_EQ(read(temp / "sub" / "one.json").value(), bytesOf("x")) << "only the last component counts";
}

TEST_F(SecretFileTest, WrongLengthKeys)
{
    ASSERT_EQ(write(bytesOf("x"), temp / "f"), std::nullopt);
    // These lengths are rejected: reads fail as unreadable, and writes, checked for all but 16,
    // report sealFailed without touching the existing file.
    for (size_t length : {0u, 16u, 31u, 33u}) {
        SecretFile::KeySource wrong = [length](const std::string&) {
            return SecretFileResult<platform::SymmetricKey>(platform::SymmetricKey(Bytes(length, 1)));
        };
        auto opened = SecretFile::read(temp / "f", wrong);
        ASSERT_FALSE(opened) << length;
        EXPECT_EQ(opened.error(), SecretFileError::unreadable());
        if (length != 16) {
            Bytes before = fileBytes(temp / "f");
            EXPECT_EQ(SecretFile::write(bytesOf("y"), temp / "f", wrong), SecretFileError::sealFailed());
            EXPECT_EQ(fileBytes(temp / "f"), before) << "nothing written";
        }
    }
}

TEST_F(SecretFileTest, KeySourceIsAskedWithTheFileName)
{
    std::vector<std::string> names;
    auto fixed = platform::SymmetricKey(Bytes(32, 9));
    SecretFile::KeySource source = [&](const std::string& name) {
        names.push_back(name);
        return SecretFileResult<platform::SymmetricKey>(fixed);
    };
    ASSERT_EQ(SecretFile::write(bytesOf("z"), temp / "focus.json", source), std::nullopt);
    EXPECT_EQ(SecretFile::read(temp / "focus.json", source).value(), bytesOf("z"));
    // Both calls pass only the last path component, focus.json, to the key source.
    EXPECT_EQ(names, (std::vector<std::string>{"focus.json", "focus.json"}));
}

TEST_F(SecretFileTest, KeychainFailuresWriteNothing)
{
    // A 31-byte item is not a usable key; write then fails with keyUnavailable carrying
    // kKeychainDuplicateItem, and the loop checks a second attempt fails the same way.
    keychain.store(CacheKey::item(), Bytes(31, 1)); // damaged item
    fs::path path = temp / "cache.json";
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(write(bytesOf("x"), path), SecretFileError::keyUnavailable(platform::kKeychainDuplicateItem));
    // Neither failed attempt left a file behind.
    EXPECT_FALSE(fs::exists(path));
    keychain.remove(CacheKey::item());
    EXPECT_EQ(write(bytesOf("x"), path), std::nullopt) << "repaired keychain works without a restart";
}

TEST_F(SecretFileTest, UnreadableAndUnwritableLocations)
{
    fs::create_directory(temp / "dir");
    // A directory is unreadable rather than absent.
    EXPECT_EQ(read(temp / "dir").error(), SecretFileError::unreadable());
    // A FIFO with no writer would block a plain open or read for ever.
    ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(read(temp / "fifo").error(), SecretFileError::unreadable());
    fs::remove(temp / "fifo");
    // writeFailed carries the errno: ENOENT when the parent is missing, EISDIR when the target is
    // a directory.
    EXPECT_EQ(write(bytesOf("x"), temp / "missing" / "f"), SecretFileError::writeFailed(ENOENT));
    EXPECT_EQ(write(bytesOf("x"), temp / "dir"), SecretFileError::writeFailed(EISDIR));
    // The failed write left nothing inside dir, and the scratch directory holds only dir now that
    // the FIFO is gone.
    EXPECT_TRUE(fs::is_empty(temp / "dir"));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace calvora
