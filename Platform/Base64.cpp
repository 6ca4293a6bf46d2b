/*
 * Encodes bytes through glib, copying glib's string and freeing it; empty input returns empty
 * without glib.
 */
#include "Platform/Base64.h"

#include <glib.h>

namespace platform {

std::string base64Encoded(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
    std::string text(encoded);
    g_free(encoded);
    return text;
}

} // namespace platform
