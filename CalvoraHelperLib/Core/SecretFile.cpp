/*
 * Reads and writes files sealed with AES-GCM behind a seven-byte header. read loads the file under
 * a size cap, treats a missing file as no contents, and passes the bytes to contents. contents
 * returns headerless bytes unchanged; otherwise it asks the key source for the file's key and
 * opens them. write asks for the key first, seals, and replaces the file atomically with
 * owner-only permissions. Only the file's name, not its folder, is bound as associated data, so a
 * sealed file moved to another folder still opens, while a renamed one does not.
 */
#include "CalvoraHelperLib/Core/SecretFile.h"

#include "Platform/AESGCM.h"
#include "Platform/FileAccess.h"
#include "Platform/FileIO.h"

#include <algorithm>
#include <cerrno>

namespace calvora {

namespace {

// Sealed files hold the host's caches and tokens; anything larger is no file of ours.
constexpr std::size_t kMaxFileSize = 64u << 20;

std::span<const std::uint8_t> nameBytes(const std::string& name)
{
    // Reinterprets the name's characters as the associated-data bytes without copying, so the span
    // is valid only while the string lives.
    return {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()};
}

bool hasHeader(std::span<const std::uint8_t> bytes)
{
    // A shorter buffer, or a different seventh byte such as version 0x02, is no header, so such a
    // file reads back as plaintext.
    return bytes.size() >= SecretFile::header.size()
        && std::equal(SecretFile::header.begin(), SecretFile::header.end(), bytes.begin());
}

} // namespace

SecretFile::KeySource SecretFile::keychainKey(CacheKey& cacheKey)
{
    // The lambda holds cacheKey by reference and ignores the file name, so the CacheKey must
    // outlive the returned KeySource.
    return [&cacheKey](const std::string&) { return cacheKey.fileKey(); };
}

SecretFileResult<std::optional<SecretFile::Bytes>> SecretFile::read(const std::filesystem::path& location)
{
    return read(location, keychainKey());
}

SecretFileResult<std::optional<SecretFile::Bytes>> SecretFile::read(const std::filesystem::path& location,
                                                                    const KeySource& key)
{
    platform::FileReadError error;
    auto text = platform::readRegularFile(location, kMaxFileSize, platform::FinalSymlink::Follow, &error);
    if (!text) {
        // A missing file is a successful read of nothing, so callers can tell an absent file from
        // a failure; every other read error becomes unreadable.
        if (error.kind == platform::FileReadError::Kind::Missing)
            return std::optional<Bytes>();
        return SecretFileError::unreadable();
    }
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    auto plaintext = contents(bytes, location.filename().string(), key);
    if (!plaintext)
        return plaintext.error();
    return std::optional<Bytes>(std::move(plaintext).value());
}

SecretFileResult<SecretFile::Bytes> SecretFile::contents(std::span<const std::uint8_t> bytes,
                                                         const std::string& name, const KeySource& key)
{
    if (!hasHeader(bytes))
        return Bytes(bytes.begin(), bytes.end());
    // The key is requested only for sealed content, so headerless files never reach the key
    // source.
    auto fileKey = key(name);
    if (!fileKey)
        return fileKey.error();
    return open(bytes, name, fileKey.value());
}

std::optional<SecretFileError> SecretFile::write(std::span<const std::uint8_t> bytes,
                                                 const std::filesystem::path& location)
{
    return write(bytes, location, keychainKey());
}

std::optional<SecretFileError> SecretFile::write(std::span<const std::uint8_t> bytes,
                                                 const std::filesystem::path& location, const KeySource& key)
{
    std::string name = location.filename().string();
    // Fetching the key before sealing or writing means a key failure leaves the existing file
    // untouched.
    auto fileKey = key(name);
    if (!fileKey)
        return fileKey.error();
    auto sealed = seal(bytes, name, fileKey.value());
    if (!sealed)
        return sealed.error();
    // A nonzero return is an errno value, kept as the error's status.
    if (int error = platform::writeFileAtomically(location, sealed.value(), 0600))
        return SecretFileError::writeFailed(error);
    return std::nullopt;
}

SecretFileResult<SecretFile::Bytes> SecretFile::seal(std::span<const std::uint8_t> bytes,
                                                     const std::string& name,
                                                     const platform::SymmetricKey& key)
{
    auto box = platform::aesgcm::sealCombined(bytes, key, nameBytes(name));
    if (!box)
        return SecretFileError::sealFailed();
    // The output is the header followed by the combined box (nonce, ciphertext, tag), so an empty
    // input seals to exactly overhead = 7 + 12 + 16 = 35 bytes.
    Bytes sealed(header.begin(), header.end());
    sealed.insert(sealed.end(), box->begin(), box->end());
    return sealed;
}

SecretFileResult<SecretFile::Bytes> SecretFile::open(std::span<const std::uint8_t> sealed,
                                                     const std::string& name,
                                                     const platform::SymmetricKey& key)
{
    // Checking overhead first rejects, for example, a 34-byte file that starts with the header,
    // without running the cipher. A wrong key, another file name or altered bytes all make
    // openCombined fail and likewise come back as unreadable.
    if (sealed.size() < overhead || !hasHeader(sealed))
        return SecretFileError::unreadable();
    auto plaintext = platform::aesgcm::openCombined(sealed.subspan(header.size()), key, nameBytes(name));
    if (!plaintext)
        return SecretFileError::unreadable();
    return std::move(*plaintext);
}

} // namespace calvora
