// The local-cache key export: the keychain's 32-byte key as base64 text,
// created on first use. Runs on the calling thread; needs no crypto library
// (random bytes come from the kernel, base64 from GLib).
#include "CalvoraHelperLib/Core/CacheKey.h"
#include "native/CStrings.h"
#include "native/NativeExports.h"

#include <glib.h>

#include <cstring>

char* localcache_key()
{
    try {
        calvora::CacheKey store(platform::Keychain::shared());
        auto key = store.fetchOrCreateKey();
        if (!key)
            return nullptr;
        auto bytes = key.value().rawBytes();
        gchar* text = g_base64_encode(bytes.data(), bytes.size());
        if (!text)
            return nullptr;
        char* answer = calvora::native::mallocCString(text);
        ::explicit_bzero(text, std::strlen(text));
        g_free(text);
        return answer;
    } catch (...) {
        return nullptr;
    }
}
