/*
 * Holds key bytes in a vector and clears them with explicit_bzero before that storage is dropped
 * or overwritten: on destruction and on copy and move assignment. A moved-from key is left empty.
 */
#include "Platform/SymmetricKey.h"

#include "Platform/SecureRandom.h"

#include <cstring>

namespace platform {

SymmetricKey::SymmetricKey(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

std::optional<SymmetricKey> SymmetricKey::random(std::size_t bitCount)
{
    SymmetricKey key;
    // Whole bytes only: bitCount / 8 rounds down, so 256 gives 32 bytes and 12 gives 1.
    key.bytes_.resize(bitCount / 8);
    if (!fillRandomBytes(key.bytes_.data(), key.bytes_.size()))
        return std::nullopt;
    return key;
}

SymmetricKey& SymmetricKey::operator=(const SymmetricKey& other)
{
    if (this != &other) {
        // Wipes the old bytes first, since assigning over them could free or reuse that storage
        // without clearing it.
        wipe();
        bytes_ = other.bytes_;
    }
    return *this;
}

SymmetricKey::SymmetricKey(SymmetricKey&& other) noexcept : bytes_(std::move(other.bytes_))
{
    // Leaves the source empty, so its destructor has nothing to wipe.
    other.bytes_.clear();
}

SymmetricKey& SymmetricKey::operator=(SymmetricKey&& other) noexcept
{
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

SymmetricKey::~SymmetricKey()
{
    wipe();
}

void SymmetricKey::wipe()
{
    if (!bytes_.empty())
        ::explicit_bzero(bytes_.data(), bytes_.size());
    bytes_.clear();
}

bool SymmetricKey::operator==(const SymmetricKey& other) const
{
    if (bytes_.size() != other.bytes_.size())
        return false;
    // Ors together the XOR of every byte pair instead of returning at the first mismatch, so the
    // time taken does not depend on where two keys differ; only a length mismatch returns early.
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        difference |= bytes_[i] ^ other.bytes_[i];
    return difference == 0;
}

} // namespace platform
