/*
 * Keeps one 256-bit symmetric key in the keychain under a fixed generic-password item and hands it
 * out. fileKey() serialises callers and caches the first success; fetchOrCreateKey() reads the
 * item through storedKey() or adds a fresh random key.
 */
#include "CalvoraHelperLib/Core/CacheKey.h"

#include "Platform/NoDestructor.h"

#include <cstring>

namespace calvora {

using platform::SymmetricKey;

const platform::GenericPasswordItem& CacheKey::item()
{
    static const platform::NoDestructor<platform::GenericPasswordItem> item(
        platform::GenericPasswordItem{"hqy.buxpbxrjjh.zuclwen.cjqtdypack", "v1"});
    return *item;
}

CacheKey& CacheKey::shared()
{
    static platform::NoDestructor<CacheKey> key(platform::Keychain::shared());
    return *key;
}

SecretFileResult<SymmetricKey> CacheKey::fileKey()
{
    // The lock also covers the keychain round trip, so two threads of one process never both
    // create a key.
    std::lock_guard lock(keyLock_);
    if (memoisedKey_)
        return *memoisedKey_;
    auto key = fetchOrCreateKey();
    if (key)
        memoisedKey_ = key.value();
    return key;
}

std::optional<SymmetricKey> CacheKey::storedKey()
{
    std::vector<std::uint8_t> data;
    platform::KeychainStatus status = keychain_.copyData(item(), data);
    std::optional<SymmetricKey> key;
    if (status == platform::kKeychainSuccess && data.size() == kKeySize)
        key = SymmetricKey(data);
    // The copied key bytes are wiped on every path before returning, whether or not they became a
    // key.
    if (!data.empty())
        ::explicit_bzero(data.data(), data.size());
    return key;
}

SecretFileResult<SymmetricKey> CacheKey::fetchOrCreateKey()
{
    if (auto stored = storedKey())
        return *stored;
    // kKeySize * 8 = 256 bits; a failed random draw is reported with the keychain I/O status,
    // since the keychain was never reached.
    auto fresh = SymmetricKey::random(kKeySize * 8);
    if (!fresh)
        return SecretFileError::keyUnavailable(platform::kKeychainIOError);
    std::vector<std::uint8_t> data(fresh->rawBytes().begin(), fresh->rawBytes().end());
    platform::KeychainStatus status = keychain_.add(item(), data);
    ::explicit_bzero(data.data(), data.size());
    if (status == platform::kKeychainSuccess)
        return *fresh;
    // If an item of the wrong length is already stored, the add reports a duplicate and the reread
    // still gives no key, so the call fails with the duplicate status.
    if (status == platform::kKeychainDuplicateItem) {
        if (auto winner = storedKey())
            return *winner;
    }
    return SecretFileError::keyUnavailable(status);
}

} // namespace calvora
