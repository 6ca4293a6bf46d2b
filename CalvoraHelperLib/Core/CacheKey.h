// The product's local-cache key: one random 256-bit key in the user's
// keychain, shared by every program of the product, created by whichever
// needs it first and then kept for the life of the process. This file needs
// no crypto library, so code that only hands the key out can use it alone.
// Any thread.
#pragma once

#include "CalvoraHelperLib/Core/SecretFileError.h"
#include "Platform/Keychain.h"
#include "Platform/SymmetricKey.h"

#include <mutex>
#include <optional>

namespace calvora {

class CacheKey {
public:
    // The keychain item: a generic password with no other attributes.
    static const platform::GenericPasswordItem& item();
    static constexpr std::size_t kKeySize = 32;

    explicit CacheKey(platform::Keychain& keychain) : keychain_(keychain) {}
    // The program's key, in the user's keychain.
    static CacheKey& shared();

    // The key, looked up or created once and then remembered; a failure is
    // not remembered, so the next call tries again.
    SecretFileResult<platform::SymmetricKey> fileKey();

    // The stored key, or a new one added to the keychain. When another
    // process adds the item first, its key wins and ours is dropped.
    SecretFileResult<platform::SymmetricKey> fetchOrCreateKey();
    // The stored item when it holds exactly 32 bytes; anything else is no key.
    std::optional<platform::SymmetricKey> storedKey();

private:
    platform::Keychain& keychain_;
    std::mutex keyLock_;
    std::optional<platform::SymmetricKey> memoisedKey_;
};

} // namespace calvora
