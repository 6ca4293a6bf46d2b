// A secret key for symmetric ciphers: raw bytes that are wiped when the key
// goes away and that have no text form, so a key cannot end up in a log by
// accident. A plain value; copies are independent. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class SymmetricKey {
public:
    // A key made of exactly these bytes.
    explicit SymmetricKey(std::span<const std::uint8_t> bytes);
    // A new random key of `bitCount` bits (a multiple of 8); nothing when
    // the system has no random bytes to give.
    static std::optional<SymmetricKey> random(std::size_t bitCount = 256);

    SymmetricKey(const SymmetricKey&) = default;
    SymmetricKey& operator=(const SymmetricKey& other);
    SymmetricKey(SymmetricKey&& other) noexcept;
    SymmetricKey& operator=(SymmetricKey&& other) noexcept;
    ~SymmetricKey();

    std::size_t byteCount() const { return bytes_.size(); }
    std::size_t bitCount() const { return bytes_.size() * 8; }
    // The raw bytes, for the cipher and for storing the key; never log them.
    std::span<const std::uint8_t> rawBytes() const { return bytes_; }

    // Constant-time comparison.
    bool operator==(const SymmetricKey& other) const;

private:
    SymmetricKey() = default;
    void wipe();
    std::vector<std::uint8_t> bytes_;
};

} // namespace platform
