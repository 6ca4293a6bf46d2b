// AES-GCM authenticated encryption in the "combined" layout: a 12-byte
// nonce, the ciphertext (as long as the plaintext) and a 16-byte tag.
// Keys of 128, 192 or 256 bits select AES-128, -192 or -256. Any thread.
//
// This is the only place that calls the system's crypto library. A shared
// library loaded into a process that exports its own copy of that library
// (the JavaScript host does) may bind these calls to the host's copy; only
// long-stable EVP functions are used so that either copy works, and code
// that needs just the key (not sealing) does not link this file at all.
#pragma once

#include "Platform/SymmetricKey.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::aesgcm {

inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;

enum class SealError {
    incorrectKeySize, // the key is not 128, 192 or 256 bits
    noRandomBytes,    // no nonce could be drawn
    cipherFailure,    // the crypto library refused
};

// Encrypts under a fresh random nonce; answers nonce, ciphertext and tag.
std::optional<std::vector<std::uint8_t>> sealCombined(std::span<const std::uint8_t> plaintext,
                                                      const SymmetricKey& key,
                                                      std::span<const std::uint8_t> associatedData,
                                                      SealError* error = nullptr);

// Decrypts and verifies a combined box; nothing when it is shorter than a
// nonce and a tag, the key has a wrong size, or authentication fails.
std::optional<std::vector<std::uint8_t>> openCombined(std::span<const std::uint8_t> combined,
                                                      const SymmetricKey& key,
                                                      std::span<const std::uint8_t> associatedData);

} // namespace platform::aesgcm
