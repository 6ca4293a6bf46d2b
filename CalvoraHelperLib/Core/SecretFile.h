// Sealed files: bytes written encrypted and authenticated with AES-256-GCM
// under the product's cache key, with the file's name as associated data so
// a sealed file opens only under the name it was written with. Files that
// do not start with the sealed-file header are read back unchanged.
// Layout: "CVRBOX", version 0x01, 12-byte nonce, ciphertext, 16-byte tag.
// Any thread.
#pragma once

#include "CalvoraHelperLib/Core/CacheKey.h"
#include "CalvoraHelperLib/Core/SecretFileError.h"
#include "Platform/SymmetricKey.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvora {

class SecretFile {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Where a key comes from, given the name of the file being read or written.
    using KeySource = std::function<SecretFileResult<platform::SymmetricKey>(const std::string& fileName)>;

    // Format marker and version together.
    static constexpr std::array<std::uint8_t, 7> header{'C', 'V', 'R', 'B', 'O', 'X', 0x01};
    // Header, nonce and tag: the size of a sealed empty file.
    static constexpr std::size_t overhead = header.size() + 12 + 16;

    // The plaintext of the file, or nothing when there is no file. Files
    // without the header (another version byte included) come back as they
    // are and the key is not needed.
    static SecretFileResult<std::optional<Bytes>> read(const std::filesystem::path& location);
    static SecretFileResult<std::optional<Bytes>> read(const std::filesystem::path& location,
                                                       const KeySource& key);

    // Seals the bytes and replaces the file atomically; the file is readable
    // and writable by its owner only. Nothing is written when the key is
    // unavailable. Answers nothing on success.
    static std::optional<SecretFileError> write(std::span<const std::uint8_t> bytes,
                                                const std::filesystem::path& location);
    static std::optional<SecretFileError> write(std::span<const std::uint8_t> bytes,
                                                const std::filesystem::path& location, const KeySource& key);

    // The key source of read/write without one: the cache key in the keychain.
    static KeySource keychainKey(CacheKey& cacheKey = CacheKey::shared());

    // What read answers for a file called `name` that holds `bytes`.
    static SecretFileResult<Bytes> contents(std::span<const std::uint8_t> bytes, const std::string& name,
                                            const KeySource& key);

    // The sealed form of `bytes` for a file called `name`, and back.
    static SecretFileResult<Bytes> seal(std::span<const std::uint8_t> bytes, const std::string& name,
                                        const platform::SymmetricKey& key);
    static SecretFileResult<Bytes> open(std::span<const std::uint8_t> sealed, const std::string& name,
                                        const platform::SymmetricKey& key);
};

} // namespace calvora
