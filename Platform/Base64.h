// Base64 text of bytes (the standard alphabet, padded), for binary data such
// as PNG images inside JSON. Written with glib's encoder, so it brings no
// crypto library along. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

std::string base64Encoded(std::span<const std::uint8_t> bytes);

} // namespace platform
